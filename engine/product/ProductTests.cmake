# Extra set-up of engine_product_tests, included by engine/CMakeLists.txt once kestrelProcessor
# exists: the tests load the built engine library as a host does, and a fake MTS-ESP tuning
# library (testdata/FakeMtsEsp.cpp, built as LIBMTS.so into a folder of its own) stands in for the
# real one.
if(TARGET engine_product_tests AND TARGET kestrelProcessor)
    add_library(fake_mts_esp MODULE "${CMAKE_CURRENT_LIST_DIR}/testdata/FakeMtsEsp.cpp")
    set_target_properties(fake_mts_esp PROPERTIES
        PREFIX "" OUTPUT_NAME "LIBMTS" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/testdata/fake-mts-esp")
    target_compile_definitions(engine_product_tests PRIVATE
        KESTREL_ENGINE_PATH="$<TARGET_FILE:kestrelProcessor>"
        KESTREL_FAKE_MTS_ESP_FOLDER="$<TARGET_FILE_DIR:fake_mts_esp>")
    add_dependencies(engine_product_tests kestrelProcessor fake_mts_esp)
endif()
