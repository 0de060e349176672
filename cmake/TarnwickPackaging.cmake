# The packages a user downloads (cmake --build --preset win32 --target package): an installer
# made by NSIS from packaging/NSIS.template.in, and a zip of the bare program with a read-me.
install(TARGETS TarnwickScreensaver RUNTIME DESTINATION .)

# The shipped programs carry no debug sections (static libraries bring theirs along) nor
# symbols: NAME.debug beside each keeps both, which a debugger finds through the program's debug
# link, for crash analysis. No package holds the debug files.
function(tarnwick_separate_debug target)
    set(program $<TARGET_FILE:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${program}.debug ${program}
        VERBATIM)
endfunction()
tarnwick_separate_debug(TarnwickScreensaver)

# The installer's Uninstall.exe (packaging/UninstallLauncher.cpp), which runs the uninstaller and
# ends with its exit code. Not installed: only the installer holds it, not the zip.
add_executable(UninstallLauncher WIN32 ${PROJECT_SOURCE_DIR}/packaging/UninstallLauncher.cpp
               ${PROJECT_SOURCE_DIR}/packaging/UninstallLauncher.rc)
tarnwick_program_code(UninstallLauncher)
target_link_options(UninstallLauncher PRIVATE -static)
add_dependencies(UninstallLauncher tarnwick_assets)
target_include_directories(UninstallLauncher PRIVATE ${PROJECT_BINARY_DIR}/resources/generated
                           ${PROJECT_SOURCE_DIR}/packaging)
set_source_files_properties(${PROJECT_SOURCE_DIR}/packaging/UninstallLauncher.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/UninstallLauncher.manifest;${PROJECT_BINARY_DIR}/resources/generated/TarnwickScreensaver.ico")
set_target_properties(UninstallLauncher PROPERTIES OUTPUT_NAME Uninstall
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
tarnwick_separate_debug(UninstallLauncher)

# Notepad on older Windows shows a file without carriage returns as one line.
configure_file(${PROJECT_SOURCE_DIR}/packaging/ReadMe.txt.in ${PROJECT_BINARY_DIR}/packaging/ReadMe.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/ReadMe.txt DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${TARNWICK_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TARNWICK_PRODUCT}: water over a picture of the screen")
# packaging/CPackOptions.cmake adds "-setup" for the installer.
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(TARNWICK_INSTALLER ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}-setup.exe)
set(TARNWICK_ZIP ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${TARNWICK_PRODUCT})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${TARNWICK_PRODUCT})
# The zip holds the files themselves: extracting it already makes a folder of its name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackOptions.cmake)

set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_NSIS_PACKAGE_NAME ${TARNWICK_PRODUCT})
set(CPACK_NSIS_DISPLAY_NAME ${TARNWICK_PRODUCT})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_TARNWICK_PROGRAM TarnwickScreensaver.scr)
set(CPACK_TARNWICK_UNINSTALL_LAUNCHER ${PROJECT_BINARY_DIR}/packaging/Uninstall.exe)
set(CPACK_TARNWICK_ICON ${PROJECT_BINARY_DIR}/resources/generated/TarnwickScreensaver.ico)
set(CPACK_TARNWICK_COPYRIGHT ${TARNWICK_COPYRIGHT})
set(CPACK_TARNWICK_FOUR_PART_VERSION ${PROJECT_VERSION}.0)

include(CPack)
