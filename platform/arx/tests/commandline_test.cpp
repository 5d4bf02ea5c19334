// The command line: the order of the input sources, echoes, and the get functions.
#include <vector>

#include "arxtest.h"
#include "win32personality.h"
#include "winuser.h"

namespace {

class CommandLine : public RuntimeTest {};

TEST_F(CommandLine, QueuedTextComesBeforeTheScriptAndTheScriptBeforeTheTerminal) {
  arxp::SetTerminal(arxp::ReaderOfLines({"from terminal"}), false);
  Script({"from script"});
  acDocManager->sendStringToExecute(curDoc(), ACRX_T("queued one\nqueued two"));
  std::vector<std::string> read;
  ACHAR buffer[64];
  while (acedGetString(1, ACRX_T("? "), buffer, 64) == RTNORM) read.push_back(Utf8(buffer));
  EXPECT_EQ((std::vector<std::string>{"queued one", "queued two", "from script", "from terminal"}),
            read);
  // The terminal already shows what the person typed; the transcript gets every answer.
  EXPECT_EQ("? queued one\n? queued two\n? from script\n? ? \n", terminal);
  EXPECT_EQ("? queued one\n? queued two\n? from script\n? from terminal\n? \n", transcript);
}

// Message boxes and dialogs ask the console host whether a script or a person answers: a
// person waits for clicks, a script is read as action lines.
TEST_F(CommandLine, TheConsoleHostTellsAScriptFromAPerson) {
  const win32p::ConsoleHost& host = win32p::GetConsoleHost();
  ASSERT_NE(nullptr, host.scripted);
  arxp::SetTerminal(arxp::ReaderOfLines({"typed"}), false);
  Script({"scripted"});
  acDocManager->sendStringToExecute(curDoc(), ACRX_T("queued"));
  ACHAR buffer[64];
  const std::vector<bool> expected = {true, true, false};  // before the queued, script, typed answer
  for (bool scripted : expected) {
    EXPECT_EQ(scripted, host.scripted(host.context));
    EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("? "), buffer, 64));
  }
  // Piped input is no person either.
  arxp::SetTerminal(arxp::ReaderOfLines({"piped"}), true);
  EXPECT_TRUE(host.scripted(host.context));
}

TEST_F(CommandLine, QueuedTextWithoutEchoStaysOffTheTerminal) {
  acDocManager->sendStringToExecute(curDoc(), ACRX_T("secret\n"), true, false, false);
  ACHAR buffer[64];
  EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("Word: "), buffer, 64));
  EXPECT_EQ("secret", Utf8(buffer));
  EXPECT_EQ("", terminal);
  EXPECT_EQ("Word: secret\n", transcript);
  EXPECT_EQ(Acad::eInvalidInput, acDocManager->sendStringToExecute(curDoc(), NULL));
  EXPECT_EQ(Acad::eInvalidInput, acDocManager->sendStringToExecute(NULL, ACRX_T("x")));
}

TEST_F(CommandLine, SpaceEndsAnAnswerUnlessOnlyTheLineEndMay) {
  Script({"two words", "two words"});
  ACHAR buffer[64];
  EXPECT_EQ(RTNORM, acedGetString(0, ACRX_T("A: "), buffer, 64));
  EXPECT_EQ("two", Utf8(buffer));
  EXPECT_EQ(RTNORM, acedGetString(0, ACRX_T("B: "), buffer, 64));
  EXPECT_EQ("words", Utf8(buffer)) << "the rest of the line is the next answer";
  EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("C: "), buffer, 64));
  EXPECT_EQ("two words", Utf8(buffer));
  EXPECT_EQ(RTCAN, acedGetString(1, ACRX_T("D: "), buffer, 64));
  EXPECT_EQ("", Utf8(buffer));
}

