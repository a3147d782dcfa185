# The link links the model through the shared library ZEVODataView, like
# the application (see bench_ZEVOShell.cmake).
set_property(TARGET bench_ZVORemoteLink PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZVORemoteLink PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZVORemoteLink PRIVATE tessaline_remote)
