# The small LV2 effects built in the tree.
add_dependencies(bench_ZEVOSigGenRebuilds TestEffects)
target_compile_definitions(bench_ZEVOSigGenRebuilds PRIVATE TESSALINE_TEST_LV2_DIR="${TESSALINE_TEST_LV2_DIR}")