TEST_F(CommandLine, EscapeCancelsEveryPromptAndTheInputGoesOn) {
  Script({"*Cancel*", "*cancel*", "\x1B", "after"});
  ACHAR buffer[64];
  int number = 0;
  double real = 0;
  EXPECT_EQ(RTCAN, acedGetString(1, ACRX_T("S: "), buffer, 64));
  EXPECT_EQ(RTCAN, acedGetInt(ACRX_T("N: "), &number));
  EXPECT_EQ(RTCAN, acedGetReal(ACRX_T("R: "), &real));
  EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("S: "), buffer, 64));
  EXPECT_EQ("after", Utf8(buffer));
}

// Printed text, prompts and echoed answers reach the terminal and the transcript with their
// control characters shown as text; only line breaks and tabs act.
TEST_F(CommandLine, ControlCharactersArePrintedAsText) {
  const struct {
    const char16_t* printed;
    const char* shown;
  } cases[] = {
      {u"\x1B[2Jcleared\n", "\\x1b[2Jcleared\n"},
      {u"bell\a back\b del\x7F nul\x01\n", "bell\\x07 back\\x08 del\\x7f nul\\x01\n"},
      {u"over\rCommand: ARX\n", "over\\x0dCommand: ARX\n"},
      {u"line\r\nnext\tcolumn\n", "line\r\nnext\tcolumn\n"},
      {u"c1 \u009B2J \u0085 kept \u00A0\u00E9\n", "c1 \\u009b2J \\u0085 kept \u00A0\u00E9\n"},
  };
  for (const auto& c : cases) {
    terminal.clear();
    transcript.clear();
    acutPrintf(ACRX_T("%ls"), c.printed);
    EXPECT_EQ(c.shown, terminal);
    EXPECT_EQ(c.shown, transcript);
  }
  terminal.clear();
  transcript.clear();
  Script({"a\x1B[1Ab"});
  ACHAR buffer[64];
  EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("Esc\x1B: "), buffer, 64));
  EXPECT_EQ("a\x1B[1Ab", Utf8(buffer)) << "the answer itself is unchanged";
  EXPECT_EQ("Esc\\x1b: a\\x1b[1Ab\n", transcript);
}

TEST_F(CommandLine, GetStringRefusesMissingBuffersAndReportsTruncation) {
  Script({"abcdef", std::string(200, 'x')});
  ACHAR small[4];
  EXPECT_EQ(RTERROR, acedGetString(1, ACRX_T("P: "), NULL, 10));
  EXPECT_EQ(RTERROR, acedGetString(1, ACRX_T("P: "), small, 0));
  EXPECT_EQ(RTINPUTTRUNCATED, acedGetString(1, ACRX_T("P: "), small, 4));
  EXPECT_EQ("abc", Utf8(small));
  ACHAR legacy[132];
  EXPECT_EQ(RTINPUTTRUNCATED, acedGetString(1, ACRX_T("P: "), legacy));
  EXPECT_EQ(131u, std::u16string(legacy).size());
}

TEST_F(CommandLine, KeywordsMatchByAbbreviationInAnyCase) {
  struct Case {
    const char* answer;
    int rc;
    const char* keyword;
  };
  const Case cases[] = {
      {"?", RTNORM, "?"},         {"l", RTNORM, "Load"},     {"LOA", RTNORM, "Load"},
      {"unload", RTNORM, "Unload"}, {"x", RTNORM, "eXit"},   {"EXIT", RTNORM, "eXit"},
      {"", RTNONE, ""},
  };
  for (const Case& c : cases) {
    Script({c.answer});
    acedInitGet(0, ACRX_T("? Load Unload eXit"));
    ACHAR keyword[32];
    EXPECT_EQ(c.rc, acedGetKword(ACRX_T("Option: "), keyword, 32)) << c.answer;
    EXPECT_EQ(c.keyword, Utf8(keyword)) << c.answer;
  }
}

TEST_F(CommandLine, InvalidKeywordAsksAgain) {
  Script({"Lx", "z", "U"});
  acedInitGet(0, ACRX_T("Load Unload"));
  ACHAR keyword[32];
  EXPECT_EQ(RTNORM, acedGetKword(ACRX_T("Option: "), keyword, 32));
  EXPECT_EQ("Unload", Utf8(keyword));
  EXPECT_EQ("Option: Lx\nInvalid option keyword.\nOption: z\nInvalid option keyword.\nOption: U\n",
            transcript);
}

