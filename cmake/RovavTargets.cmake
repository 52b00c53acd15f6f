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

# Widget sources of the calling folder, built into rovav_gui; nothing when
# the GUI is switched off. Usage: rovav_add_widgets(FormA.cpp FormB.cpp)
function(rovav_add_widgets)
    if(ROVAV_BUILD_GUI)
        target_sources(rovav_gui PRIVATE ${ARGN})
    endif()
endfunction()

# One QtTest executable registered with CTest. Usage:
#   rovav_add_test(NAME SOURCES t.cpp LIBS rovav_core
#                  [LABEL unit|integration|gui [threads]] [TIMEOUT s] [USES sim cli])
# LABEL: the kind (unit by default) and "threads" for a test whose code runs
# on more than one thread; the ThreadSanitizer stage runs `ctest -L threads`
# after building the target tests_threads.
# USES: programs the test runs as processes; they are built first and their
# paths reach the test as ROVAV_SIM_PROGRAM (dur207-sim) and
# ROVAV_CLI_PROGRAM (rovav-cli), read through tests/common/SimProcess.h.
function(rovav_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABEL;USES" ${ARGN})
    set(labels ${ARG_LABEL})
    if(NOT labels OR labels STREQUAL "threads")
        list(PREPEND labels unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    rovav_warnings(${name})
    foreach(program ${ARG_USES})
        if(program STREQUAL "sim")
            add_dependencies(${name} dur207-sim)
            target_compile_definitions(${name} PRIVATE ROVAV_SIM_PROGRAM="$<TARGET_FILE:dur207-sim>")
        elseif(program STREQUAL "cli")
            add_dependencies(${name} rovav-cli)
            target_compile_definitions(${name} PRIVATE ROVAV_CLI_PROGRAM="$<TARGET_FILE:rovav-cli>")
        else()
            message(FATAL_ERROR "rovav_add_test(${name}): unknown program '${program}' in USES (sim, cli)")
        endif()
    endforeach()
    if("threads" IN_LIST labels)
        set_property(GLOBAL APPEND PROPERTY ROVAV_THREAD_TESTS ${name})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ROVAV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ROVAV_BINARY_DIR=${PROJECT_BINARY_DIR}"
        # Texts are checked in Czech: the language the programs pick from the
        # locale and from the viewer's settings in the user's configuration
        # folder is pinned, whatever the machine's user has set.
        ENVIRONMENT_MODIFICATION
            "LANG=set:C.UTF-8;LC_ALL=unset:;LC_MESSAGES=unset:;LANGUAGE=unset:;XDG_CONFIG_HOME=set:${PROJECT_BINARY_DIR}/tests/xdg-config")
endfunction()
