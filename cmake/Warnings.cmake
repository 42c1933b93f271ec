# The project's warning list, applied to its own targets only.
function(dozewarden_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wpedantic)
    if(DOZEWARDEN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
