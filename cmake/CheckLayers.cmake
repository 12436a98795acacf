# The layer check: fails, naming each offending line, when a source file includes a header
# of a higher layer than its own, or of a folder that its layer's order puts above its own
# folder (cmake/Layers.cmake). Only quoted includes of files that belong to a layer are weighed;
# system headers and files of no layer pass.
#   cmake -DTARVEK_ROOT=<top of the checkout> [-DSTAMP=<file touched on success>]
#         [-DTARVEK_LAYERS_FILE=<another layer table>] -P CheckLayers.cmake

if(NOT TARVEK_ROOT)
  message(FATAL_ERROR "CheckLayers.cmake needs -DTARVEK_ROOT=<top of the checkout>")
endif()
# A relative root is taken from the folder the check runs in, as a shell takes it.
get_filename_component(TARVEK_ROOT "${TARVEK_ROOT}" ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)

set(offences)
set(weighed 0)
foreach(layer IN LISTS TARVEK_LAYERS)
  tarvek_layer_files(${TARVEK_ROOT} ${layer} files *.h *.cpp)
  list(LENGTH files count)
  math(EXPR weighed "${weighed} + ${count}")
  list(FIND TARVEK_LAYERS ${layer} ownindex)
  foreach(file IN LISTS files)
    file(READ ${TARVEK_ROOT}/${file} content)
    string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" includes "${content}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" included "${include}")
      tarvek_layer_of(${included} index name)
      tarvek_barrier_between(${file} ${included} barred)
      if(index GREATER ownindex OR barred)
        string(FIND "${content}" "${include}" at)
        string(SUBSTRING "${content}" 0 ${at} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines lineno)
        math(EXPR lineno "${lineno} + 1")
        if(barred)
          string(REPLACE ">" ";" ends "${barred}")
          list(GET ends 0 below)
          list(GET ends 1 above)
          set(why "${below} may not include from ${above} above it in its layer's order")
        else()
          set(why "the ${layer} layer may not include from the ${name} layer above it")
        endif()
        list(APPEND offences "  ${file}:${lineno}: includes ${included}: ${why}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# A root with no source file of any layer would pass every time: it is the wrong folder.
if(weighed EQUAL 0)
  message(FATAL_ERROR "No source file of any layer under ${TARVEK_ROOT}: is it the top of the checkout?")
endif()
if(offences)
  string(JOIN "" text ${offences})
  message(FATAL_ERROR "Upward includes:\n${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
