# The personality's conformance tests that state Windows' behaviour, built for Windows against
# mingw-w64's own headers and run under Wine: what they state, Windows (here Wine) must do too.
# The tests of the personality's own workings (paths, prefix, code pages, POSIX errors, several
# processes forked on one hive) and those needing its fixture modules stay on Linux.
#
# Left out under Wine, each with the reason found when it disagreed:
set(CONFORMANCE_LEAVE_OUT
  # Wine departs from what Windows documents:
  #   CoInitializeEx/OleInitialize take a reserved pointer that "must be NULL" and unknown flags;
  ComInit.BadArgumentsAreRefusedAndNotCounted
  #   OleInitialize in an apartment COM opened gives S_OK, where Windows documents S_FALSE;
  ComInit.OleInitialisationIsCountedOnTopOfCom
  #   GetTempFileName writes its hexadecimal digits in lower case;
  FilesTest.TempFileNamesAreUniqueAndCreatedOnlyForNumberZero
  #   SetFileAttributes keeps the archive bit it was not given, and a read-only file opens for
  #   writing (Wine keeps attributes in the Unix mode bits);
  FilesTest.ReadOnlyFilesRefuseWritingAndDeleting
  FilesTest.AttributesReportFoldersFilesAndTheArchiveBit
  FilesTest.OverwritingTakesTheNewAttributesAndDeleteOnCloseRemoves
  FilesTest.MoveWithReplaceTakesThePlaceOfAFileInOneStep
  FilesTest.CopyAndMoveKeepContentsAndRefuseExistingTargets
  FilesTest.ShareModesDecideWhetherAFileOpensTwice
  #   a key path with an empty part is made, and a name over 255 characters refused otherwise.
  Registry.KeyPathsAreCheckedAsWindowsDoes
  # The test states more than Windows promises:
  #   null and bad pointers where Windows documents none (Wine faults, as Windows may);
  ComGuid.NullPointers
  ComGuid.StringFromGuid2NeedsRoomForTheTerminator
  Registry.NullArgumentsAreRefused
  Rot.BadArgumentsAreRefused
  FindTest.SearchFailuresGiveTheWindowsErrors
  FilesTest.HandlesOnlyDoWhatTheyWereOpenedFor
  #   a closed handle's value fails again: Windows reuses handle values;
  FilesTest.BadHandlesAreReportedNotFollowed
  FindTest.EntriesCarryAttributesSizesAndTimes
  Registry.UnknownAndClosedHandlesAreInvalid
  #   exact reference counts of the running object table, and its objects handed to another
  #   apartment directly (Windows hands out a proxy that waits for the registering apartment);
  Rot.StrongRegistrationHoldsAReferenceUntilRevoked
  Rot.WeakRegistrationHoldsNoReference
  Rot.TheTableIsTheProcesssAndNeedsCom
  #   what a failed parse leaves in the GUID it was to fill;
  ComGuidText.MalformedTextsAreRefused
  #   that joining a thread leaves the caller's last error (the C++ run-time's join sets it);
  LastError.IsKeptPerThread
  #   that a named event is refused: the personality has none, Windows has them.
  EventTest.Refusals
  # The environment: these need the fresh hives, and drive-less paths, of the personality's
  # prefix; a Wine prefix has Windows' own keys, files and drive C:.
  Registry.NamesAreCaseInsensitiveAndKeepTheirFirstSpelling
  Registry.HandlesGrantOnlyTheAccessTheyWereOpenedFor
  Registry.DeletingKeysAndTrees
  Registry.EnumerationOrderAndBufferSizes
  Registry.ClassesRootMergesUserOverMachine
  FilesTest.OpeningFailuresGiveTheWindowsErrors
  #   names the fixture writes through the C++ library in another code page than Windows' own.
  FindTest.PatternsFollowTheWindowsWildcardRules
)
set(CONFORMANCE_TESTS
  kernel32/tests/files_test.cpp
  kernel32/tests/events_test.cpp
  advapi32/tests/registry_test.cpp
  ole32/tests/com_guid_test.cpp
  ole32/tests/com_init_test.cpp
  ole32/tests/com_memory_test.cpp
  ole32/tests/com_rot_test.cpp
  oleaut32/tests/bstr_test.cpp
  oleaut32/tests/variant_test.cpp)
