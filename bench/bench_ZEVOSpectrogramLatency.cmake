# The spectrogram windows with the plug-in's window library linked in, over
# the shared library like the application; the model's static copy from
# bench/CMakeLists.txt would give this process a second set of its
# process-wide objects, so it is dropped.
set_property(TARGET bench_ZEVOSpectrogramLatency PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOSpectrogramLatency PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVOSpectrogramLatency PRIVATE Spectrogram_window)
target_link_libraries(bench_ZEVOSpectrogramLatency PRIVATE tessaline_test_support_gui)
