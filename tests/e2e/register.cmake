# End-to-end scenarios, one ctest entry each, so every scenario gets a fresh Wine prefix.
# Included by tests/wine_tests.cmake in the native tree. The installers are packed first, on
# the native side, from the finished programs in CW_E2E_BIN (the stub, the packer, the demo).
set(CW_E2E_BIN "${CMAKE_SOURCE_DIR}/build/bin" CACHE PATH
  "Finished programs the end-to-end installers are packed from")
set(CW_E2E_DIR "${CMAKE_BINARY_DIR}/e2e")
set(cw_e2e_manifest "${CW_E2E_BIN}/demo/manifest.txt")

find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME e2e.installers
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/make_installers.py"
    --pack "${CW_E2E_BIN}/cargowrighter-pack" --stub "${CW_E2E_BIN}/extractor.exe"
    --manifest "${cw_e2e_manifest}" --out "${CW_E2E_DIR}")
set_tests_properties(e2e.installers PROPERTIES FIXTURES_SETUP e2e_installers)

# ctest name -> GoogleTest case, and the environment the scenario runs under.
set(cw_e2e_scenarios
  "driver|Driver*:DriverPng*|"
  "startup.bare_stub|Startup.BareStubShowsSignatureErrorAndEnds|"
  "startup.empty_payload|Startup.ValidTrailerWithoutEntriesShowsLanguagePage|"
  "startup.damaged|Startup.DamagedInstallerIsToldBeforeTheWizard|"
  "startup.grown_signed|Startup.SignedInstallerGrownAfterSigningIsToldDamaged|"
  "startup.second_copy|Startup.SecondCopyShowsTheFirstAndEnds|"
  "startup.name_held|Startup.NameHeldWithoutAnInstallerWindowIsTold|"
  "wizard.english|Wizard.WalkInEnglish|"
  "wizard.french|Wizard.WalkInFrench|"
  "wizard.language_change|Wizard.ChangingLanguageSwitchesEverything|"
  "wizard.close|Wizard.ClosingTheWindowEndsAtOnce|"
  "wizard.folder_refused|Wizard.FolderBoxRefusesWhatCannotBeInstalledInto|"
  "layout.96dpi|Layout.ControlsStandWhereTheWindowDescriptionPutsThem|"
  "layout.144dpi|Layout.ControlsStandWhereTheWindowDescriptionPutsThem|CW_DPI=144"
  "layout.192dpi|Layout.ControlsStandWhereTheWindowDescriptionPutsThem|CW_DPI=192"
  "layout.completion|Layout.CompletionDialog|"
  "locale.cyrillic|Locale.FrenchAccentsUnderAnotherCodePage|CW_LOCALE=ru_RU.UTF-8"
  "install.english|Install.DemoProductInEnglish|"
  "install.french|Install.DemoProductInFrench|"
  "install.no_desktop|Install.WithoutDesktopShortcut|"
  "install.other_folder|Install.IntoAnotherFolder|"
  "install.companion_running|Install.EndsARunningCompanionAndStartsItAgainFromTheSystemFolder|"
  "install.corrupt_entry|Install.CorruptedEntryIsToldAndTheRestInstalled|"
  "install.cut_short|Install.InstallerCutShortIsToldAndFinishes|"
  "install.segmented|Install.SegmentedEntryInstallsAndOneWithADamagedTableIsTold|"
  "install.signed|Install.SignedDemoProduct|"
  "install.climbing_path|Install.StoredPathClimbingOutIsRefusedWithTheRestOfThePayload|"
  "install.left_over|Install.EntriesLeftOverAreToldAsDamage|"
  "install.held_settings|Install.HeldSettingsFileStopsWithoutLeavingTheSystemHalfDone|"
  "uninstall.english|Install.RemovedThroughTheListOfProgramsInEnglish|"
  "uninstall.french|Install.RemovedThroughTheListOfProgramsInFrenchFromAnotherFolder|"
  "uninstall.typed_folder|Install.FolderTypedWithAnAliasAndATrailingBackslashIsRemovedWhole|"
  "life.tree_default|Install.FolderTreeIntoTheDefaultFolderThenRemoved|"
  "life.tree_other|Install.FolderTreeIntoAnotherFolderThenRemoved|"
  "life.killed_extracting|Install.KilledWhileExtractingThenInstalledAgainAndRemovedWhole|"
  "life.helper_ended|Install.HelperEndedMidwayItsEntriesAreWrittenAllTheSame|"
  "install.helper_switch|Install.StartedAsAHelperByAnythingElseEndsDoingNothing|"
  "life.reinstall_restart|Install.ReinstalledBeforeARestartStaysWholeAfterIt|"
  "life.read_only_restart|Install.ReadOnlyFileInUseGoesAtTheRestart|"
  "life.tampered_record|Install.TamperedRecordRemovesNothingOutsideTheProduct|"
  "life.other_drive_record|Install.RecordLinesUnderAnotherDriveForTheSameDiskAreRefused|"
  "uninstall.foreign_user|Install.ForAUserNamedOutsideTheCodePageAndRemovedAgain|CW_USER=Иван"
  "install.foreign_folder|Install.StartedFromAFolderNamedOutsideTheCodePage|")

