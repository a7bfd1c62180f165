# The installed tree works on its own: `cmake --install` into a scratch
# prefix, then the installed command checks a unit, finds its plug-in beside
# itself and prints a rule page.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P InstallTest.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${error}")
endif()
foreach(file bin/sentrel lib/libombrix.so share/doc/sentrel/README.md
        share/doc/sentrel/rules/26481.md)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

file(WRITE "${PREFIX}/scratch/unit.cpp"
    "#include <cstddef>\nint at(const int* p, std::size_t n) { return *(p + n); }\n")
execute_process(COMMAND "${PREFIX}/bin/sentrel" check unit.cpp -- -std=c++17
    WORKING_DIRECTORY "${PREFIX}/scratch"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE error)
if(NOT status EQUAL 1 OR NOT out MATCHES "^unit\\.cpp:2:[0-9]+: warning: .*\\[26481\\]\n$")
    message(FATAL_ERROR "installed sentrel check: status ${status}\n${out}${error}")
endif()

execute_process(COMMAND "${PREFIX}/bin/sentrel" --version
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR NOT out MATCHES "plug-in: ${PREFIX}/lib/libombrix.so\ncatalogue: 20 rules")
    message(FATAL_ERROR "installed sentrel --version: status ${status}\n${out}${error}")
endif()

execute_process(COMMAND "${PREFIX}/bin/sentrel" explain bounds.1
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE error)
file(READ "${PREFIX}/share/doc/sentrel/rules/26481.md" page)
if(NOT status EQUAL 0 OR NOT out STREQUAL page)
    message(FATAL_ERROR "installed sentrel explain: status ${status}\n${out}${error}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
