#pragma once
// TESSALINE_AVX2_CLONES before a function with vectorised loops: on x86-64
// (GCC) the function is built twice, for the baseline and for AVX2, and the
// dynamic loader picks the version the CPU runs. Only where the loops'
// lanes are independent, so that both versions give the same bits.
// TESSALINE_HAS_AVX2_CLONES is 1 where the clones are made: code whose AVX2
// form differs from its baseline form (another lane width or block size)
// then declares the two versions itself, target("avx2") and
// target("default").
//
// Not in sanitizer builds: the loader runs the chooser before the sanitizer
// runtime is set up, and the instrumented chooser would crash.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)                   \
    && !defined(__SANITIZE_ADDRESS__)
#define TESSALINE_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#define TESSALINE_HAS_AVX2_CLONES 1
#else
#define TESSALINE_AVX2_CLONES
#define TESSALINE_HAS_AVX2_CLONES 0
#endif
