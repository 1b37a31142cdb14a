# The Windows packer against the Linux one: the demo product packed on Windows paths into the very
# bytes the Linux packer made (the end-to-end installers), list and verify, refusals.
cw_wine_test(NAME win32.pack PROGRAM tests/win32/pack/cw_pack_win32_tests.exe
  ARGS --gtest_filter=-*BigSource*
  ENV CW_E2E_DIR=${CMAKE_BINARY_DIR}/e2e
      CW_PACK_EXE=${CW_WIN32_DIR}/tools/pack/cargowrighter-pack.exe)
set_tests_properties(win32.pack PROPERTIES
  FIXTURES_REQUIRED "wine_display;wine_template;e2e_installers")

# A source above 1 GB: the Linux packer's size and CRC-32 of it first, then the Windows packer's.
set(cw_pack_big "${CMAKE_BINARY_DIR}/pack-big")
add_test(NAME win32.pack.big_reference
  COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/make_big_reference.py"
    "${CMAKE_SOURCE_DIR}/build/bin/cargowrighter-pack" "${CMAKE_SOURCE_DIR}/build/bin/extractor.exe"
    "${cw_pack_big}")
set_tests_properties(win32.pack.big_reference PROPERTIES FIXTURES_SETUP pack_big_reference)
cw_wine_test(NAME win32.pack.big PROGRAM tests/win32/pack/cw_pack_win32_tests.exe
  ARGS --gtest_filter=*BigSource*
  ENV CW_PACK_BIG_DIR=${cw_pack_big} CW_E2E_DIR=${CMAKE_BINARY_DIR}/e2e
      CW_PACK_EXE=${CW_WIN32_DIR}/tools/pack/cargowrighter-pack.exe)
set_tests_properties(win32.pack.big PROPERTIES
  FIXTURES_REQUIRED "wine_display;wine_template;pack_big_reference")
