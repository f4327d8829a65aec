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

# Our libraries are shared by default: about a hundred test programs link the
# engine, and linking each against a shared library takes a fraction of the
# time that pulling the objects out of a static archive does.
option(DUOSCOPE_SHARED_LIBS "Build our libraries as shared libraries" ON)
set(BUILD_SHARED_LIBS ${DUOSCOPE_SHARED_LIBS})
# Programs are built into bin/ and libraries into lib/ in both trees, so one
# relative run path serves the build tree and the installed programs alike.
# (CMake's own build run path would also end in an empty entry, which the
# loader reads as the working folder, where a test may keep a library that
# must not be found.)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# Debug builds keep a little optimisation: the test suite renders in software
# and runs noticeably faster, and debugging stays comfortable. "lines" keeps
# only line tables (enough for backtraces and sanitizer reports) and compiles
# and links a good deal faster; the test script uses it.
set(DUOSCOPE_DEBUG_INFO "full" CACHE STRING "Debug information of Debug builds: full or lines")
set_property(CACHE DUOSCOPE_DEBUG_INFO PROPERTY STRINGS full lines)
if(DUOSCOPE_DEBUG_INFO STREQUAL "lines")
    set(CMAKE_CXX_FLAGS_DEBUG "-Og -g1" CACHE STRING "" FORCE)
elseif(DUOSCOPE_DEBUG_INFO STREQUAL "full")
    set(CMAKE_CXX_FLAGS_DEBUG "-Og -g" CACHE STRING "" FORCE)
else()
    message(FATAL_ERROR "DUOSCOPE_DEBUG_INFO must be full or lines, not ${DUOSCOPE_DEBUG_INFO}")
endif()
