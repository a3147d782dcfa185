# The dual FFT window with the plug-in's own sources compiled in, over the
# shared library like the application; the model's static copy from
# bench/CMakeLists.txt would give this process a second set of its
# process-wide objects, so it is dropped.
set_property(TARGET bench_ZEVODualFFTAnalyzer PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVODualFFTAnalyzer PROPERTY TESSALINE_WHOLE_LINKED "")
include(${PROJECT_SOURCE_DIR}/plugins/dualfft/DualFFTWindowSources.cmake)
include(${PROJECT_SOURCE_DIR}/plugins/shared/SharedSources.cmake)
target_sources(bench_ZEVODualFFTAnalyzer PRIVATE ${TESSALINE_DUALFFT_WINDOW_SOURCES} ${TESSALINE_SHARED_SPECTRUM_SOURCES})
target_include_directories(bench_ZEVODualFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/dualfft
                           ${TESSALINE_SHARED_INCLUDE_DIRS})
target_link_libraries(bench_ZEVODualFFTAnalyzer PRIVATE ZEVODataView Qt6::Widgets tessaline_test_support_gui)
