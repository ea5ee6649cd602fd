# Tests, fuzz targets and benchmarks.

find_package(GTest REQUIRED)
include(GoogleTest)

# Debian's python3-* packages serve the system's interpreter, which need not be the first on PATH.
find_program(ZVX_PYTHON python3 HINTS /usr/bin REQUIRED)

set(zvx_test_timeout 180)
# Properties of every test. An empty value would take the next property's name for its own, so there is none.
set(zvx_test_properties TIMEOUT ${zvx_test_timeout})
if(ZVX_SANITIZE STREQUAL "thread")
    list(APPEND zvx_test_properties ENVIRONMENT
        "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan_suppressions.txt")
endif()

zvx_precompile(test <gtest/gtest.h> <gmock/gmock.h>)
zvx_precompile(test_asio <gtest/gtest.h> <gmock/gmock.h> <boost/asio.hpp>)
foreach(set test test_asio)
    if(TARGET zvx_precompiled_${set})
        target_link_libraries(zvx_precompiled_${set} PRIVATE GTest::gmock)
    endif()
endforeach()

# zvx_test_program(<name> [SOURCES <file>...] [LIBRARIES <library>...]): a program that tests run, in bin/tests.
function(zvx_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    zvx_sources(sources ${arg_SOURCES})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tests")
endfunction()

# zvx_test(<name> LABEL <area> [ASIO] [SOURCES <file>...] [LIBRARIES <library>...] [FILTER <GoogleTest filter>]
#          [ALONE <GoogleTest filter>] [RUNNER <program>] [PROPERTIES <name> <value>...])
#
# A GoogleTest program. Each of its tests runs in a process of its own, started by the runner if there is one. The
# tests that ALONE selects run while no other test runs.
function(zvx_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ASIO" "LABEL;FILTER;ALONE;RUNNER" "SOURCES;LIBRARIES;PROPERTIES")
    zvx_test_program(${name} SOURCES ${arg_SOURCES}
        LIBRARIES ${arg_LIBRARIES} zvx_test_support GTest::gmock GTest::gtest_main)
    if(arg_RUNNER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${arg_RUNNER}")
    endif()
    if(arg_ASIO)
        zvx_use_precompiled(${name} test_asio)
    else()
        zvx_use_precompiled(${name} test)
    endif()
    if(arg_ALONE)
        if(arg_FILTER)
            message(FATAL_ERROR "zvx_test(${name}): FILTER and ALONE do not go together")
        endif()
        set(arg_FILTER "-${arg_ALONE}")
        zvx_discover_tests(${name} "${arg_LABEL}" "${arg_ALONE}" ${arg_PROPERTIES} RUN_SERIAL TRUE)
    endif()
    zvx_discover_tests(${name} "${arg_LABEL}" "${arg_FILTER}" ${arg_PROPERTIES})
endfunction()

function(zvx_discover_tests name label filter)
    gtest_discover_tests(${name} TEST_PREFIX "${label}." TEST_FILTER "${filter}" NO_PRETTY_VALUES
        DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${zvx_test_timeout}
        PROPERTIES LABELS ${label} ${zvx_test_properties} ${ARGN})
endfunction()

# zvx_python_test(<script> LABEL <area> [CTYPES] [ENVIRONMENT <name>=<value>...])
#
# A unittest script, with tests/ on its import path; the environment tells it where the built files are.
# CTYPES marks one that loads our libraries into the interpreter, which sanitized libraries do not allow.
function(zvx_python_test script)
    cmake_parse_arguments(PARSE_ARGV 1 arg "CTYPES" "LABEL" "ENVIRONMENT")
    if(arg_CTYPES AND ZVX_SANITIZE)
        return()
    endif()
    cmake_path(GET script STEM stem)
    add_test(NAME ${arg_LABEL}.${stem} COMMAND "${ZVX_PYTHON}" -B "${CMAKE_CURRENT_SOURCE_DIR}/${script}")
    set_tests_properties(${arg_LABEL}.${stem} PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${zvx_test_timeout}
        ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests;${arg_ENVIRONMENT}")
endfunction()

add_custom_target(fuzzers)

# zvx_fuzzer(<name> [LIBRARIES <library>...])
#
# Builds <name>.cpp, which defines LLVMFuzzerTestOneInput, into bin/fuzz/fuzz_<name>. In every preset a test replays
# the inputs in fuzz/corpus/<name>; only the fuzz preset links libFuzzer.
function(zvx_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
    zvx_test_program(fuzz_${name} SOURCES ${name}.cpp LIBRARIES ${arg_LIBRARIES})
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fuzz")
    zvx_use_precompiled(fuzz_${name} standard)
    if(ZVX_LIBFUZZER)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(fuzz_${name} PRIVATE zvx_fuzz_replay)
    endif()
    add_dependencies(fuzzers fuzz_${name})
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} -runs=0 "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${zvx_test_timeout})
endfunction()

add_custom_target(benchmarks)

# zvx_benchmark(<name> [SOURCES <file>...] [LIBRARIES <library>...])
#
# Builds bin/bench/bench_<name>, which prints its rows of the table through bench/support/report.hpp.
function(zvx_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    zvx_test_program(bench_${name} SOURCES ${arg_SOURCES} LIBRARIES ${arg_LIBRARIES} zvx_bench_support)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bench")
    zvx_use_precompiled(bench_${name} standard)
    add_dependencies(benchmarks bench_${name})
endfunction()
