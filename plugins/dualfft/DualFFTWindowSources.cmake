# The dual-FFT window and everything it is made of, without the plug-in's
# entry point: for the tests that build the window into themselves.
file(GLOB TESSALINE_DUALFFT_WINDOW_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(FILTER TESSALINE_DUALFFT_WINDOW_SOURCES EXCLUDE REGEX "/ZEVODualFFTAnalyzerPlugIn\\.cpp$")
