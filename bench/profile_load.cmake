# Profile download against the simulator: loader against the raw read rate.
if(TARGET dur207_sim_core)
    add_executable(bench_profile_load EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/profile_load.cpp)
    target_link_libraries(bench_profile_load PRIVATE rovav_core dur207_sim_core Qt6::Test)
    rovav_warnings(bench_profile_load)
    add_dependencies(bench bench_profile_load)
endif()
