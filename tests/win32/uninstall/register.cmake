# The uninstaller's question and last message: their buttons in each language, and what each
# way of answering means.
cw_wine_test(NAME win32.uninstall PROGRAM tests/win32/uninstall/cw_uninstall_tests.exe)
