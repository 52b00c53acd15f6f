# The collector's /metrics scrape and MQTT publishing with 1000 meters.
if(TARGET rovav_collector_core)
    find_package(Qt6 REQUIRED COMPONENTS Network HttpServer)
    add_executable(bench_collector_export EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/collector_export.cpp)
    target_link_libraries(bench_collector_export PRIVATE rovav_collector_core Qt6::Network Qt6::HttpServer)
    target_include_directories(bench_collector_export PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    rovav_warnings(bench_collector_export)
    add_dependencies(bench bench_collector_export)
endif()
