# Layer libraries and the layer check. Each layer folder is globbed, so adding a module
# needs no edit here; every library waits for the check, so an upward include fails the
# build before anything is compiled.

set(TARVEK_LAYER_STAMP ${PROJECT_BINARY_DIR}/layers.checked)
set(tarvek_checked_sources)
foreach(layer IN LISTS TARVEK_LAYERS)
  tarvek_layer_files(${PROJECT_SOURCE_DIR} ${layer} found *.h *.cpp)
  list(TRANSFORM found PREPEND ${PROJECT_SOURCE_DIR}/)
  list(APPEND tarvek_checked_sources ${found})
endforeach()
add_custom_command(
  OUTPUT ${TARVEK_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -DTARVEK_ROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${TARVEK_LAYER_STAMP}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  DEPENDS ${tarvek_checked_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
          ${PROJECT_SOURCE_DIR}/cmake/LayerTable.cmake ${PROJECT_SOURCE_DIR}/cmake/Layers.cmake
  COMMENT "Checking that no source includes a higher layer"
  VERBATIM)
add_custom_target(tarvek_layer_check DEPENDS ${TARVEK_LAYER_STAMP})

# A static library of the layer's own .cpp files, linking the lower layers given.
function(tarvek_layer_library name layer)
  tarvek_layer_files(${PROJECT_SOURCE_DIR} ${layer} sources *.cpp)
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN} m)
  add_dependencies(${name} tarvek_layer_check)
endfunction()
