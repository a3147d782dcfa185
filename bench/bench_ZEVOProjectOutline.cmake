# The outline lives in the shell, which links the model through the shared
# library ZEVODataView (see bench_ZEVOShell.cmake).
set_property(TARGET bench_ZEVOProjectOutline PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOProjectOutline PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVOProjectOutline PRIVATE tessaline_shell)
# The outline's fake kinds and tools of the shell's test support.
target_include_directories(bench_ZEVOProjectOutline PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/support
  ${PROJECT_SOURCE_DIR}/tests/support)
