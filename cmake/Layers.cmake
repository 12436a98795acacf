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
# The engine's folders, lowest first. The core holds what every folder shares (net texts,
# the compile-level lowerings and the services table through which the lower folders reach
# the inference); node equations stand on it, the edits with undo and change stamps on them,
# the evidence records its steps in the edits' undo, the files read and write through edits
# and findings, and the inference compiles and queries all of it. The environment (its
# staged start, the programming-interface frame and the argument checks) stands on the
# whole engine, and the programming interface's checked entry points on the environment:
# no lower folder includes the frame, the checks or an entry point.
tarvek_layer_order(Bn/core Bn/equations Bn/edit Bn/evidence Bn/io Bn/inference Bn/env Bn/api)
tarvek_layer(viewmodel ViewModel)
tarvek_layer(winface Win_Face)
tarvek_layer(editor Net_Edit)
tarvek_layer(programs App viewer)
