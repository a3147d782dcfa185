# Per-file flags of the loops that must vectorise: the FFT, the spectrum's
# per-bin loops, the periodic generator's passes. None changes a result, and none
# assumes an instruction set beyond the target's baseline, so the build runs
# on any x86-64 or arm64 machine. Wider instruction sets come only as
# copies chosen at run time (ZEVOVectorClones.h, the KISS FFT copies in
# ZEVOKissFFT.cpp).
#
# -fvect-cost-model=dynamic vectorises the loops whose length is known only
# at run time or whose arrays may overlap (with a check), as -O3 does; the
# -O2 default takes only loops that need neither.
# -fno-math-errno and -fno-trapping-math let sqrt, floor and conditional
# arithmetic become vector instructions instead of calls that may set errno
# and branches that keep exception flags exact; nothing there reads errno or
# the flags.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcx-limited-range TESSALINE_HAS_CX_LIMITED_RANGE)
# GCC's flag; clang has no cost-model switch and refuses it.
check_cxx_compiler_flag(-fvect-cost-model=dynamic TESSALINE_HAS_VECT_COST_MODEL)

function(tessaline_vectorised_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-math-errno -fno-trapping-math)
  if(TESSALINE_HAS_VECT_COST_MODEL)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fvect-cost-model=dynamic)
  endif()
endfunction()

# The FFT besides: the complex multiply of std::complex checks its result
# for NaN and, when both parts are NaN, calls a library routine that redoes
# the product with C's rules for infinities. The check branches at every
# butterfly and keeps its loops from being vectorised. -fcx-limited-range
# drops it: for finite operands the product is the same bits, and samples
# reach the FFT finite.
function(tessaline_fft_sources)
  tessaline_vectorised_sources(${ARGN})
  if(TESSALINE_HAS_CX_LIMITED_RANGE)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fcx-limited-range)
  endif()
endfunction()
