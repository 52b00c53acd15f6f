# Sanitizer builds of every target of the project.
#   -DROVAV_SANITIZE=address,undefined   memory errors, leaks and undefined behaviour
#   -DROVAV_SANITIZE=thread              data races (never together with address)
# Included before the subdirectories, so the flags reach our libraries, tests
# and tools alike; Qt itself stays uninstrumented.
set(ROVAV_SANITIZE "" CACHE STRING "Comma-separated sanitizers for our targets (address,undefined or thread)")

if(ROVAV_SANITIZE)
    string(REPLACE "," ";" rovav_sanitizers "${ROVAV_SANITIZE}")
    foreach(s ${rovav_sanitizers})
        if(NOT s MATCHES "^(address|undefined|thread|leak)$")
            message(FATAL_ERROR "ROVAV_SANITIZE: unknown sanitizer '${s}'")
        endif()
    endforeach()
    if("thread" IN_LIST rovav_sanitizers AND "address" IN_LIST rovav_sanitizers)
        message(FATAL_ERROR "ROVAV_SANITIZE: thread cannot be combined with address")
    endif()

    set(rovav_sanitize_flags -fsanitize=${ROVAV_SANITIZE} -fno-omit-frame-pointer -g)
    if("undefined" IN_LIST rovav_sanitizers)
        # A finding must fail the test that triggers it, not scroll past in its log.
        list(APPEND rovav_sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC's flow analysis sees the sanitizers' inserted checks and reports
        # uninitialised reads that cannot happen; the normal build keeps the
        # warning as an error.
        list(APPEND rovav_sanitize_flags -Wno-maybe-uninitialized)
    endif()
    add_compile_options(${rovav_sanitize_flags})
    add_link_options(-fsanitize=${ROVAV_SANITIZE})
    message(STATUS "Sanitizers: ${ROVAV_SANITIZE}")
endif()

# Coverage instrumentation for the libFuzzer targets in fuzz/ (clang only);
# the fuzz targets themselves link the fuzzer's main.
option(ROVAV_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(ROVAV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ROVAV_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
