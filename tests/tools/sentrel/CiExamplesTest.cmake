# The CI examples and the pre-commit hooks use sentrel as it is: every
# subcommand they run exists and every long option they give it is one that
# subcommand takes (options of the other programs they run are listed here).
# Run as: cmake -DSENTREL=... -DSOURCE_DIR=... -P CiExamplesTest.cmake
cmake_minimum_required(VERSION 3.20)
set(other_programs_options --cached --no-color)
foreach(subcommand check merge-sarif)
    execute_process(COMMAND "${SENTREL}" ${subcommand} --help
        RESULT_VARIABLE status OUTPUT_VARIABLE help_${subcommand})
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "sentrel ${subcommand} --help: status ${status}")
    endif()
endforeach()
foreach(file examples/ci/github-actions.yml examples/ci/gitlab-ci.yml .pre-commit-hooks.yaml)
    file(READ "${SOURCE_DIR}/${file}" text)
    string(REGEX REPLACE "(^|\n) *#[^\n]*" "\\1" text "${text}")  # comments
    string(REGEX MATCHALL "sentrel [a-z-]+" runs "${text}")
    foreach(run IN LISTS runs)
        string(REPLACE "sentrel " "" subcommand "${run}")
        if(NOT DEFINED help_${subcommand})
            message(FATAL_ERROR "${file}: runs 'sentrel ${subcommand}', which is no subcommand")
        endif()
    endforeach()
    string(REGEX MATCHALL "--[a-z][a-z-]*" options "${text}")
    foreach(option IN LISTS options)
        if(option IN_LIST other_programs_options)
            continue()
        endif()
        if(NOT help_check MATCHES "(  |, )${option}[ =]" AND NOT help_merge-sarif MATCHES "(  |, )${option}[ =]")
            message(FATAL_ERROR "${file}: sentrel takes no option ${option}")
        endif()
    endforeach()
endforeach()
