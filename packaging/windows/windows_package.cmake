# The zip for users: dualclock.scr and how to install it, made by
# cpack --config build-windows/CPackConfig.cmake (or the package target).
install(TARGETS dualclock RUNTIME DESTINATION .)
# CR LF, so that every Notepad shows the lines.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/INSTALL.txt
               ${PROJECT_BINARY_DIR}/generated/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/generated/INSTALL.txt DESTINATION .)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(dualclock_windows_arch x64)
else()
  set(dualclock_windows_arch x86)
endif()
set(CPACK_PACKAGE_NAME dualclock)
set(CPACK_PACKAGE_VENDOR "dualclock developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME dualclock-${PROJECT_VERSION}-windows-${dualclock_windows_arch})
# The files at the top of the zip, where "Extract all" puts them beside each other.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