vorn_gtest(win32_conformance_tests SOURCES ${CONFORMANCE_TESTS} LIBS win32 LOCK wine_registry
           LEAVE_OUT ${CONFORMANCE_LEAVE_OUT})
target_include_directories(win32_conformance_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/ole32/tests)

# Windows, messages and dialogs from templates (in the fixture module, its resources compiled by
# windres), and the clipboard, under the virtual display, taken in turn.
set(WINDOW_CONFORMANCE_LEAVE_OUT
  # Our personality departs from Windows: Windows sends WM_GETMINMAXINFO before WM_NCCREATE to
  # a window that can be sized, and also offers CF_OEMTEXT and CF_LOCALE for CF_TEXT
  # (documented under synthesized clipboard formats). Not mended yet.
  WindowTest.CreationSendsNcCreateThenCreateWithTheParameters
  ClipboardTest.TheClipboardOwnsTheDataItIsGiven
  # The test states more than Windows promises: the last-error values of failures Windows
  # documents no error for (a bad format name, a window that is not a child, a bad handle).
  ClipboardTest.RegisteredFormatsIgnoreLetterCase
  WindowTest.ChildrenKeepCreationOrder
  WindowTest.BadHandlesFailWithInvalidWindowHandle
  WindowTest.CreationErrors
  # Not looked into yet: the messages of a refused creation, closing a clipboard not opened,
  # and CF_UNICODETEXT offered for CF_TEXT before the clipboard is closed.
  WindowTest.RefusedCreationGivesNullAndNoWindow
  ClipboardTest.CallsThatNeedAnOpenClipboardFail
  ClipboardTest.TextIsOfferedInBothTextFormats
  # The environment: the work area is the screen less the desktop's task bar, which the
  # personality gives 40 pixels and Wine's bare virtual display does not have; frame widths,
  # tracking sizes and dialog base units follow the theme and the system font, default places
  # the desktop (the tests state the personality's own figures).
  WindowTest.CentringOverTheOwnerAndOnTheScreen
  ConformanceTest.TrackingSizesBoundSizing
  ConformanceTest.SizeAndMoveReportTheClientArea
  ConformanceTest.DialogUnitsToPixels
  ConformanceTest.DefaultPlacement
  # Not looked into yet: a class without a procedure (Wine registers it), CS_GLOBALCLASS on the
  # system classes, WM_PARENTNOTIFY to every ancestor, WM_WINDOWPOSCHANGED for a SetWindowPos
  # that changes nothing (and Wine's 36 s in that test), Alt+F4's WM_SYSCOMMAND, the last tab
  # stop from GetNextDlgTabItem(dialog, NULL, TRUE), Enter in a multi-line edit of a dialog.
  ConformanceTest.ClassRegistration
  ConformanceTest.SystemClassesNeedNoRegistration
  ConformanceTest.ParentsHearOfTheirChildren
  ConformanceTest.SetWindowPosFlags
  ConformanceTest.DefaultAnswers
  ConformanceTest.TabGoesThroughTheTabStopsInOrder
  ConformanceTest.TypingIntoAnEdit
)
add_subdirectory(user32/tests/dialogfixture)
vorn_gtest(win32_window_conformance_tests GUI LOCK wine_clipboard
           SOURCES user32/tests/windows_test.cpp user32/tests/clipboard_test.cpp user32/tests/conformance_test.cpp
           LIBS win32 LEAVE_OUT ${WINDOW_CONFORMANCE_LEAVE_OUT})
target_include_directories(win32_window_conformance_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/user32/tests/dialogfixture)
target_compile_definitions(win32_window_conformance_tests PRIVATE DIALOGFIXTURE_DIR="${CMAKE_BINARY_DIR}/tests/dialogfixture")
add_dependencies(win32_window_conformance_tests dialogfixture)
