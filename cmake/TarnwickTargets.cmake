# Flags shared by every target of ours (program and tests).
function(tarnwick_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor
                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wpedantic
                           -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion
                           -Wformat=2 -Wimplicit-fallthrough)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Program code is built without exceptions and without RTTI; tests may use both.
function(tarnwick_program_code target)
    tarnwick_warnings(${target})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Wine settings of a test: the build's private prefix (32-bit, named so: with wine64 installed a
# new prefix is 64-bit by default), quiet, no Mono or Gecko installers. The
# display comes from the caller (scripts/test starts Xvfb). A test that runs longer than TIMEOUT
# seconds (default 120) is ended and fails: a Wine process it started may hold its output open.
set(TARNWICK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
function(tarnwick_wine_test test)
    cmake_parse_arguments(PARSE_ARGV 1 wine_test "" "TIMEOUT" "")
    if(NOT wine_test_TIMEOUT)
        set(wine_test_TIMEOUT 120)
    endif()
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "WINEPREFIX=${TARNWICK_WINEPREFIX};WINEARCH=win32;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
        RESOURCE_LOCK display
        TIMEOUT ${wine_test_TIMEOUT})
endfunction()
