# Tests that run Windows programs of the mingw-w64 tree (CW_WIN32_DIR) under Wine, on one virtual
# X display shared by the whole run. Each program runs in a fresh copy of a template prefix.
if(NOT CW_WIN32_DIR)
  return()
endif()
set(CW_WINE_STATE "${CMAKE_BINARY_DIR}/wine")
set(CW_SCRIPTS "${CMAKE_SOURCE_DIR}/scripts")

add_test(NAME wine.display.start COMMAND "${CW_SCRIPTS}/xvfb.sh" start "${CW_WINE_STATE}")
add_test(NAME wine.display.stop COMMAND "${CW_SCRIPTS}/xvfb.sh" stop "${CW_WINE_STATE}")
set_tests_properties(wine.display.start PROPERTIES FIXTURES_SETUP wine_display)
set_tests_properties(wine.display.stop PROPERTIES FIXTURES_CLEANUP wine_display)
add_test(NAME wine.template COMMAND "${CW_SCRIPTS}/wine-run.sh" "${CW_WINE_STATE}" cmd /c exit 0)
set_tests_properties(wine.template PROPERTIES FIXTURES_SETUP wine_template
  FIXTURES_REQUIRED wine_display TIMEOUT 600)

# cw_wine_test(NAME <ctest name> PROGRAM <path in the mingw tree> [ARGS ...] [ENV VAR=VALUE ...])
function(cw_wine_test)
  cmake_parse_arguments(T "" "NAME;PROGRAM" "ARGS;ENV" ${ARGN})
  add_test(NAME ${T_NAME}
    COMMAND "${CW_SCRIPTS}/wine-run.sh" "${CW_WINE_STATE}" "${CW_WIN32_DIR}/${T_PROGRAM}" ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "wine_display;wine_template"
    TIMEOUT 300
    ENVIRONMENT "CW_SOURCE_DIR=${CMAKE_SOURCE_DIR};CW_BIN_DIR=${CMAKE_SOURCE_DIR}/build/bin;CW_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts;${T_ENV}")
endfunction()

# Each part registers its own programs.
foreach(part e2e win32/pack win32/platform win32/stub win32/uninstall win32/vcl)
  include("${CMAKE_CURRENT_LIST_DIR}/${part}/register.cmake")
endforeach()

# The demo product the mingw tree built: manuals, pictures, manifest and total size.
add_test(NAME demo.check COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/demo/check_demo.py"
  "${CMAKE_SOURCE_DIR}/build/bin/demo" "${CMAKE_SOURCE_DIR}")
