# Exceptions through the stub's own unwind-table walk: found entries, destructors on the way,
# rethrows, allocation failures and throws on several threads at once.
cw_wine_test(NAME win32.stub.unwind PROGRAM tests/win32/stub/cw_stub_unwind_tests.exe)
