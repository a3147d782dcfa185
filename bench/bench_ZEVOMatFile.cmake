# The MAT-file writer lives in the files library, which carries the model
# whole; the model's plain link from bench/CMakeLists.txt would clash with
# that, so this target takes the model through the files library only.
get_target_property(_mat_bench_libs bench_ZEVOMatFile LINK_LIBRARIES)
list(REMOVE_ITEM _mat_bench_libs ZEVODataViewModel)
set_property(TARGET bench_ZEVOMatFile PROPERTY LINK_LIBRARIES ${_mat_bench_libs})
tessaline_link_static(bench_ZEVOMatFile PRIVATE ZEVODataViewFiles)
