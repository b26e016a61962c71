# The install rules and the Debian package (CPack), included last from
# CMakeLists.txt: they name the program's target.

set(QUILMORANT_MAINTAINER "Quilmorant developers <quilmorant@localhost>" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\"; whoever builds the package for others sets it")
# The AppStream id, which software centres key the program to for good: in
# reverse DNS, io.github.quilmorant stands for a `quilmorant` account on
# GitHub, which the project has to hold.
set(QUILMORANT_APP_ID io.github.quilmorant.quilmorant)

include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

# The man page and the changelog, compressed as Debian's policy asks:
# maximum compression, no name or time stamp, so the bytes repeat.
configure_file(desktop/quilmorant.1 ${CMAKE_CURRENT_BINARY_DIR}/packaged/quilmorant.1 @ONLY)
configure_file(desktop/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/packaged/changelog @ONLY)
set(COMPRESSED_DOCS)
foreach(doc quilmorant.1 changelog)
  set(packaged ${CMAKE_CURRENT_BINARY_DIR}/packaged)
  add_custom_command(
    OUTPUT ${packaged}/${doc}.gz
    COMMAND ${GZIP} -9nkf ${packaged}/${doc}
    DEPENDS ${packaged}/${doc}
    VERBATIM)
  list(APPEND COMPRESSED_DOCS ${packaged}/${doc}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED_DOCS})

# The machine-readable copyright, its licence text taken from LICENSE.
file(STRINGS LICENSE LICENSE_LINES)
list(SUBLIST LICENSE_LINES 4 -1 LICENSE_LINES)
set(LICENSE_TEXT)
foreach(line IN LISTS LICENSE_LINES)
  if(line STREQUAL "")
    string(APPEND LICENSE_TEXT " .\n")
  else()
    string(APPEND LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
configure_file(desktop/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaged/copyright @ONLY)
configure_file(desktop/quilmorant.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/packaged/${QUILMORANT_APP_ID}.metainfo.xml @ONLY)

# What the install takes from the build, for a build that makes only that
# (tools/build-deb.sh, with CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
add_custom_target(package_contents)
add_dependencies(package_contents quilmorant compressed_docs)

install(TARGETS quilmorant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack's) also drops what dh_strip drops: the compiler's
# ident and the .note section.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                            \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quilmorant
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES desktop/quilmorant.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaged/${QUILMORANT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaged/quilmorant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaged/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaged/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size IN LISTS THEMED_ICON_SIZES)
  install(FILES ${ICON_DIR}/quilmorant-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quilmorant.png)
endforeach()
install(FILES ${ICON_DIR}/quilmorant.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilmorant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILMORANT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated drawings of a cam mechanism in three lift settings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quilmorant plays 54 line drawings of a cam mechanism in an endless loop,
in one small fixed window: a turning cam pushes a roller and, through a
lever whose angle sets the lift, a stem below it. There are three lift
settings of 18 phases each, one turn of the cam in 20-degree steps.

Keys run the animation forward or backward, stop it, step it one phase
at a time and change the lift. The pointer over the picture sets the
pace; a click switches to a mode in which every pointer move steps it
by hand. It needs a graphical desktop session.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The same bytes from every build of one commit: every file bears the same
# time (cmake/PackageTime.cmake), and the folders the install makes are
# 0755 whatever the builder's umask.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageTime.cmake)
set(CPACK_QUILMORANT_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
