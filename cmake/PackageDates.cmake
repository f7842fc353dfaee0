# Read by cpack before it packs: SOURCE_DATE_EPOCH, the date cpack gives every file in the package, is
# the commit's unless the caller set it (as Debian's build tools do). Outside a git checkout, the
# newest changelog entry's date stands in.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
execute_process(COMMAND git -C "${CPACK_BINDOREL_SOURCE_DIR}" log -1 --format=%ct
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT epoch MATCHES "^[0-9]+$")
  file(STRINGS "${CPACK_BINDOREL_CHANGELOG}" signature REGEX "^ -- .*  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" entry_date "${signature}")
  execute_process(COMMAND date -u -d "${entry_date}" +%s
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date for the package's files: neither git nor ${CPACK_BINDOREL_CHANGELOG} gives one")
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
