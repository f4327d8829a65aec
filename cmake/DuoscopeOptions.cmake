# Compiler flags shared by every target of the project.

# ccache, when installed, makes rebuilds after a branch switch or in a second
# work tree cheap; it changes nothing in what is built.
option(DUOSCOPE_CCACHE "Compile through ccache when it is installed" ON)
if(DUOSCOPE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(DUOSCOPE_CCACHE_PROGRAM ccache)
    if(DUOSCOPE_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER ${DUOSCOPE_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${DUOSCOPE_CCACHE_PROGRAM})
    endif()
endif()

# Partly initialised aggregates (Vulkan structs, option records with designated
# initialisers) are the intended style, so that one -Wextra warning is off.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(DUOSCOPE_WERROR)
    add_compile_options(-Werror)
endif()

if(DUOSCOPE_SANITIZE AND DUOSCOPE_TSAN)
    message(FATAL_ERROR "DUOSCOPE_SANITIZE and DUOSCOPE_TSAN cannot be combined")
endif()
if(DUOSCOPE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(DUOSCOPE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DUOSCOPE_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Everything is instrumented for coverage and AddressSanitizer; only the
    # fuzz targets themselves link libFuzzer's main().
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(DUOSCOPE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Debug builds keep a little optimisation: the test suite renders in software
# and runs noticeably faster, and debugging stays comfortable.
set(CMAKE_CXX_FLAGS_DEBUG "-Og -g" CACHE STRING "" FORCE)
