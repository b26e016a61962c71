# The Windows program (a cross-build with cmake/mingw-w64-x86_64.cmake): a
# window program with its resources, and its zip and installer.

# A window program, with no console; nothing in it of the machine or the
# moment it was built: no link time stamp, no symbols, no build paths.
set_target_properties(quilmorant PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(quilmorant PRIVATE -s -Wl,--no-insert-timestamp)

# ---- Resources: the icon, the version, the manifest -----------------------
enable_language(RC)
set(windows_dir ${PROJECT_SOURCE_DIR}/desktop/windows)
set(icon_dir ${PROJECT_SOURCE_DIR}/desktop/icons)
set(WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/quilmorant.ico)
set(WINDOWS_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/quilmorant.manifest)
# The bitmaps drawn for the small sizes, the PNGs for the large.
set(icon_images)
foreach(size 16 24 32 48 64)
  list(APPEND icon_images ${icon_dir}/window-${size}.argb)
endforeach()
foreach(size 128 256)
  list(APPEND icon_images ${icon_dir}/quilmorant-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${WINDOWS_ICON}
  COMMAND make_ico ${WINDOWS_ICON} ${icon_images}
  DEPENDS make_ico ${icon_images}
  COMMENT "Writing the program's icon"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${WINDOWS_ICON})

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_NAME LIMIT_COUNT 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
configure_file(${windows_dir}/quilmorant.manifest.in ${WINDOWS_MANIFEST} @ONLY)
configure_file(${windows_dir}/quilmorant.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quilmorant.rc @ONLY)
target_sources(quilmorant PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quilmorant.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quilmorant.rc PROPERTIES
  OBJECT_DEPENDS "${WINDOWS_ICON};${WINDOWS_MANIFEST}")
add_dependencies(quilmorant windows_icon)

# ---- The zip and the installer ------------------------------------------------
# build/quilmorant-VERSION-windows-x86_64.zip (the program, the licence and a
# read-me, in a folder of their own) and build/quilmorant-VERSION-setup.exe,
# both the same bytes wherever and whenever they are built from the same
# commit: file times are the last commit's (or SOURCE_DATE_EPOCH's).
find_program(ZIP zip REQUIRED)
find_program(MAKENSIS makensis REQUIRED)
configure_file(${windows_dir}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt.in @ONLY)
set(WINDOWS_ZIP ${CMAKE_CURRENT_BINARY_DIR}/quilmorant-${PROJECT_VERSION}-windows-x86_64.zip)
set(WINDOWS_INSTALLER ${CMAKE_CURRENT_BINARY_DIR}/quilmorant-${PROJECT_VERSION}-setup.exe)
add_custom_command(
  OUTPUT ${WINDOWS_ZIP} ${WINDOWS_INSTALLER}
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE=${PROJECT_SOURCE_DIR} -DPROGRAM=$<TARGET_FILE:quilmorant>
          -DREADME=${CMAKE_CURRENT_BINARY_DIR}/README.txt.in -DICON=${WINDOWS_ICON}
          -DVERSION=${PROJECT_VERSION} -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/windows-package
          -DZIP=${ZIP} -DZIP_FILE=${WINDOWS_ZIP} -DMAKENSIS=${MAKENSIS} -DINSTALLER=${WINDOWS_INSTALLER}
          -P ${PROJECT_SOURCE_DIR}/cmake/pack_windows.cmake
  DEPENDS quilmorant ${WINDOWS_ICON} ${CMAKE_CURRENT_BINARY_DIR}/README.txt.in ${PROJECT_SOURCE_DIR}/LICENSE
          ${windows_dir}/installer.nsi ${PROJECT_SOURCE_DIR}/cmake/pack_windows.cmake
          ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake
  COMMENT "Packing the zip and the installer"
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${WINDOWS_ZIP} ${WINDOWS_INSTALLER})
