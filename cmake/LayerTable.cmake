# Reading the layer table (cmake/Layers.cmake) in a build and in the layer check alike:
# the layers in order, the folders of each, and the layer a file belongs to.

# Appends a layer above those already listed, with the folders (from the top of the
# checkout) that hold its files. A folder is one layer's whole: one that lies in another
# layer's folder, or holds one, is refused, so a file's folder alone names its layer.
macro(tarvek_layer name)
  foreach(folder ${ARGN})
    foreach(listed IN LISTS TARVEK_LAYER_FOLDERS)
      string(FIND "${folder}/" "${listed}/" inlisted)
      string(FIND "${listed}/" "${folder}/" inself)
      if(inlisted EQUAL 0 OR inself EQUAL 0)
        message(FATAL_ERROR "A layer folder lies in another: ${folder} (${name}) and ${listed}")
      endif()
    endforeach()
  endforeach()
  list(APPEND TARVEK_LAYERS ${name})
  list(APPEND TARVEK_LAYER_FOLDERS ${ARGN})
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

# Inside a layer, puts the given folders in order, lowest first: each is kept from including
# any folder after it, as if a barrier stood between every pair (a folder's sub-folders are
# its own). Folders of the layer not listed are not weighed.
macro(tarvek_layer_order)
  set(order_above ${ARGN})
  foreach(folder ${ARGN})
    list(REMOVE_AT order_above 0)
    foreach(above IN LISTS order_above)
      list(APPEND TARVEK_LAYER_BARRIERS "${folder}>${above}")
    endforeach()
  endforeach()
endmacro()

# The barrier that keeps `path` from including `included` (both from the top of the
# checkout), as "below>above"; empty when none does.
function(tarvek_barrier_between path included outvar)
  set(barred "")
  foreach(barrier IN LISTS TARVEK_LAYER_BARRIERS)
    string(REPLACE ">" ";" ends "${barrier}")
    list(GET ends 0 below)
    list(GET ends 1 above)
    string(FIND "${path}" "${below}/" frombelow)
    string(FIND "${included}" "${above}/" toabove)
    if(frombelow EQUAL 0 AND toabove EQUAL 0)
      set(barred "${barrier}")
    endif()
  endforeach()
  set(${outvar} "${barred}" PARENT_SCOPE)
endfunction()

# The position of the layer holding `path` (relative to the top of the checkout) in the
# table, and its name; -1 and "" for a file of no layer.
function(tarvek_layer_of path outindex outname)
  set(index 0)
  foreach(layer IN LISTS TARVEK_LAYERS)
    foreach(folder IN LISTS TARVEK_LAYER_FOLDERS_${layer})
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0)
        set(${outindex} ${index} PARENT_SCOPE)
        set(${outname} ${layer} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${outindex} -1 PARENT_SCOPE)
  set(${outname} "" PARENT_SCOPE)
endfunction()

# The files matching `patterns` (e.g. *.cpp) under the layer's folders.
function(tarvek_layer_files root layer outvar)
  set(globs)
  foreach(folder IN LISTS TARVEK_LAYER_FOLDERS_${layer})
    foreach(pattern IN LISTS ARGN)
      list(APPEND globs ${root}/${folder}/${pattern})
    endforeach()
  endforeach()
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE files RELATIVE ${root} ${globs})
  else()
    file(GLOB_RECURSE files RELATIVE ${root} CONFIGURE_DEPENDS ${globs})
  endif()
  set(${outvar} ${files} PARENT_SCOPE)
endfunction()

# The table itself: cmake/Layers.cmake, or another given as TARVEK_LAYERS_FILE (the layer
# check's tests give it a table of their own).
if(NOT TARVEK_LAYERS_FILE)
  set(TARVEK_LAYERS_FILE ${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
endif()
include(${TARVEK_LAYERS_FILE})
