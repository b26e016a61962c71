# Packs the Windows program: a zip and an NSIS installer of the same files,
# the same bytes from the same commit wherever they are built. Run by the
# windows_package target (cmake/WindowsProgram.cmake) with -P and
# SOURCE, PROGRAM, README, ICON, VERSION, STAGE, ZIP, ZIP_FILE, MAKENSIS and
# INSTALLER defined.

# The files' time: SOURCE_DATE_EPOCH when the builder sets it, else the last
# commit's, else the date of the changelog's latest entry, as for the Debian
# package (cmake/PackageTime.cmake).
set(CPACK_QUILMORANT_SOURCE_DIR ${SOURCE})
include(${SOURCE}/cmake/PackageTime.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})

# The folder the zip holds, its text files with Windows' line ends; and the
# time taken, for a build that is to repeat this one.
set(folder quilmorant-${VERSION})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/${folder})
file(WRITE ${STAGE}/SOURCE_DATE_EPOCH "${epoch}\n")
file(COPY_FILE ${PROGRAM} ${STAGE}/${folder}/quilmorant.exe)
function(copy_with_crlf from to)
  file(READ ${from} content)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${to} "${content}")
endfunction()
copy_with_crlf(${SOURCE}/LICENSE ${STAGE}/${folder}/LICENSE.txt)
copy_with_crlf(${README} ${STAGE}/${folder}/README.txt)
set(files)
foreach(file quilmorant.exe LICENSE.txt README.txt)
  list(APPEND files ${folder}/${file})
endforeach()
set(entries ${folder}/ ${files})
# Modes and times as the zip records them, whatever the builder's umask and
# clock.
execute_process(COMMAND chmod 0755 ${folder} WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND chmod 0644 ${files} WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND touch --date=@${epoch} ${entries} WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)

# The zip: its entries in a fixed order, no extra attributes (owners, Unix
# times), its times in UTC.
file(REMOVE ${ZIP_FILE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -q -9 ${ZIP_FILE} ${entries}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)

# The installer.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${MAKENSIS} -V2 -NOCD -INPUTCHARSET UTF8
                        -DVERSION=${VERSION} -DSTAGE=${STAGE}/${folder} -DICON=${ICON} -DOUTFILE=${INSTALLER}
                        ${SOURCE}/desktop/windows/installer.nsi
                COMMAND_ERROR_IS_FATAL ANY)
