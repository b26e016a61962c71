# The Windows program's tests, in its cross-build: the program under Wine on
# a private Xvfb with openbox (e2e/wine_test.py), its installer, and the
# same bytes from a build in another folder.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
find_program(OPENBOX openbox)
set(WINE_LOADER /usr/lib/wine/wine64)  # Debian's wine64; its `wine` only adds a hint about 32-bit Wine
if(NOT XVFB OR NOT XDOTOOL OR NOT OPENBOX OR NOT EXISTS ${WINE_LOADER})
  message(WARNING "The Windows program's tests need xvfb, xdotool, openbox and wine64 (tools/debian-packages.sh)")
  return()
endif()

# Reads from inside Wine what X cannot see of the window.
add_executable(win32_probe e2e/win32_probe.cpp)
target_compile_definitions(win32_probe PRIVATE _WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN)

# One Wine prefix for all cases, made by the first; they take turns with it.
set(WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
function(add_wine_test name case timeout)
  add_test(NAME ${name}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_test.py
            --program $<TARGET_FILE:quilmorant> --probe $<TARGET_FILE:win32_probe> --prefix ${WINE_PREFIX}
            --records ${PROJECT_SOURCE_DIR}/frames/data --icons ${PROJECT_SOURCE_DIR}/desktop/icons
            --installer ${WINDOWS_INSTALLER} --case ${case})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "e2e;wine" RESOURCE_LOCK wine_prefix)
endfunction()
add_wine_test(wine_prefix prefix 600)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
set(WINE_CASES
  window start_up_pace step_keys run_keys lift_bounce pointer_pace pointer_enters mouse_drive pointer_outside_area
  double_click esc_ends close_ends session_end_ends dpi_192 dpi_changed scale_option command_line failure_named
  failure_without_stderr counter_file installer)
foreach(case IN LISTS WINE_CASES)
  add_wine_test(wine_${case} ${case} 180)
  set_tests_properties(wine_${case} PROPERTIES FIXTURES_REQUIRED wine_prefix)
endforeach()

# The .exe, the zip and the installer built again from a copy of the source
# in another folder: the same bytes.
add_test(NAME windows_reproducible
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_reproducible_test.py
          --source ${PROJECT_SOURCE_DIR} --toolchain ${CMAKE_TOOLCHAIN_FILE} --build-type ${CMAKE_BUILD_TYPE}
          --built $<TARGET_FILE:quilmorant> ${WINDOWS_ZIP} ${WINDOWS_INSTALLER})
set_tests_properties(windows_reproducible PROPERTIES TIMEOUT 900 LABELS package)
