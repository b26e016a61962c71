# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). CPack's DEB
# generator stamps every file and member of the package with the time in
# SOURCE_DATE_EPOCH; when the builder has not set it (distributions do), it is
# set here to the last commit's time, so that every build of one commit gives
# the same bytes, or, in a source tree without its git history, to the date
# of the changelog's latest entry.

function(quilmorant_last_commit_time out)
  set(${out} "" PARENT_SCOPE)
  find_program(GIT git)
  if(NOT GIT)
    return()
  endif()
  # Only the source tree's own history: not that of a checkout it was unpacked in.
  execute_process(COMMAND ${GIT} -C ${CPACK_QUILMORANT_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT top)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${CPACK_QUILMORANT_SOURCE_DIR}" source)
  if(NOT top STREQUAL source)
    return()
  endif()
  execute_process(COMMAND ${GIT} -C ${CPACK_QUILMORANT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND time MATCHES "^[0-9]+$")
    set(${out} ${time} PARENT_SCOPE)
  endif()
endfunction()

function(quilmorant_changelog_time out)
  set(changelog ${CPACK_QUILMORANT_SOURCE_DIR}/desktop/debian/changelog)
  # The latest entry's trailer: " -- NAME <ADDRESS>  DATE", the date after two blanks.
  file(STRINGS ${changelog} trailer REGEX "^ -- .*  [^ ]" LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" date "${trailer}")
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed OR NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No time for the package's files: no git history, and no date in ${changelog}: \"${trailer}\"")
  endif()
  set(${out} ${time} PARENT_SCOPE)
endfunction()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  quilmorant_last_commit_time(time)
  if(NOT time)
    quilmorant_changelog_time(time)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${time})
endif()
