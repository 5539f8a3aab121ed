# SPDX-License-Identifier: GPL-3.0-or-later
# Every library of src/ sees its own folder and, through the libraries it links, the folders below
# it, nothing else: each folder is offered through a directory of its own in the build tree
# holding only a link to it, so "eeprom/..." written in serial/ is not found and the build stops
# there. The core libraries, the OS backends, the assembly and the two front ends alike.
function(tevarro_folder_view target folder)
  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()

# An include that climbs out of its folder ("../eeprom/eeprom_image.h") is found beside the file
# that writes it, whatever the views say; such an include stops the configuration.
include(${CMAKE_CURRENT_LIST_DIR}/TevarroIncludeCheck.cmake)
tevarro_refuse_climbing_includes(${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench
                                 ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tools)

# The core is a set of static libraries, one per subsystem folder, with no toolkit in them.
# Every source of a folder belongs to its library, so adding a file needs no edit here.
function(tevarro_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tevarro_${name} STATIC ${sources})
  tevarro_folder_view(tevarro_${name} ${name})
  target_link_libraries(tevarro_${name} PUBLIC ${ARG_DEPS})
  set_target_properties(tevarro_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # No core library links the window toolkit (checked in src/CMakeLists.txt), so its headers are
  # not on the include path either: a Qt include in the core fails to compile.
  set_property(GLOBAL APPEND PROPERTY TEVARRO_CORE_TARGETS tevarro_${name})
endfunction()

# A test folder becomes one GoogleTest executable linking the listed libraries.
# COST: how long its tests take beside the others; a parallel run starts the costly ones first, so
# that none of them is left running alone at the end.
function(tevarro_gtest folder)
  cmake_parse_arguments(ARG "" "COST" "LIBS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${folder} ${sources})
  target_include_directories(test_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${folder} PRIVATE ${ARG_LIBS} tevarro_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEVARRO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TEVARRO_BUILD_DIR=${CMAKE_BINARY_DIR}"
               COST ${ARG_COST})
endfunction()
