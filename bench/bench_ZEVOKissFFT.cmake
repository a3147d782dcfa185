# FFTW is the yardstick of the FFT benchmark only; nothing else links it.
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
target_link_libraries(bench_ZEVOKissFFT PRIVATE PkgConfig::FFTW3)