foreach(s ${cw_e2e_scenarios})
  string(REPLACE "|" ";" parts "${s}")
  list(GET parts 0 name)
  list(GET parts 1 filter)
  list(GET parts 2 env)
  cw_wine_test(NAME e2e.${name} PROGRAM tests/e2e/cw_e2e_tests.exe ARGS --gtest_filter=${filter}
    ENV CW_E2E_DIR=${CW_E2E_DIR} CW_DEMO_MANIFEST=${cw_e2e_manifest} CW_OWN_DISPLAY=1 ${env})
  # Each scenario has a virtual screen of its own: screenshots copy the screen, and no window
  # of another test may lie over the installer's.
  if(NOT name STREQUAL "driver")
    set_tests_properties(e2e.${name} PROPERTIES
      FIXTURES_REQUIRED "wine_display;wine_template;e2e_installers")
  endif()
endforeach()

# Signed installers and the packer: list and verify accept them, build refuses a signed stub;
# and the signature still verifies after the signed installer has installed.
add_test(NAME e2e.signed.packer
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/check_signed.py"
    --pack "${CW_E2E_BIN}/cargowrighter-pack" --dir "${CW_E2E_DIR}" --manifest "${cw_e2e_manifest}")
set_tests_properties(e2e.signed.packer PROPERTIES FIXTURES_REQUIRED e2e_installers)
add_test(NAME e2e.signed.still_verifies
  COMMAND osslsigncode verify -CAfile "${CW_E2E_DIR}/signing/cert.pem" -in "${CW_E2E_DIR}/signed.exe")
set_tests_properties(e2e.signed.still_verifies PROPERTIES FIXTURES_REQUIRED e2e_installers
  DEPENDS e2e.install.signed)

# An entry above 1 GB whose stream is stored: made in the build folder for the one scenario that
# installs it, removed again after it.
add_test(NAME e2e.huge.make
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/make_huge.py"
    --pack "${CW_E2E_BIN}/cargowrighter-pack" --stub "${CW_E2E_BIN}/extractor.exe" --out "${CW_E2E_DIR}")
set_tests_properties(e2e.huge.make PROPERTIES FIXTURES_SETUP e2e_huge FIXTURES_REQUIRED e2e_installers)
cw_wine_test(NAME e2e.install.huge_stored PROGRAM tests/e2e/cw_e2e_tests.exe
  ARGS --gtest_filter=Install.EntryAboveAGigabyteInstallsWithinTheMemoryBound
  ENV CW_E2E_DIR=${CW_E2E_DIR} CW_DEMO_MANIFEST=${cw_e2e_manifest} CW_OWN_DISPLAY=1)
set_tests_properties(e2e.install.huge_stored PROPERTIES
  FIXTURES_REQUIRED "wine_display;wine_template;e2e_installers;e2e_huge")
add_test(NAME e2e.huge.clean
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/make_huge.py" --clean --out "${CW_E2E_DIR}")
set_tests_properties(e2e.huge.clean PROPERTIES FIXTURES_CLEANUP e2e_huge)
