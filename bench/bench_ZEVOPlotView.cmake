# The plot view lives in the line plot library over the shared library,
# which carries the model and the platform layer itself: it is linked
# alone (see bench_ZEVOTraceView.cmake).
set_property(TARGET bench_ZEVOPlotView PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOPlotView PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVOPlotView PRIVATE ZEVOPlotView ZEVODataView Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
