# An installer built for another product (other.ini) carries none of the demo product's names
# outside the wizard's own texts. It builds that stub with the mingw-w64 compiler in a tree of its
# own, so it runs where the Windows tree is built (CW_WIN32_DIR), as the Wine tests do.
if(NOT CW_WIN32_DIR)
  return()
endif()
add_test(NAME build.identity
  COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/check_identity.py" "${CMAKE_SOURCE_DIR}"
    "${CMAKE_BINARY_DIR}/other-product")
set_tests_properties(build.identity PROPERTIES TIMEOUT 900)
