# The Windows packer against the Linux one: the demo product packed on Windows paths into the very
# bytes the Linux packer made (the end-to-end installers), list and verify, refusals.
cw_wine_test(NAME win32.pack PROGRAM tests/win32/pack/cw_pack_win32_tests.exe
  ENV CW_E2E_DIR=${CMAKE_BINARY_DIR}/e2e
      CW_PACK_EXE=${CW_WIN32_DIR}/tools/pack/cargowrighter-pack.exe)
set_tests_properties(win32.pack PROPERTIES
  FIXTURES_REQUIRED "wine_display;wine_template;e2e_installers")
