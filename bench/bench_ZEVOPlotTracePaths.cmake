# The plot library carries the views (for the reference pass) through
# ZEVODataView; like the trace view's benchmark it links the shared
# libraries alone, so the program holds one copy of the model. It counts
# allocations.
set_property(TARGET bench_ZEVOPlotTracePaths PROPERTY LINK_LIBRARIES benchmark::benchmark)
set_property(TARGET bench_ZEVOPlotTracePaths PROPERTY TESSALINE_WHOLE_LINKED "")
target_link_libraries(bench_ZEVOPlotTracePaths PRIVATE ZEVOPlotView tessaline_test_allocation_counting)
