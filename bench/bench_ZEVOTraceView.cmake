# The trace view lives in the shared library, which carries the model and
# the platform layer itself; the model's whole-archive link from
# bench/CMakeLists.txt would put a second copy of them (a second set of
# user defaults) into this program, so it links the shared library alone.
set_property(TARGET bench_ZEVOTraceView PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOTraceView PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVOTraceView PRIVATE ZEVODataView Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
