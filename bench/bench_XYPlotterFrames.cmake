# The trace view lives in the shared library, linked alone (see
# bench_ZEVOTraceView.cmake).
set_property(TARGET bench_XYPlotterFrames PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_XYPlotterFrames PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_XYPlotterFrames PRIVATE ZEVODataView Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
