#pragma once
// TESSALINE_AVX2_CLONES before a function with vectorised loops: on x86-64
// (GCC) the function is built twice, for the baseline and for AVX2, and the
// dynamic loader picks the version the CPU runs. Only where the loops'
// lanes are independent, so that both versions give the same bits.
//
// Not in sanitizer builds: the loader runs the chooser before the sanitizer
// runtime is set up, and the instrumented chooser would crash.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) \
    && !defined(__SANITIZE_ADDRESS__)
#define TESSALINE_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSALINE_AVX2_CLONES
#endif
