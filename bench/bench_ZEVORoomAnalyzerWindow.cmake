# The window lives over the shared library, which carries the model and the
# platform layer itself: it is linked alone (see bench_ZEVOTraceView.cmake).
set_property(TARGET bench_ZEVORoomAnalyzerWindow PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVORoomAnalyzerWindow PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVORoomAnalyzerWindow PRIVATE tessaline_room_window tessaline_room)
target_link_libraries(bench_ZEVORoomAnalyzerWindow PRIVATE ZEVOPlotView ZEVODataView Qt6::Widgets Qt6::OpenGL
  Qt6::OpenGLWidgets)
