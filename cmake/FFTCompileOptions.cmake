# Flags for the translation units of the FFT and of the spectrum loops.
#
# The complex multiply of std::complex checks its result for NaN and, when
# both parts are NaN, calls a library routine that redoes the product with
# C's rules for infinities. The check branches at every butterfly and keeps
# the loops from being vectorised. -fcx-limited-range drops it: for finite
# operands the product is the same bits, and samples reach the FFT finite.
#
# -fno-math-errno lets sqrt become the vector instruction instead of a call
# that may set errno; nothing there reads errno, and the values are the same.
# -fvect-cost-model=dynamic vectorises the loops whose length is known only
# at run time or whose arrays may overlap (with a check), as -O3 does; the
# -O2 default takes only loops that need neither.
#
# No instruction set is assumed beyond the target's baseline, so the build
# runs on any x86-64 or arm64 machine.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcx-limited-range TESSALINE_HAS_CX_LIMITED_RANGE)

function(tessaline_fft_compile_options)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-math-errno -fvect-cost-model=dynamic)
  if(TESSALINE_HAS_CX_LIMITED_RANGE)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fcx-limited-range)
  endif()
endfunction()
