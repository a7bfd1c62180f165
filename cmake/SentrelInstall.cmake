# `cmake --install`: the command in bin/, the checker plug-in and the shared
# libraries in lib/ (the command loads ../lib/libombrix.so relative to itself),
# the documentation and rule pages in share/doc/sentrel/. CPack makes a Debian
# package of the same tree (scripts/dev package).
set(SENTREL_INSTALLED_TARGETS sentrel_ir)
foreach(target qorx ombrix)
    if(TARGET ${target})
        list(APPEND SENTREL_INSTALLED_TARGETS ${target})
    endif()
endforeach()
install(TARGETS ${SENTREL_INSTALLED_TARGETS}
    LIBRARY DESTINATION lib
    RUNTIME DESTINATION bin)
if(TARGET sentrel)
    install(TARGETS sentrel RUNTIME DESTINATION bin)
endif()
install(FILES README.md DESTINATION share/doc/sentrel)
install(DIRECTORY docs/rules DESTINATION share/doc/sentrel)

set(CPACK_PACKAGE_NAME sentrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Static analysis of C and C++ against bounds-safety and type-safety profiles")
set(CPACK_PACKAGE_CONTACT "Sentrel developers <sentrel@sentrel.dev>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libclang-cpp14, libllvm14, libstdc++6, libc6")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
