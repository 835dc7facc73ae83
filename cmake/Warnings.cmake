option(CLACKWAVE_WERROR "Treat compiler warnings as errors" OFF)

function(clackwave_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(CLACKWAVE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
