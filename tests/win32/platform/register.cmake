# The platform tests, under an English locale, and again in French for the regional settings.
cw_wine_test(NAME win32.platform
  PROGRAM tests/win32/platform/cw_platform_tests.exe
  ENV CW_LOCALE=en_US.UTF-8 CW_EXPECT_DECIMAL=.)
cw_wine_test(NAME win32.platform.french
  PROGRAM tests/win32/platform/cw_platform_tests.exe
  ARGS --gtest_filter=Win32System.*:Win32Clock.*:SystemErrorText.*:FreeSpaceLabel.*
  ENV CW_LOCALE=fr_FR.UTF-8 CW_EXPECT_DECIMAL=,)
cw_wine_test(NAME win32.platform.russian
  PROGRAM tests/win32/platform/cw_platform_tests.exe
  ARGS --gtest_filter=SystemErrorText.*
  ENV CW_LOCALE=ru_RU.UTF-8)
# Names outside the ANSI code page: a user named Иван (Wine names the user's folder after $USER).
cw_wine_test(NAME win32.platform.foreign_user
  PROGRAM tests/win32/platform/cw_platform_tests.exe
  ARGS --gtest_filter=WideNames.*
  ENV CW_USER=Иван CW_FOREIGN_USER=1 CW_LOCALE=en_US.UTF-8)
