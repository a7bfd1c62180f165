# Fails unless `nm -D --defined-only LIBRARY` lists exactly the plug-in's entry
# GetAnalysisContainer and the factory CreateFoundationProfileXtension
# (sanitizer runtime hooks of an instrumented build aside).
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
        set(name "${CMAKE_MATCH_1}")
        if(NOT name MATCHES "^_*(asan|ubsan|sanitizer|lsan)")
            list(APPEND names "${name}")
        endif()
    endif()
endforeach()
list(SORT names)
if(NOT names STREQUAL "CreateFoundationProfileXtension;GetAnalysisContainer")
    message(FATAL_ERROR "unexpected exports of ${LIBRARY}: ${names}")
endif()
message(STATUS "exports: ${names}")
