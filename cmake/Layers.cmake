# The layers, lowest first. A source file may include headers of its own layer and of the
# layers listed before it, never of a layer after it; each layer's target links only lower
# layers. A file belongs to the layer naming the longest folder that holds it, so that
# Tarvek/app is the programs' and never the engine's. A new layer is one line here (and
# its target in the top CMakeLists.txt); a new folder joins its layer's line.
tarvek_layer(foundation Basic)
tarvek_layer(face Face)
tarvek_layer(netmodel Bn/model Misc/expr)
tarvek_layer(engine Bn Misc Tarvek)
tarvek_layer(viewmodel Net_Edit/model)
tarvek_layer(platform Platform)
tarvek_layer(winface Win_Face)
tarvek_layer(editor Net_Edit)
tarvek_layer(programs Tarvek/app viewer)
