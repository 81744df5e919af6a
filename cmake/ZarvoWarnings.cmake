# Warnings for our own targets (JUCE's sources and headers are kept quiet as system code).
function(zarvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ZARVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
