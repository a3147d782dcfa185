# The code the tools share, by family: a tool (and its tests) compiles in
# only the families it uses.
#   TESSALINE_SHARED_LEVEL_SOURCES     level tool window, its controls, display rules, archived settings, scale and channel-setting scripting, recording controls
#   TESSALINE_SHARED_SPECTRUM_SOURCES  everything else: FFT options, pacing, triggers, read-out, tables, scripting
set(TESSALINE_SHARED_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TESSALINE_SHARED_LEVEL_SOURCES
    ${TESSALINE_SHARED_DIR}/ZEVOLevelWinController.cpp ${TESSALINE_SHARED_DIR}/ZEVOLevelWinController.h
    ${TESSALINE_SHARED_DIR}/ZEVOLevelControlWidgets.cpp ${TESSALINE_SHARED_DIR}/ZEVOLevelControlWidgets.h
    ${TESSALINE_SHARED_DIR}/ZEVOLevelDisplayRules.cpp ${TESSALINE_SHARED_DIR}/ZEVOLevelDisplayRules.h
    ${TESSALINE_SHARED_DIR}/ZEVOLevelScaleScripting.cpp ${TESSALINE_SHARED_DIR}/ZEVOLevelScaleScripting.h
    ${TESSALINE_SHARED_DIR}/ZEVOLevelChannelScripting.cpp ${TESSALINE_SHARED_DIR}/ZEVOLevelChannelScripting.h
    ${TESSALINE_SHARED_DIR}/ZEVOLevelWindowFields.h ${TESSALINE_SHARED_DIR}/ZEVOLevelSettings.h
    ${TESSALINE_SHARED_DIR}/ZEVORecordingFormatControls.cpp ${TESSALINE_SHARED_DIR}/ZEVORecordingFormatControls.h)
file(GLOB TESSALINE_SHARED_SPECTRUM_SOURCES CONFIGURE_DEPENDS ${TESSALINE_SHARED_DIR}/*.cpp
     ${TESSALINE_SHARED_DIR}/*.h)
list(REMOVE_ITEM TESSALINE_SHARED_SPECTRUM_SOURCES ${TESSALINE_SHARED_LEVEL_SOURCES})
