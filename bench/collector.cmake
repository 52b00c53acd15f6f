# The collector: catch-up of a full P2 ring against the loader alone, and a
# fleet of simulated meters (CPU, memory per meter, time of a pass).
if(TARGET rovav_collector_core)
    add_executable(bench_collector EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/collector.cpp)
    target_link_libraries(bench_collector PRIVATE rovav_collector_core dur207_sim_core Qt6::Test)
    target_compile_definitions(bench_collector PRIVATE
        ROVAV_BENCH_SIM="$<TARGET_FILE:dur207-sim>"
        ROVAV_BENCH_COLLECTOR="$<TARGET_FILE:rovav-collector>")
    rovav_warnings(bench_collector)
    add_dependencies(bench_collector dur207-sim rovav-collector)
    add_dependencies(bench bench_collector)
endif()
