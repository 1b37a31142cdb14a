# The uninstaller's question and last message: their buttons in each language, and what each
# way of answering means.
cw_wine_test(NAME win32.uninstall PROGRAM tests/win32/uninstall/cw_uninstall_tests.exe)
# Under a Cyrillic code page the French accents must still be right (the boxes are found by
# their captions).
cw_wine_test(NAME win32.uninstall.russian PROGRAM tests/win32/uninstall/cw_uninstall_tests.exe
  ENV CW_LOCALE=ru_RU.UTF-8)
