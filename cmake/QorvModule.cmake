# qorv_module(NAME DEPS ...) makes the library qorv_NAME from every *.cpp of the
# calling folder except *_test.cpp, *_fuzz.cpp and *_main.cpp, and one test
# program per *_test.cpp, registered with ctest.  Files are found by pattern so
# that adding a source or a test needs no edit here.  With QORV_TESTS off no
# test program is made (and GoogleTest is not looked for): a folder that sets
# something on one of its test programs asks if(TARGET name_test) first.
set(QORV_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/tests/fixtures)

function(qorv_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz|main)\\.cpp$")
  if(sources)
    add_library(qorv_${name} STATIC ${sources})
    target_include_directories(qorv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(qorv_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(qorv_${name} INTERFACE)
    target_include_directories(qorv_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(qorv_${name} INTERFACE ${ARG_DEPS})
  endif()
  if(NOT QORV_TESTS)
    return()
  endif()
  foreach(test_source ${tests})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(${test_name} ${test_source})
    target_link_libraries(${test_name} PRIVATE qorv_${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${test_name} PRIVATE
      QORV_FIXTURES_DIR="${QORV_FIXTURES_DIR}"
      QORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QORV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${test_name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

# qorv_fuzz_target(NAME LIBRARY) makes the libFuzzer target NAME from NAME.cpp
# of the calling folder over LIBRARY (only with -DQORV_FUZZ=ON and clang), and
# in the ordinary test builds NAME_regression, which runs the seeds kept in the
# folder's fuzz_corpus/ through the same entry points as a ctest test.
function(qorv_fuzz_target name library)
  if(QORV_FUZZ)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
    add_executable(${name} ${name}.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${library})
  elseif(QORV_TESTS)
    add_executable(${name}_regression ${name}.cpp ${PROJECT_SOURCE_DIR}/store/testing/fuzz_seed_driver.cpp)
    target_link_libraries(${name}_regression PRIVATE ${library})
    add_test(NAME ${name}_regression COMMAND ${name}_regression ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus)
  endif()
endfunction()
