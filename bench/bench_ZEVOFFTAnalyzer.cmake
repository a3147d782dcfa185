# The analyzer's block path is shared code compiled into the plug-ins.
target_sources(bench_ZEVOFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/ZEVOInputTriggerList.cpp
               ${PROJECT_SOURCE_DIR}/plugins/shared/ZEVOFFTDisplayPacer.cpp)
target_include_directories(bench_ZEVOFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared)
