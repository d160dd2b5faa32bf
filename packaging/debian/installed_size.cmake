# Run by cpack after it built the .deb (CPACK_POST_BUILD_SCRIPTS). CPack's Installed-Size
# counts every folder as 4 KiB and the program twice, once through xscreensaver's link to
# it; dpkg-gencontrol's count is the one Debian means: each file's size rounded up to KiB,
# 1 for anything else. The package is rebuilt with that figure by dpkg-deb, which keeps
# the time stamps to SOURCE_DATE_EPOCH as CPack does.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(root "${deb}.root")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${root}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dualclock: dpkg-deb cannot unpack ${deb}")
  endif()

  set(kib 1)  # the top folder
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  foreach(entry IN LISTS entries)
    file(RELATIVE_PATH inside "${root}" "${entry}")
    if(inside MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${root}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
                       "${control}")
  file(WRITE "${root}/DEBIAN/control" "${control}")
  execute_process(
    COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${root}" "${deb}"
    OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${root}")
  if(failed)
    message(FATAL_ERROR "dualclock: dpkg-deb cannot rebuild ${deb}")
  endif()
endforeach()
