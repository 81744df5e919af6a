# scripts/run.sh builds a program, then starts it from a fixed place under build/, and where it
# finds nothing there it takes the editor for switched off and ends with success. This fails
# where the build puts a program anywhere else.
#   cmake -DRUN_SCRIPT=<scripts/run.sh> -DBUILD_DIR=<build> -DPROGRAMS=<file>,<file> -P RunScriptFindsPrograms.cmake
file(READ "${RUN_SCRIPT}" script)
if(NOT script MATCHES "app=\"build/([^\"$]*)\\$target\"")
    message(FATAL_ERROR "${RUN_SCRIPT} has no line app=\"build/<folder>/$target\"")
endif()
set(folder "${CMAKE_MATCH_1}")
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
    get_filename_component(name "${program}" NAME)
    file(RELATIVE_PATH place "${BUILD_DIR}" "${program}")
    if(NOT script MATCHES "target=${name}[^A-Za-z0-9_]")
        message(FATAL_ERROR "${RUN_SCRIPT} never starts ${name}")
    endif()
    if(NOT place STREQUAL "${folder}${name}")
        message(FATAL_ERROR "the build puts ${name} at build/${place}; ${RUN_SCRIPT} starts build/${folder}${name}")
    endif()
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "${program} was not built")
    endif()
    message(STATUS "build/${place}: where scripts/run.sh starts it")
endforeach()
