# Warnings are on for every target of ours (program and tests) in every build. They are errors
# only where the project asks for it: the presets, and so scripts/test and CI, turn
# TARNWICK_WARNINGS_AS_ERRORS on for the compilers and build types they use. A plain configure
# leaves it off, so that another compiler version or optimisation level, whose flow analysis
# (-Wnull-dereference, -Warray-bounds, -Wstringop-overflow, -Wmaybe-uninitialized) sees other
# paths, warns without stopping the build.
option(TARNWICK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
function(tarnwick_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wpedantic
                           -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion
                           -Wformat=2 -Wimplicit-fallthrough)
    if(TARNWICK_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Program code is built without exceptions and without RTTI; tests may use both.
function(tarnwick_program_code target)
    tarnwick_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A folder's code: the static library NAME, linked with the libraries of the folders it may use
# (USES; docs/building.md draws the graph); the folder adds its sources. With it comes
# NAME_layers, built with everything: a program of the whole library and only what it may use,
# so that a call into a folder it may not use is an undefined reference there, even where the
# saver's own link would find the function.
function(tarnwick_folder_library name)
    cmake_parse_arguments(PARSE_ARGV 1 folder "" "" "USES")
    add_library(${name} STATIC)
    tarnwick_program_code(${name})
    target_link_libraries(${name} PUBLIC ${folder_USES})
    add_executable(${name}_layers ${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cpp)
    tarnwick_warnings(${name}_layers)
    target_link_libraries(${name}_layers PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# A Windows test runs in a sandbox of its own (tests/e2e/wine_sandbox.py): a private Xvfb, a copy
# of the run's prefix (TARNWICK_WINEPREFIX, made once per build by the test wine_prefix, which
# CTest runs first whenever a Windows test is chosen), a desktop keeper and a temporary folder; so
# Windows tests run side by side. The unit test programs get the sandbox as their emulator, and
# the e2e tests from harness.main(). A test that runs longer than TIMEOUT seconds (default 300)
# is ended and fails; the sandbox ends it a little earlier, with everything it started.
# RESOURCE_LOCK names what a test must have to itself, if anything (the whole machine, say);
# ARCH win64 gives it a 64-bit prefix (a copy of the run's 64-bit one, made beside the 32-bit).
# More environment: set_property(TEST name APPEND PROPERTY ENVIRONMENT ...), never a plain
# ENVIRONMENT, which would drop the sandbox's.
set(TARNWICK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH
    "Wine prefix that each Windows test's sandbox copies")
set(TARNWICK_WINE_SANDBOX ${PROJECT_SOURCE_DIR}/tests/e2e/wine_sandbox.py)
function(tarnwick_wine_test test)
    cmake_parse_arguments(PARSE_ARGV 1 wine_test "" "TIMEOUT;RESOURCE_LOCK;ARCH" "")
    if(NOT wine_test_TIMEOUT)
        set(wine_test_TIMEOUT 300)
    endif()
    if(NOT wine_test_ARCH)
        set(wine_test_ARCH win32)
    endif()
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "TARNWICK_WINE_TEST=${test};TARNWICK_WINE_TEMPLATE=${TARNWICK_WINEPREFIX};TARNWICK_WINE_SANDBOXES=${CMAKE_BINARY_DIR}/sandboxes;TARNWICK_DESKTOP_KEEPER=$<TARGET_FILE:DesktopKeeper>;TARNWICK_WINE_TIMEOUT=${wine_test_TIMEOUT};WINEARCH=${wine_test_ARCH};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
        FIXTURES_REQUIRED wine_prefix
        TIMEOUT ${wine_test_TIMEOUT})
    if(wine_test_RESOURCE_LOCK)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${wine_test_RESOURCE_LOCK})
    endif()
endfunction()
