# The small LV2 effects built in the tree.
add_dependencies(bench_ZEVOSigGenOutput TestEffects)
target_compile_definitions(bench_ZEVOSigGenOutput PRIVATE TESSALINE_TEST_LV2_DIR="${TESSALINE_TEST_LV2_DIR}")
