# The analyzer's block path is shared code compiled into the plug-ins.
target_sources(bench_ZEVOFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/common/ZEVOInputTriggerList.cpp
               ${PROJECT_SOURCE_DIR}/plugins/shared/spectrum/ZEVOFFTDisplayPacer.cpp)
target_include_directories(bench_ZEVOFFTAnalyzer PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/common
                           ${PROJECT_SOURCE_DIR}/plugins/shared/spectrum)
