# The excitation output is the dual FFT plug-in's own source.
target_sources(bench_ZEVODualFFTExcitation PRIVATE ${PROJECT_SOURCE_DIR}/plugins/dualfft/ZEVODualFFTExcitation.cpp)
target_include_directories(bench_ZEVODualFFTExcitation PRIVATE ${PROJECT_SOURCE_DIR}/plugins/dualfft)
