# How our targets link Clang and LLVM: through `sentrel_clang_libs`.
#
# Debian ships both as shared libraries and as archives. Loading the shared
# ones costs every process about 0.1 s of relocations and initialisers (their
# whole code, used or not), which is most of a `sentrel check` that finds its
# units in the IR cache. An executable whose property SENTREL_STATIC_CLANG is
# true links the archives instead, and only the members it uses; the others
# (tests, benchmarks) link the shared libraries, which is quicker to link.
# Configure with -DSENTREL_STATIC_CLANG=OFF to link the shared libraries
# everywhere.
if(TARGET sentrel_clang_libs)
    return()
endif()

file(GLOB SENTREL_CLANG_ARCHIVES "${LLVM_LIBRARY_DIR}/libclang[A-Z]*.a")
file(GLOB SENTREL_LLVM_ARCHIVES "${LLVM_LIBRARY_DIR}/libLLVM[A-Z]*.a")
if(SENTREL_CLANG_ARCHIVES AND SENTREL_LLVM_ARCHIVES)
    set(SENTREL_STATIC_CLANG_DEFAULT ON)
else()
    set(SENTREL_STATIC_CLANG_DEFAULT OFF)
endif()
option(SENTREL_STATIC_CLANG "Link the sentrel command with the Clang and LLVM archives"
    ${SENTREL_STATIC_CLANG_DEFAULT})

add_library(sentrel_clang_libs INTERFACE)
if(SENTREL_STATIC_CLANG)
    find_package(Threads REQUIRED)
    # One group: the archives refer to each other in every direction.
    set(SENTREL_CLANG_STATIC_LINK "-Wl$<COMMA>--start-group" ${SENTREL_CLANG_ARCHIVES}
        ${SENTREL_LLVM_ARCHIVES} "-Wl$<COMMA>--end-group" rt dl m z tinfo Threads::Threads)
    set(SENTREL_WANTS_STATIC "$<BOOL:$<TARGET_PROPERTY:SENTREL_STATIC_CLANG>>")
    target_link_libraries(sentrel_clang_libs INTERFACE
        "$<${SENTREL_WANTS_STATIC}:${SENTREL_CLANG_STATIC_LINK}>"
        "$<$<NOT:${SENTREL_WANTS_STATIC}>:clang-cpp;LLVM>")
else()
    target_link_libraries(sentrel_clang_libs INTERFACE clang-cpp LLVM)
endif()
