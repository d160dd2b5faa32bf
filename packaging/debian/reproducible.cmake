# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE). Without a
# SOURCE_DATE_EPOCH of the caller's, the time of the changelog's newest entry stands for
# every time stamp in the package, as Debian's own tools take it, so that one tree gives
# the same .deb each time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_DUALCLOCK_CHANGELOG}" signatures REGEX "^ -- ")
  list(GET signatures 0 newest)
  string(REGEX REPLACE "^ -- .*>  " "" stamp "${newest}")
  execute_process(COMMAND date -u -d "${stamp}" +%s
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "dualclock: no time in the changelog's line \"${newest}\"")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
