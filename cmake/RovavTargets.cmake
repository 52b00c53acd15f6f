# Helpers shared by every target of the project.

# Warnings are errors on our own targets (never on Qt's generated code).
function(rovav_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

# One static library of a subsystem. Usage:
#   rovav_add_library(NAME SOURCES a.cpp b.cpp LIBS Qt6::Core other_lib)
function(rovav_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    rovav_warnings(${name})
endfunction()

# One QtTest executable registered with CTest. Usage:
#   rovav_add_test(NAME SOURCES t.cpp LIBS rovav_core [LABEL unit|integration|gui] [TIMEOUT s])
function(rovav_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    rovav_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ROVAV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ROVAV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
