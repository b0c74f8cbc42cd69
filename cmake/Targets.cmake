# The kinds of target. USES names the folders and libraries that a target's headers need, WRAPS the libraries that only
# its own sources may see.

include(GoogleTest)

# qel_library(NAME [SHARED] SOURCES ... [USES ...] [WRAPS ...])
# The platform is SHARED: the container and the module must see one table of windows and classes.
function(qel_library name)
    cmake_parse_arguments(arg "SHARED" "" "SOURCES;USES;WRAPS" ${ARGN})
    if(arg_SHARED)
        add_library(${name} SHARED ${arg_SOURCES})
    else()
        add_library(${name} STATIC ${arg_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_WRAPS})
endfunction()

# qel_program(NAME SOURCES ... USES ...)
function(qel_program name)
    cmake_parse_arguments(arg "" "" "SOURCES;USES" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_USES})
endfunction()

# qel_test(NAME SOURCES ... USES ... [RUNS programs...] [CORES n] [LABEL label])
# Each test case is a process of its own. CORES is what one case keeps busy, so that ctest doesn't crowd it.
function(qel_test name)
    cmake_parse_arguments(arg "" "CORES;LABEL" "SOURCES;USES;RUNS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE qel_test_support ${arg_USES})
    target_compile_options(${name} PRIVATE -O0)
    if(arg_RUNS)
        add_dependencies(${name} ${arg_RUNS})
    endif()
    if(NOT arg_CORES)
        set(arg_CORES 1)
    endif()
    if(NOT arg_LABEL)
        set(arg_LABEL ${name})
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testbin)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 600 PROCESSORS ${arg_CORES} LABELS ${arg_LABEL})
endfunction()

# qel_fuzzer(NAME USES ...): NAME_fuzzer.cpp, with its seeds and past findings in corpus/NAME/.
function(qel_fuzzer name)
    cmake_parse_arguments(arg "" "" "USES" ${ARGN})
    add_executable(fuzz_${name} ${name}_fuzzer.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${arg_USES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers OUTPUT_NAME ${name})
    add_dependencies(fuzzers fuzz_${name})
endfunction()
