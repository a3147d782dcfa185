# The recorder lives in the files library, which carries the model whole
# (see bench_ZEVOAudioFile.cmake); the level tools' history and length are
# compiled in from the level family's folder.
get_target_property(_slm_bench_libs bench_ZEVOSLMWorkerPath LINK_LIBRARIES)
list(REMOVE_ITEM _slm_bench_libs ZEVODataViewModel)
set_property(TARGET bench_ZEVOSLMWorkerPath PROPERTY LINK_LIBRARIES ${_slm_bench_libs})
tessaline_link_static(bench_ZEVOSLMWorkerPath PRIVATE ZEVODataViewFiles)
target_sources(bench_ZEVOSLMWorkerPath PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/level/ZEVOSLMHistory.cpp
               ${PROJECT_SOURCE_DIR}/plugins/shared/level/ZEVOSLMRecordingLength.cpp)
target_include_directories(bench_ZEVOSLMWorkerPath PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/level)
target_link_libraries(bench_ZEVOSLMWorkerPath PRIVATE Qt6::Core)
