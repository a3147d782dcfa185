# The dual FFT window with the plug-in's own sources compiled in, over the
# shared library like the application; the model's static copy from
# bench/CMakeLists.txt would give this process a second set of its
# process-wide objects, so it is dropped.
set_property(TARGET bench_ZEVODualFFTAnalyzer PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVODualFFTAnalyzer PROPERTY TESSALINE_WHOLE_LINKED "")
file(GLOB _dualfft_window CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTWinController*.cpp
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTAxes.cpp
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTOptionRules.cpp ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTReadout.cpp
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTExcitation*.cpp ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTExcitation*.h
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVOExcitationOptions*.cpp ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVOExcitationOptions*.h
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTIRWindow*.cpp ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTIRWindow*.h
     ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTTables.* ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTCursorScripting.*)
include(${PROJECT_SOURCE_DIR}/plugins/shared/SharedSources.cmake)
target_sources(bench_ZEVODualFFTAnalyzer PRIVATE ${_dualfft_window} ${TESSALINE_SHARED_SPECTRUM_SOURCES}
               ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTWinController.h)
target_include_directories(bench_ZEVODualFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/dualfft
                           ${PROJECT_SOURCE_DIR}/plugins/shared)
target_link_libraries(bench_ZEVODualFFTAnalyzer PRIVATE ZEVODataView Qt6::Widgets tessaline_test_support_gui)
