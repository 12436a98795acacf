# Reading the layer table (cmake/Layers.cmake) in a build and in the layer check alike:
# the layers in order, the folders of each, and the layer a file belongs to.

# Appends a layer above those already listed, with the folders (from the top of the
# checkout) that hold its files.
macro(tarvek_layer name)
  list(APPEND TARVEK_LAYERS ${name})
  set(TARVEK_LAYER_FOLDERS_${name} ${ARGN})
endmacro()

# Inside a layer, keeps the folders given after FROM from including `folder`: a file under
# one of them that includes a header under `folder` fails the check as an upward include.
macro(tarvek_layer_barrier folder)
  cmake_parse_arguments(barrier "" "" "FROM" ${ARGN})
  foreach(below IN LISTS barrier_FROM)
    list(APPEND TARVEK_LAYER_BARRIERS "${below}>${folder}")
  endforeach()
endmacro()

# Whether a barrier keeps `path` from including `included` (both from the top of the
# checkout).
function(tarvek_barrier_between path included outvar)
  set(barred FALSE)
  foreach(barrier IN LISTS TARVEK_LAYER_BARRIERS)
    string(REPLACE ">" ";" ends "${barrier}")
    list(GET ends 0 below)
    list(GET ends 1 above)
    string(FIND "${path}" "${below}/" frombelow)
    string(FIND "${included}" "${above}/" toabove)
    if(frombelow EQUAL 0 AND toabove EQUAL 0)
      set(barred TRUE)
    endif()
  endforeach()
  set(${outvar} ${barred} PARENT_SCOPE)
endfunction()

# The position of the layer holding `path` (relative to the top of the checkout) in the
# table, and its name; -1 and "" for a file of no layer. The longest folder that holds the
# path decides.
function(tarvek_layer_of path outindex outname)
  set(bestindex -1)
  set(bestname "")
  set(bestlength 0)
  set(index 0)
  foreach(layer IN LISTS TARVEK_LAYERS)
    foreach(folder IN LISTS TARVEK_LAYER_FOLDERS_${layer})
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${path}" 0 ${length} head)
      if(head STREQUAL "${folder}/" AND length GREATER bestlength)
        set(bestindex ${index})
        set(bestname ${layer})
        set(bestlength ${length})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${outindex} ${bestindex} PARENT_SCOPE)
  set(${outname} "${bestname}" PARENT_SCOPE)
endfunction()

# The files matching `patterns` (e.g. *.cpp) under the layer's folders that the layer
# holds: a file under a folder of a higher layer (App under Tarvek) is left out.
function(tarvek_layer_files root layer outvar)
  list(FIND TARVEK_LAYERS ${layer} ownindex)
  set(files)
  foreach(folder IN LISTS TARVEK_LAYER_FOLDERS_${layer})
    set(globs)
    foreach(pattern IN LISTS ARGN)
      list(APPEND globs ${root}/${folder}/${pattern})
    endforeach()
    if(CMAKE_SCRIPT_MODE_FILE)
      file(GLOB_RECURSE found RELATIVE ${root} ${globs})
    else()
      file(GLOB_RECURSE found RELATIVE ${root} CONFIGURE_DEPENDS ${globs})
    endif()
    foreach(file IN LISTS found)
      tarvek_layer_of(${file} index name)
      if(index EQUAL ownindex)
        list(APPEND files ${file})
      endif()
    endforeach()
  endforeach()
  set(${outvar} ${files} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
