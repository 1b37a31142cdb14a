# The form-layer windows at the standard density, and again at 144 and 192 dpi (everything 1.5
# and 2 times).
cw_wine_test(NAME win32.vcl PROGRAM tests/win32/vcl/cw_vcl_tests.exe)
cw_wine_test(NAME win32.vcl.dpi144 PROGRAM tests/win32/vcl/cw_vcl_tests.exe ENV CW_DPI=144)
cw_wine_test(NAME win32.vcl.dpi192 PROGRAM tests/win32/vcl/cw_vcl_tests.exe ENV CW_DPI=192)
