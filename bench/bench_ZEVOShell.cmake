# The shell links the model through the shared library ZEVODataView, like
# the application; the model's static copy from bench/CMakeLists.txt would
# give this process two sets of its process-wide objects, so it is dropped.
set_property(TARGET bench_ZEVOShell PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOShell PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVOShell PRIVATE tessaline_shell)
target_link_libraries(bench_ZEVOShell PRIVATE Qt6::Test)
# The silent presenter of the shell's test support.
target_include_directories(bench_ZEVOShell PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/support)
