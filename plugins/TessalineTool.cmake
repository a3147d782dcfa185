# A tool is a folder whose CMakeLists.txt makes its plug-in with one call;
# everything else that has to know the tools reads what the call records.
#
#   tessaline_tool(<kind>              the tool's kind name, and its plug-in file "<kind>.so"
#     TARGET <target>                  the plug-in's target
#     ID <ID>                          tests find the plug-in file as <ID>_PLUGIN_PATH
#     [SHARED <family>...]             families of plugins/shared compiled in: spectrum, level
#     [SOURCES <file>...]              sources besides the folder's own *.cpp and *.h
#     [TESTS <test target>...]         the tool's tests (their targets may come later)
#     [TEST_TOOL])                     loaded by tests only: built beside the test plug-ins,
#                                      never into the application's plug-in folder
#
# The folder's test_*.cpp files are tests, never the plug-in's.
#
# The folder's sources but its entry point (*PlugIn.cpp) make the static
# library <target>_window, compiled once; the plug-in and every test that
# builds the window into itself link it, and its include folders come with
# it. At the end of configuration:
#   - build/generated/TessalineTools.h lists each tool's kind and plug-in
#     file (the plug-in load test and the screenshots read it);
#   - every target handed to tessaline_use_tools() gets <ID>_PLUGIN_PATH of
#     each tool and waits for the plug-ins to be built;
#   - the target tessaline_tool_tests builds every tool and its headless and
#     window tests (not those on a JACK server): the TSan part of CI runs them.

set(TESSALINE_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR})
# Where the tools only tests load are built, apart from the product's.
set(TESSALINE_TEST_PLUGIN_BUILD_DIR ${CMAKE_BINARY_DIR}/test-plugins)

