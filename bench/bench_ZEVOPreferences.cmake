# The preferences window lives in the shell, which links the model through
# the shared library ZEVODataView; the model's static copy from
# bench/CMakeLists.txt would give this process two sets of user defaults.
set_property(TARGET bench_ZEVOPreferences PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOPreferences PROPERTY TESSALINE_WHOLE_LINKED "")
tessaline_link_static(bench_ZEVOPreferences PRIVATE tessaline_shell)
target_link_libraries(bench_ZEVOPreferences PRIVATE Qt6::Widgets)
# The tool-window doubles of the shell's tests.
target_include_directories(bench_ZEVOPreferences PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/support
  ${PROJECT_SOURCE_DIR}/tests/support/gui)
# Forty FFT analyzer windows from the built plug-in.
target_compile_definitions(bench_ZEVOPreferences PRIVATE TESSALINE_PLUGIN_BUILD_DIR="${TESSALINE_PLUGIN_BUILD_DIR}")
if(TARGET ZEVOFFTAnalyzer)
  add_dependencies(bench_ZEVOPreferences ZEVOFFTAnalyzer)
endif()
