# AddressSanitizer and UndefinedBehaviorSanitizer for every target of the build (the
# native-sanitize preset). Any finding ends the process with an error, so the test that
# ran into it fails; the standard library's own checks add bounds checks on operator[]
# and friends that stay inside a buffer, which the sanitizers cannot see.
option(DOZEWARDEN_SANITIZE "Build with AddressSanitizer and UBSan; any finding is fatal" OFF)
if(DOZEWARDEN_SANITIZE)
    if(WIN32)
        message(FATAL_ERROR "DOZEWARDEN_SANITIZE is for the native build")
    endif()
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    # GCC's instrumentation makes -Wmaybe-uninitialized report false positives inside the
    # standard library (std::regex, GCC 12), and GCC advises against -Werror with the
    # sanitizers; the native preset keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()
