# The device set-up window links the model through the shared library
# ZEVODataView, like the application (see bench_ZEVOShell.cmake).
set_property(TARGET bench_ZEVODeviceSetup PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVODeviceSetup PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVODeviceSetup PRIVATE tessaline_devices)
target_link_libraries(bench_ZEVODeviceSetup PRIVATE Qt6::Widgets)
