# Shared settings for the project's own targets.

# Compile settings every target of ours gets: C++20, warnings as errors, the
# repository root as include root, and __FILE__ relative to the repository
# (also when a compiler cache hands the compiler paths relative to the build
# directory).
file(RELATIVE_PATH sentrel_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" sentrel_source_from_build "${sentrel_source_from_build}")
function(sentrel_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra
        "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
    if(sentrel_source_from_build)
        target_compile_options(${target} PRIVATE
            "-ffile-prefix-map=${sentrel_source_from_build}/=")
    endif()
    # Fuzz builds use clang, whose extra warnings must not stop them.
    if(NOT SENTREL_FUZZ)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>)
endfunction()

macro(sentrel_add_subdirectory_if_present dir)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    endif()
endmacro()

# sentrel_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# Builds a GoogleTest executable under bin/tests and registers its cases with CTest.
function(sentrel_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    sentrel_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        PROPERTIES LABELS "${ARG_LABELS}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# sentrel_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
function(sentrel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/bench/ProductHeap.cpp)
    sentrel_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} sentrel_host benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
endfunction()