# Every folder under <dir> with a CMakeLists.txt is a tool folder. The glob
# is checked at each build, so a new tool folder needs no other edit.
function(tessaline_add_tool_folders dir)
  file(GLOB _lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(_list ${_lists})
    get_filename_component(_tool ${_list} DIRECTORY)
    add_subdirectory(${_tool})
  endforeach()
endfunction()

# The shared families as static libraries of their own, each compiled once
# for all the tools that use it.
function(_tessaline_tool_family out family)
  set(_target tessaline_tools_${family})
  if(NOT TARGET ${_target})
    include(${TESSALINE_TOOLS_DIR}/shared/SharedSources.cmake)
    string(TOUPPER ${family} _upper)
    set(_sources ${TESSALINE_SHARED_${_upper}_SOURCES})
    if(NOT _sources)
      message(FATAL_ERROR "tessaline_tool: no shared family '${family}'")
    endif()
    tessaline_folders_of(_dirs ${TESSALINE_SHARED_DIR}/. ${_sources})
    add_library(${_target} STATIC ${_sources})
    target_include_directories(${_target} PUBLIC ${_dirs})
    target_link_libraries(${_target} PUBLIC ZEVODataView Qt6::Widgets)
  endif()
  set(${out} ${_target} PARENT_SCOPE)
endfunction()

function(tessaline_tool kind)
  cmake_parse_arguments(T "TEST_TOOL" "TARGET;ID" "SHARED;SOURCES;TESTS" ${ARGN})
  if(NOT T_TARGET OR NOT T_ID)
    message(FATAL_ERROR "tessaline_tool(${kind}): TARGET and ID are needed")
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A test tool's folder holds its tests too.
  list(FILTER _sources EXCLUDE REGEX "/test_[^/]*\\.cpp$")
  set(_entry ${_sources})
  list(FILTER _entry INCLUDE REGEX "PlugIn\\.cpp$")
  list(FILTER _sources EXCLUDE REGEX "PlugIn\\.cpp$")
  list(APPEND _sources ${T_SOURCES})
  if(NOT _entry)
    message(FATAL_ERROR "tessaline_tool(${kind}): no *PlugIn.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()

  set(_families)
  foreach(_family ${T_SHARED})
    _tessaline_tool_family(_lib ${_family})
    list(APPEND _families ${_lib})
  endforeach()
  set(_window ${T_TARGET}_window)
  if(_sources)
    add_library(${_window} STATIC ${_sources})
    tessaline_folders_of(_dirs ${CMAKE_CURRENT_SOURCE_DIR}/. ${T_SOURCES})
    target_include_directories(${_window} PUBLIC ${_dirs})
    tessaline_link_static(${_window} PUBLIC ${_families})
    target_link_libraries(${_window} PUBLIC ZEVODataView Qt6::Widgets)
    set(_families ${_window})
  endif()

  # The toolbar icon the loader looks for comes as a Qt resource of the plug-in.
  file(GLOB _resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${T_TARGET} MODULE ${_entry} ${_resources})
  if(T_TEST_TOOL)
    set(_folder ${TESSALINE_TEST_PLUGIN_BUILD_DIR})
  else()
    set(_folder ${TESSALINE_PLUGIN_BUILD_DIR})
  endif()
  set_target_properties(${T_TARGET} PROPERTIES PREFIX "" OUTPUT_NAME "${kind}" LIBRARY_OUTPUT_DIRECTORY ${_folder} AUTORCC ON
    TESSALINE_TOOL_KIND "${kind}" TESSALINE_TOOL_ID ${T_ID} TESSALINE_TOOL_DIR ${CMAKE_CURRENT_SOURCE_DIR}
    TESSALINE_TOOL_TESTS "${T_TESTS}" TESSALINE_TEST_TOOL ${T_TEST_TOOL})
  target_include_directories(${T_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Whole archives: the window's archive classes register themselves.
  tessaline_link_static(${T_TARGET} PRIVATE ${_families})
  target_link_libraries(${T_TARGET} PRIVATE ZEVODataView Qt6::Widgets)

  tessaline_append_to_list(TESSALINE_TOOLS ${T_TARGET} _tessaline_tools_finish)
endfunction()

# A test or program that loads the tool plug-ins from their files.
function(tessaline_use_tools target)
  set_property(GLOBAL APPEND PROPERTY TESSALINE_TOOL_USERS ${target})
endfunction()

function(_tessaline_tools_finish)
  get_property(_tools GLOBAL PROPERTY TESSALINE_TOOLS)
  set(_generated ${CMAKE_BINARY_DIR}/generated)
  set(_rows "")
  set(_definitions)
  set(_tool_tests)
  foreach(_tool ${_tools})
    get_target_property(_kind ${_tool} TESSALINE_TOOL_KIND)
    get_target_property(_id ${_tool} TESSALINE_TOOL_ID)
    get_target_property(_test_tool ${_tool} TESSALINE_TEST_TOOL)
    get_target_property(_tests ${_tool} TESSALINE_TOOL_TESTS)
    if(_test_tool)
      set(_test_tool true)
    else()
      set(_test_tool false)
    endif()
    string(APPEND _rows "    {\"${_kind}\", \"$<TARGET_FILE:${_tool}>\", ${_test_tool}},\n")
    list(APPEND _definitions "${_id}_PLUGIN_PATH=\"$<TARGET_FILE:${_tool}>\"")
    list(APPEND _tool_tests ${_tool})
    foreach(_test ${_tests})
      if(NOT TARGET ${_test})
        continue()
      endif()
      get_target_property(_labels ${_test} TESSALINE_TEST_LABELS)
      if(NOT "audio" IN_LIST _labels)
        list(APPEND _tool_tests ${_test})
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${_generated}/TessalineTools.h CONTENT
"// Made by the build from the tool folders: each tool's kind and plug-in file.
#pragma once

namespace tsl::build {

struct BuiltTool {
    const char* kind;
    const char* plugIn;
    bool testTool; // loaded by tests only
};

inline constexpr BuiltTool kBuiltTools[] = {
${_rows}};

} // namespace tsl::build
")

  get_property(_users GLOBAL PROPERTY TESSALINE_TOOL_USERS)
  foreach(_user ${_users})
    target_include_directories(${_user} PRIVATE ${_generated})
    target_compile_definitions(${_user} PRIVATE ${_definitions})
    add_dependencies(${_user} ${_tools})
  endforeach()

  add_custom_target(tessaline_tool_tests)
  add_dependencies(tessaline_tool_tests ${_tool_tests})
endfunction()
