# The NetCDF hydrograph file of 10 000 realisations at each deflate level, its reading, and its
# size against nccopy's.
add_executable(bench_hydrograph_file ${CMAKE_CURRENT_SOURCE_DIR}/bench_hydrograph_file.cpp)
target_link_libraries(bench_hydrograph_file PRIVATE moravel_cli PkgConfig::NETCDF benchmark::benchmark)
target_include_directories(bench_hydrograph_file PRIVATE ${PROJECT_SOURCE_DIR}/examples)
target_compile_definitions(bench_hydrograph_file PRIVATE MORAVEL_RUN="$<TARGET_FILE:moravel-run>"
  MORAVEL_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
moravel_finds_formats_module(bench_hydrograph_file)
add_dependencies(bench_hydrograph_file moravel-run)
