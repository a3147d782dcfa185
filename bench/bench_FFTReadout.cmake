# The read-out is shared code compiled into the spectrum plug-ins.
target_sources(bench_FFTReadout PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/spectrum/ZEVOMeasurementReadout.cpp
               ${PROJECT_SOURCE_DIR}/plugins/shared/spectrum/ZEVOFFTReadoutReader.cpp)
target_include_directories(bench_FFTReadout PRIVATE ${PROJECT_SOURCE_DIR}/plugins/shared/spectrum)
