# depr_library(name DEPENDS ...): a subsystem library made of every .cpp in
# the current directory; every tests/*_test.cpp becomes its own test program.
function(depr_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
  depr_tests(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()

# depr_tests(lib dir): one test program per dir/*_test.cpp, linked with lib.
# Files named tests/support_*.cpp are linked into every test of the dir. The
# main comes from tests/support (the tests, or a child mode).
function(depr_tests lib dir)
  if(DEPR_FUZZ)
    return()  # the fuzz build makes only the fuzz targets' libraries
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/support_*.cpp)
  foreach(t ${tests})
    get_filename_component(tname ${t} NAME_WE)
    set(target ${lib}_${tname})
    add_executable(${target} ${t} ${support})
    target_link_libraries(${target} PRIVATE ${lib} test_main)
    target_compile_definitions(${target} PRIVATE
      DEPR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      DEPR_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "DEPR_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
endfunction()
