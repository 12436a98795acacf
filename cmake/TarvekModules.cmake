# Each source folder is globbed, so adding a module needs no edit here.

function(tarvek_engine_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC m)
endfunction()

# One test program per test file: a module's tests build and fail on their own.
function(tarvek_add_tests dir label)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(test_source IN LISTS tests)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${test_source})
    string(REPLACE "/" "_" target ${rel})
    string(REPLACE ".cpp" "" target ${target})
    add_executable(${target} ${test_source})
    target_link_libraries(${target} PRIVATE tarvek_test_support ${ARGN})
    gtest_discover_tests(${target}
      PROPERTIES LABELS ${label}
      ENVIRONMENT "TARVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
