# Every room's sources are picked up by globbing its folder, so adding a file
# pair to a room needs no edit of the build files.
function(tessaline_room_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# The folders the files lie in, each once, in the order first met.
function(tessaline_folders_of out)
  set(_dirs)
  foreach(_f ${ARGN})
    get_filename_component(_d ${_f} DIRECTORY)
    list(APPEND _dirs ${_d})
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()

# A room split into sub-rooms: the sources of the room and of every folder
# below it, and the folders themselves, since headers are included by their
# bare names.
function(tessaline_room_tree sources_out dirs_out dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  tessaline_folders_of(_dirs ${dir}/. ${_src})
  set(${sources_out} ${_src} PARENT_SCOPE)
  set(${dirs_out} ${_dirs} PARENT_SCOPE)
endfunction()

# Appends item to the global list property; the first append has finish
# called once the whole tree is configured, when the list is complete.
function(tessaline_append_to_list property item finish)
  get_property(_items GLOBAL PROPERTY ${property})
  if(NOT _items)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ${finish})
  endif()
  set_property(GLOBAL APPEND PROPERTY ${property} ${item})
endfunction()

# A GoogleTest executable made of every test_*.cpp in a folder (with
# RECURSE, in its sub-rooms too), linked with the shared test helpers
# (tests/support). WINDOWS adds the tool-window doubles and the Qt
# application; COUNT_ALLOCATIONS replaces the global operator new;
# ENVIRONMENT holds VAR=value entries for its tests; NOT_UNDER_TSAN names
# tests that ctest lists as disabled in a ThreadSanitizer build.
#   tessaline_gtest(NAME model_tests DIR model LIBS ... LABELS unit)
function(tessaline_gtest)
  cmake_parse_arguments(T "RECURSE;WINDOWS;COUNT_ALLOCATIONS" "NAME;DIR" "LIBS;LABELS;SOURCES;ENVIRONMENT;NOT_UNDER_TSAN" ${ARGN})
  if(T_RECURSE)
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/test_*.cpp)
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/test_*.cpp)
  endif()
  if(NOT _src AND NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${_src} ${T_SOURCES})
  tessaline_link_static(${T_NAME} PRIVATE ${T_LIBS})
  # Plain archives: an executable takes only the helpers it uses.
  target_link_libraries(${T_NAME} PRIVATE tessaline_test_support)
  if(T_WINDOWS)
    target_link_libraries(${T_NAME} PRIVATE tessaline_test_support_gui tessaline_test_qt_application)
  endif()
  if(T_COUNT_ALLOCATIONS)
    target_link_libraries(${T_NAME} PRIVATE tessaline_test_allocation_counting)
  endif()
  target_link_libraries(${T_NAME} PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  # Tests find the reference scripts beside them from the source tree's root,
  # whatever path the compiler was handed (ccache may make it relative).
  target_compile_definitions(${T_NAME} PRIVATE TESSALINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(_environment)
  if(T_ENVIRONMENT)
    set(_environment ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" ${_environment}
    DISCOVERY_TIMEOUT 60)
  tessaline_test_program(${T_NAME} LABELS ${T_LABELS})
  if(TSAN AND T_NOT_UNDER_TSAN)
    # After the discovered tests, once the executable is built.
    set(_skip ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_not_under_tsan.cmake)
    file(GENERATE OUTPUT ${_skip} CONTENT "if(EXISTS \"$<TARGET_FILE:${T_NAME}>\")
  set_tests_properties(${T_NOT_UNDER_TSAN} PROPERTIES DISABLED TRUE)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_skip})
  endif()
endfunction()

# A program the tests of these labels run: the targets tessaline_tests_unit
# and tessaline_tests_other build the programs of the tests that
# `ctest -L '^unit$'` and `ctest -LE '^unit$'` run, and no more.
function(tessaline_test_program target)
  cmake_parse_arguments(T "" "" "LABELS" ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY TESSALINE_TEST_LABELS ${T_LABELS})
  tessaline_append_to_list(TESSALINE_TEST_PROGRAMS ${target} _tessaline_test_suites)
endfunction()

function(_tessaline_test_suites)
  get_property(_programs GLOBAL PROPERTY TESSALINE_TEST_PROGRAMS)
  list(REMOVE_DUPLICATES _programs)
  add_custom_target(tessaline_tests_unit)
  add_custom_target(tessaline_tests_other)
  foreach(_program ${_programs})
    get_target_property(_labels ${_program} TESSALINE_TEST_LABELS)
    if("unit" IN_LIST _labels)
      add_dependencies(tessaline_tests_unit ${_program})
    else()
      add_dependencies(tessaline_tests_other ${_program})
    endif()
  endforeach()
endfunction()

# Our static libraries (platform layer, model, files) name each other as
# plain dependencies. A final binary (executable, shared library) takes the
# whole closure of our static libraries it links, each exactly once and as a
# whole archive ahead of everything else, so that objects only reached through
# static registration are kept and no object is ever linked twice; the plain
# archives that follow then add nothing.
function(_tessaline_static_closure out)
  set(_result "")
  set(_queue ${ARGN})
  while(_queue)
    list(POP_FRONT _queue _lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
    if(NOT TARGET ${_lib} OR _lib IN_LIST _result)
      continue()
    endif()
    get_target_property(_imported ${_lib} IMPORTED)
    get_target_property(_type ${_lib} TYPE)
    if(_imported OR NOT _type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(APPEND _result ${_lib})
    get_target_property(_deps ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      list(APPEND _queue ${_deps})
    endif()
  endwhile()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

function(tessaline_link_static target scope)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "OBJECT_LIBRARY")
    target_link_libraries(${target} ${scope} ${ARGN})
    return()
  endif()
  _tessaline_static_closure(_closure ${ARGN})
  get_target_property(_done ${target} TESSALINE_WHOLE_LINKED)
  if(NOT _done)
    set(_done "")
  endif()
  set(_files "")
  foreach(_lib ${_closure})
    if(NOT _lib IN_LIST _done)
      list(APPEND _files $<TARGET_FILE:${_lib}>)
      list(APPEND _done ${_lib})
    endif()
  endforeach()
  if(_files)
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${_files} -Wl,--no-whole-archive)
  endif()
  set_property(TARGET ${target} PROPERTY TESSALINE_WHOLE_LINKED "${_done}")
  target_link_libraries(${target} ${scope} ${ARGN})
endfunction()
