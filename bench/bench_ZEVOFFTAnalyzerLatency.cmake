# The analyzer windows with the plug-in's own sources compiled in, over the
# shared library like the application; the model's static copy from
# bench/CMakeLists.txt would give this process a second set of its
# process-wide objects, so it is dropped.
set_property(TARGET bench_ZEVOFFTAnalyzerLatency PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOFFTAnalyzerLatency PROPERTY TESSALINE_WHOLE_LINKED "")
include(${PROJECT_SOURCE_DIR}/plugins/shared/SharedSources.cmake)
file(GLOB _latency_fft CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/plugins/fft/ZEVOFFTWinController*.cpp)
list(APPEND _latency_fft ${TESSALINE_SHARED_SPECTRUM_SOURCES})
target_sources(bench_ZEVOFFTAnalyzerLatency PRIVATE ${_latency_fft} ${PROJECT_SOURCE_DIR}/plugins/fft/ZEVOFFTWinController.h)
target_include_directories(bench_ZEVOFFTAnalyzerLatency PRIVATE ${PROJECT_SOURCE_DIR}/plugins/fft
                           ${TESSALINE_SHARED_INCLUDE_DIRS})
target_link_libraries(bench_ZEVOFFTAnalyzerLatency PRIVATE ZEVODataView Qt6::Widgets tessaline_test_support_gui)
