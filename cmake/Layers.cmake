# The layers, lowest first, one folder each (the programs two). A source file may include
# headers of its own layer and of the layers listed before it, never of a layer after it; each
# layer's target links only lower layers. A new layer is one line here (and its target in the
# top CMakeLists.txt); a new folder is a sub-folder of its layer's.
tarvek_layer(foundation Basic)
# The platform layer stands on nothing of ours: the face's windows are written against it.
tarvek_layer(platform Platform)
tarvek_layer(face Face)
tarvek_layer(netmodel NetModel)
tarvek_layer(engine Bn)
# The programming interface's checked entry points stand above the engine code they call:
# the edits, the evidence, the inference and the files use the unchecked operations below
# them, never an entry point.
tarvek_layer_barrier(Bn/api FROM Bn/edit Bn/evidence Bn/inference Bn/io)
tarvek_layer(viewmodel ViewModel)
tarvek_layer(winface Win_Face)
tarvek_layer(editor Net_Edit)
tarvek_layer(programs App viewer)
