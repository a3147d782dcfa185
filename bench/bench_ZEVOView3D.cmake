# The 3-D view lives in the shared library, which carries the model and
# the platform layer itself; the model's whole-archive link from
# bench/CMakeLists.txt would put a second copy of them (a second set of
# user defaults) into this program, so it links the shared library alone.
set_property(TARGET bench_ZEVOView3D PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOView3D PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVOView3D PRIVATE ZEVODataView Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
