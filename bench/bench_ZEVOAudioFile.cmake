# The recorder lives in the files library, which carries the model whole;
# the model's plain link from bench/CMakeLists.txt would clash with that, so
# this target takes the model through the files library only.
get_target_property(_audio_bench_libs bench_ZEVOAudioFile LINK_LIBRARIES)
list(REMOVE_ITEM _audio_bench_libs ZEVODataViewModel)
set_property(TARGET bench_ZEVOAudioFile PROPERTY LINK_LIBRARIES ${_audio_bench_libs})
tessaline_link_static(bench_ZEVOAudioFile PRIVATE ZEVODataViewFiles)