TEST_F(CommandLine, GetIntChecksItsValueAndTheInitGetRules) {
  Script({"abc", "70000", "0", "-3", "12"});
  acedInitGet(RSG_NOZERO, NULL);
  int value = 0;
  EXPECT_EQ(RTNORM, acedGetInt(ACRX_T("N: "), &value));
  EXPECT_EQ(-3, value);
  EXPECT_NE(std::string::npos, terminal.find("Requires an integer value.\n"));
  EXPECT_NE(std::string::npos, terminal.find("Requires an integer between -32768 and 32767.\n"));
  EXPECT_NE(std::string::npos, terminal.find("Value must be nonzero.\n"));
  // The rules applied to that call only.
  EXPECT_EQ(RTNORM, acedGetInt(ACRX_T("N: "), &value));
  EXPECT_EQ(12, value);
  EXPECT_EQ(RTCAN, acedGetInt(ACRX_T("N: "), &value));
}

TEST_F(CommandLine, GetRealGivesKeywordsAndEmptyAnswers) {
  Script({"2.5e1", "", "Auto"});
  ads_real value = 0;
  EXPECT_EQ(RTNORM, acedGetReal(ACRX_T("R: "), &value));
  EXPECT_DOUBLE_EQ(25.0, value);
  EXPECT_EQ(RTNONE, acedGetReal(ACRX_T("R: "), &value));
  acedInitGet(0, ACRX_T("Auto"));
  EXPECT_EQ(RTKWORD, acedGetReal(ACRX_T("R: "), &value));
  ACHAR keyword[16];
  EXPECT_EQ(RTNORM, acedGetInput(keyword, 16));
  EXPECT_EQ("Auto", Utf8(keyword));
}

TEST_F(CommandLine, MessageBoxReadsItsAnswerFromTheSameInput) {
  Script({"no"});
  EXPECT_EQ(IDNO, MessageBoxA(adsw_acadMainWnd(), "Save the changes?", "Question", MB_YESNO));
  EXPECT_NE(std::string::npos, transcript.find("Save the changes?")) << transcript;
  EXPECT_NE(std::string::npos, transcript.find("no\n")) << transcript;
  // At the end of the input the box takes its Escape answer.
  EXPECT_EQ(IDCANCEL, MessageBoxA(adsw_acadMainWnd(), "Go on?", "Question", MB_OKCANCEL));
}

TEST_F(CommandLine, MainWindowIsATopLevelWindowOnTheScreen) {
  HWND main = adsw_acadMainWnd();
  ASSERT_NE(nullptr, main);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(nullptr, GetParent(main));
  RECT r;
  ASSERT_TRUE(GetWindowRect(main, &r));
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, 1920);
  EXPECT_LE(r.bottom, 1080);
  EXPECT_GT(r.right - r.left, 0);
  EXPECT_GT(r.bottom - r.top, 0);
}

TEST(RuntimeLifetime, StoppedRuntimeHasNoRegistryAndStartsAgain) {
  EXPECT_EQ(nullptr, acrxSysRegistry());
  EXPECT_EQ(nullptr, acDocManagerPtr());
  ASSERT_TRUE(arxp::Start("Plan.dwg"));
  std::string error;
  EXPECT_FALSE(arxp::Start("Other.dwg", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ("Plan.dwg", win32p::WideToUtf8(curDoc()->fileName()));
  EXPECT_NE(nullptr, acrxSysRegistry()->at(ACRX_SERVICE_DICTIONARY));
  EXPECT_NE(nullptr, acrxDynamicLinker);
  arxp::Stop();
  EXPECT_FALSE(IsWindow(adsw_acadMainWnd()));
  ASSERT_TRUE(arxp::Start());
  EXPECT_EQ("Drawing1.dwg", win32p::WideToUtf8(curDoc()->fileName()));
  arxp::Stop();
}

}  // namespace
