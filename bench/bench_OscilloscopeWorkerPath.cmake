# The oscilloscope's sweep rules and the pacer it shares with the spectrum
# tools, compiled in from their folders.
include(${PROJECT_SOURCE_DIR}/plugins/shared/SharedSources.cmake)
target_sources(bench_OscilloscopeWorkerPath PRIVATE ${PROJECT_SOURCE_DIR}/plugins/oscilloscope/ZEVOOscilloscopeScales.cpp
               ${TESSALINE_SHARED_SPECTRUM_DIR}/ZEVOFFTDisplayPacer.cpp
               ${TESSALINE_SHARED_COMMON_DIR}/ZEVOVerticalScaleSteps.cpp)
target_include_directories(bench_OscilloscopeWorkerPath PRIVATE ${PROJECT_SOURCE_DIR}/plugins/oscilloscope
                           ${TESSALINE_SHARED_INCLUDE_DIRS})
