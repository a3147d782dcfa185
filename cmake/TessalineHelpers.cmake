# Every room's sources are picked up by globbing its folder, so adding a file
# pair to a room needs no edit of the build files.
function(tessaline_room_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# A GoogleTest executable made of every test_*.cpp in a folder.
#   tessaline_gtest(NAME model_tests DIR model LIBS ... LABELS unit)
function(tessaline_gtest)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;LABELS;SOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/test_*.cpp)
  if(NOT _src AND NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${_src} ${T_SOURCES})
  foreach(_lib ${T_LIBS})
    if(TARGET ${_lib})
      get_target_property(_type ${_lib} TYPE)
      get_target_property(_imported ${_lib} IMPORTED)
    else()
      set(_type "")
      set(_imported TRUE)
    endif()
    if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
      tessaline_link_static(${T_NAME} PRIVATE ${_lib})
    else()
      target_link_libraries(${T_NAME} PRIVATE ${_lib})
    endif()
  endforeach()
  target_link_libraries(${T_NAME} PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# The static libraries that ZEVODataView carries (platform layer, model,
# files) are always linked whole, everywhere, so that a test executable and
# the shared library see the same objects and the link feature never differs
# between two places where the same library is named.
function(tessaline_link_static target scope)
  foreach(_lib ${ARGN})
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
endfunction()
