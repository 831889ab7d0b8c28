# Helpers shared by the module folders.
#
# kestrel_sources(VAR DIR...)       collects the .cpp files under the folders, without tests and benchmarks.
# kestrel_add_tests(NAME DIRS dir... LIBS lib... [ENVIRONMENT VAR=value])
#                                   one GoogleTest executable from every *_test.cpp under the folders,
#                                   registered with CTest (ENVIRONMENT: one variable set for its tests).
#                                   Tests that run several threads on shared state live in
#                                   *_concurrency_test.cpp files: those form a second executable,
#                                   NAME_concurrency, whose tests carry the CTest label "concurrency".
#                                   They run with every other test, and the target "concurrency_tests"
#                                   builds all of them, so a ThreadSanitizer build (preset "tsan")
#                                   builds only those and runs `ctest -L concurrency`.
# kestrel_add_benchmark(NAME DIR... LIBS lib...)
#                                   one Google Benchmark executable from every *_bench.cpp; built, not run by CTest.

function(kestrel_sources out)
    set(all)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
        list(APPEND all ${found})
    endforeach()
    list(FILTER all EXCLUDE REGEX "_(test|bench)\\.cpp$")
    list(FILTER all EXCLUDE REGEX "/testdata/")
    set(${out} ${all} PARENT_SCOPE)
endfunction()

if(NOT TARGET concurrency_tests)
    add_custom_target(concurrency_tests)
endif()

function(kestrel_add_tests name)
    cmake_parse_arguments(ARG "" "ENVIRONMENT" "DIRS;LIBS" ${ARGN})
    set(all)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*_test.cpp")
        list(APPEND all ${found})
    endforeach()
    set(concurrent ${all})
    list(FILTER concurrent INCLUDE REGEX "_concurrency_test\\.cpp$")
    list(FILTER all EXCLUDE REGEX "_concurrency_test\\.cpp$")
    if(all)
        _kestrel_test_executable(${name} "${all}" "" "${ARG_LIBS}" "${ARG_ENVIRONMENT}")
    endif()
    if(concurrent)
        _kestrel_test_executable(${name}_concurrency "${concurrent}" concurrency "${ARG_LIBS}" "${ARG_ENVIRONMENT}")
        add_dependencies(concurrency_tests ${name}_concurrency)
    endif()
endfunction()

function(_kestrel_test_executable name sources label libs environment)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${name} PRIVATE KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(properties TIMEOUT 300)
    if(label)
        list(APPEND properties LABELS ${label})
    endif()
    if(environment)
        list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

function(kestrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    set(all)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*_bench.cpp")
        list(APPEND all ${found})
    endforeach()
    if(NOT all)
        return()
    endif()
    add_executable(${name} ${all})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
