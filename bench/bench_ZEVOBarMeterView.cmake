# The bar meter lives in the shared library, which carries the model and the
# platform layer itself: this program links the shared library alone, as
# the trace view's benchmark does.
set_property(TARGET bench_ZEVOBarMeterView PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOBarMeterView PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVOBarMeterView PRIVATE ZEVODataView Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
