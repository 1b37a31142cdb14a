# Exceptions through the stub's own unwind-table walk and exception memory: found entries,
# destructors on the way, rethrows, allocation failures, throws on several threads at once, and
# the runtime's header where the stub leaves room for it.
cw_wine_test(NAME win32.stub.runtime PROGRAM tests/win32/stub/cw_stub_runtime_tests.exe)
