# Helpers shared by the module folders.
#
# kestrel_sources(VAR DIR...)       collects the .cpp files under the folders, without tests and benchmarks.
# kestrel_add_tests(NAME DIR... LIBS lib...)
#                                   one GoogleTest executable from every *_test.cpp under the folders,
#                                   registered with CTest.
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

function(kestrel_add_tests name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    set(all)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*_test.cpp")
        list(APPEND all ${found})
    endforeach()
    if(NOT all)
        return()
    endif()
    add_executable(${name} ${all})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${name} PRIVATE KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
