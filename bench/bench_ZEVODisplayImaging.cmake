# The display frame and its exports live in the shared library, which
# carries the model and the platform layer itself: it is linked alone (see
# bench_ZEVOTraceView.cmake).
set_property(TARGET bench_ZEVODisplayImaging PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVODisplayImaging PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVODisplayImaging PRIVATE ZEVODataView Qt6::Widgets)
