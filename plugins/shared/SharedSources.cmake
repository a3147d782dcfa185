# The code the tools share, one folder per family: a tool (and its tests)
# compiles in only the families it uses.
#   level/     TESSALINE_SHARED_LEVEL_SOURCES: level tool window, its controls, display rules, archived settings, scale and channel-setting scripting, recording controls; with common/'s single-live-channel window
#   spectrum/  TESSALINE_SHARED_SPECTRUM_SOURCES: FFT options, pacing, read-out, scripting, with common/
#   common/    what any family builds on: control tables, the pop-up cell, formatted numbers, trigger lists, the single-live-channel window
# Headers are included by bare name from TESSALINE_SHARED_INCLUDE_DIRS.
set(TESSALINE_SHARED_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TESSALINE_SHARED_COMMON_DIR ${TESSALINE_SHARED_DIR}/common)
set(TESSALINE_SHARED_LEVEL_DIR ${TESSALINE_SHARED_DIR}/level)
set(TESSALINE_SHARED_SPECTRUM_DIR ${TESSALINE_SHARED_DIR}/spectrum)
set(TESSALINE_SHARED_INCLUDE_DIRS ${TESSALINE_SHARED_COMMON_DIR} ${TESSALINE_SHARED_LEVEL_DIR}
    ${TESSALINE_SHARED_SPECTRUM_DIR})
file(GLOB TESSALINE_SHARED_COMMON_SOURCES CONFIGURE_DEPENDS ${TESSALINE_SHARED_COMMON_DIR}/*.cpp
     ${TESSALINE_SHARED_COMMON_DIR}/*.h)
file(GLOB TESSALINE_SHARED_LEVEL_SOURCES CONFIGURE_DEPENDS ${TESSALINE_SHARED_LEVEL_DIR}/*.cpp
     ${TESSALINE_SHARED_LEVEL_DIR}/*.h)
file(GLOB TESSALINE_SHARED_SPECTRUM_SOURCES CONFIGURE_DEPENDS ${TESSALINE_SHARED_SPECTRUM_DIR}/*.cpp
     ${TESSALINE_SHARED_SPECTRUM_DIR}/*.h)
list(APPEND TESSALINE_SHARED_SPECTRUM_SOURCES ${TESSALINE_SHARED_COMMON_SOURCES})
# The single live channel's window is the level family's base as well.
list(APPEND TESSALINE_SHARED_LEVEL_SOURCES ${TESSALINE_SHARED_COMMON_DIR}/ZEVOSingleLiveChannelWinController.cpp
     ${TESSALINE_SHARED_COMMON_DIR}/ZEVOSingleLiveChannelWinController.h)
