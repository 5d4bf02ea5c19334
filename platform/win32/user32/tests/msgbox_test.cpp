// Message boxes on the console back end: answers, Escape answers, the printed box, errors.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "scripted_console.h"
#include "win32personality.h"
#include "windows.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32p::ConsoleHost host{&ScriptedConsole::Write, &ScriptedConsole::ReadLine, &console_, nullptr};
    win32p::SetConsoleHost(&host);
  }
  void TearDown() override { win32p::SetConsoleHost(nullptr); }

  int Ask(UINT type, std::vector<std::string> answers, const char* text = "Text",
          const char* caption = "Title") {
    console_.input.assign(answers.begin(), answers.end());
    return MessageBoxA(nullptr, text, caption, type);
  }

  ScriptedConsole console_;
};

struct AnswerCase {
  const char* name;
  UINT type;
  std::vector<std::string> answers;  // an exhausted list is the end of the input
  int expected;
};

class MessageBoxAnswerTest : public MessageBoxTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswerTest, GivesTheButtonAnswered) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(Ask(c.type, c.answers), c.expected);
  EXPECT_TRUE(console_.input.empty()) << "every scripted line is consumed";
}

const AnswerCase kAnswerCases[] = {
    {"Ok_Name", MB_OK, {"OK"}, IDOK},
    {"Ok_Letter", MB_OK, {"o"}, IDOK},
    {"Ok_EndOfInput", MB_OK, {}, IDOK},
    {"OkCancel_Cancel", MB_OKCANCEL, {"cancel"}, IDCANCEL},
    {"OkCancel_LetterC", MB_OKCANCEL, {"C"}, IDCANCEL},
    {"OkCancel_Ok", MB_OKCANCEL, {"oK"}, IDOK},
    {"OkCancel_EndOfInput", MB_OKCANCEL, {}, IDCANCEL},
    {"AbortRetryIgnore_Abort", MB_ABORTRETRYIGNORE, {"ABORT"}, IDABORT},
    {"AbortRetryIgnore_R", MB_ABORTRETRYIGNORE, {"r"}, IDRETRY},
    {"AbortRetryIgnore_I", MB_ABORTRETRYIGNORE, {"I"}, IDIGNORE},
    {"AbortRetryIgnore_EndOfInput", MB_ABORTRETRYIGNORE, {}, IDIGNORE},
    {"YesNoCancel_Yes", MB_YESNOCANCEL, {"YES"}, IDYES},
    {"YesNoCancel_N", MB_YESNOCANCEL, {"n"}, IDNO},
    {"YesNoCancel_C", MB_YESNOCANCEL, {"c"}, IDCANCEL},
    {"YesNoCancel_EndOfInput", MB_YESNOCANCEL, {}, IDCANCEL},
    {"YesNo_Y", MB_YESNO, {"y"}, IDYES},
    {"YesNo_No", MB_YESNO, {"No"}, IDNO},
    {"YesNo_EndOfInput", MB_YESNO, {}, IDNO},
    {"RetryCancel_Retry", MB_RETRYCANCEL, {"retry"}, IDRETRY},
    {"RetryCancel_C", MB_RETRYCANCEL, {"c"}, IDCANCEL},
    {"RetryCancel_EndOfInput", MB_RETRYCANCEL, {}, IDCANCEL},
    {"CancelTryContinue_TryAgain", MB_CANCELTRYCONTINUE, {"Try Again"}, IDTRYAGAIN},
    {"CancelTryContinue_TryAgainNoSpace", MB_CANCELTRYCONTINUE, {"tryagain"}, IDTRYAGAIN},
    {"CancelTryContinue_T", MB_CANCELTRYCONTINUE, {"t"}, IDTRYAGAIN},
    {"CancelTryContinue_CIsContinue", MB_CANCELTRYCONTINUE, {"c"}, IDCONTINUE},
    {"CancelTryContinue_Cancel", MB_CANCELTRYCONTINUE, {"CANCEL"}, IDCANCEL},
    {"CancelTryContinue_EndOfInput", MB_CANCELTRYCONTINUE, {}, IDCANCEL},
    {"WrongThenRight", MB_YESNO, {"maybe", "yes"}, IDYES},
    {"WrongLetterThenRight", MB_OKCANCEL, {"y", "x", "ok"}, IDOK},
    {"WrongThenEndOfInput", MB_YESNOCANCEL, {"perhaps"}, IDCANCEL},
    {"SpacesAround", MB_YESNO, {"  no \t"}, IDNO},
    {"IconAndModalFlagsIgnored", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST, {"n"},
     IDNO},
    {"EmptyLinePressesDefault1", MB_OKCANCEL, {""}, IDOK},
    {"EmptyLinePressesDefault2", MB_YESNOCANCEL | MB_DEFBUTTON2, {""}, IDNO},
    {"EmptyLinePressesDefault3", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {""}, IDIGNORE},
    {"DefaultBeyondButtonsIsFirst", MB_YESNO | MB_DEFBUTTON4, {""}, IDYES},
    {"DefaultDoesNotChangeEscape", MB_OKCANCEL | MB_DEFBUTTON1, {}, IDCANCEL},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MessageBoxTest, PrintsTitleTextAndPrompt) {
  EXPECT_EQ(Ask(MB_OKCANCEL | MB_ICONWARNING, {"ok"}, "Line one\r\nLine two", "Vessel sizing"),
            IDOK);
  EXPECT_EQ(console_.output, "\n** Vessel sizing **\nWarning: Line one\n  Line two\n[OK/Cancel]: ");
}

// A box's text may come from outside: it can neither steer the terminal nor print a line that
// passes for one of the command line.
TEST_F(MessageBoxTest, TextFromOutsideStaysInsideTheBox) {
  const struct {
    const char* text;
    const char* caption;
    const char* printed;
  } cases[] = {
      {"Out of stock\nCommand: ARX Load evil", "Title",
       "\n** Title **\nError: Out of stock\n  Command: ARX Load evil\n[OK]: "},
      {"\x1b[2Jgone\a", "T\x1b]0;x\x07", "\n** T\\x1b]0;x\\x07 **\nError: \\x1b[2Jgone\\x07\n[OK]: "},
      {"over\rwrite\ttab", "Title", "\n** Title **\nError: overwrite\ttab\n[OK]: "},
      {"c1 \x81 \x9b", "Title", "\n** Title **\nError: c1 \\u0081 \xE2\x80\xBA\n[OK]: "},
  };
  for (const auto& c : cases) {
    console_.output.clear();
    console_.input = {"ok"};
    EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(console_.output, c.printed);
  }
  console_.output.clear();
  console_.input = {"\x1b[1A", "ok"};
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
  EXPECT_NE(console_.output.find("\"\\x1b[1A\" is not a button of this box"), std::string::npos) << console_.output;
}

TEST_F(MessageBoxTest, IconsPrintAWordBeforeTheText) {
  const struct {
    UINT icon;
    const char* line;
  } cases[] = {
      {MB_ICONERROR, "Error: Text"},
      {MB_ICONWARNING, "Warning: Text"},
      {MB_ICONINFORMATION, "Information: Text"},
      {MB_ICONQUESTION, "Question: Text"},
      {0, "Text"},
  };
  for (const auto& c : cases) {
    console_.output.clear();
    Ask(MB_OK | c.icon, {"ok"});
    EXPECT_EQ(console_.output, std::string("\n** Title **\n") + c.line + "\n[OK]: ");
  }
}

TEST_F(MessageBoxTest, PromptNamesTheButtonsInOrder) {
  const struct {
    UINT type;
    const char* prompt;
  } cases[] = {
      {MB_OK, "[OK]: "},
      {MB_OKCANCEL, "[OK/Cancel]: "},
      {MB_ABORTRETRYIGNORE, "[Abort/Retry/Ignore]: "},
      {MB_YESNOCANCEL, "[Yes/No/Cancel]: "},
      {MB_YESNO, "[Yes/No]: "},
      {MB_RETRYCANCEL, "[Retry/Cancel]: "},
      {MB_CANCELTRYCONTINUE, "[Cancel/Try Again/Continue]: "},
  };
  for (const auto& c : cases) {
    console_.output.clear();
    Ask(c.type, {});
    EXPECT_NE(console_.output.find(c.prompt), std::string::npos) << console_.output;
  }
}

TEST_F(MessageBoxTest, WrongAnswerSaysWhyAndAsksAgain) {
  EXPECT_EQ(Ask(MB_YESNOCANCEL, {"maybe", "n"}), IDNO);
  EXPECT_NE(console_.output.find("[Yes/No/Cancel]: \"maybe\" is not a button of this box; answer "
                                 "Yes, No or Cancel.\n[Yes/No/Cancel]: "),
            std::string::npos)
      << console_.output;
}

TEST_F(MessageBoxTest, EndOfInputPrintsTheEscapeAnswer) {
  EXPECT_EQ(Ask(MB_YESNO, {}), IDNO);
  EXPECT_EQ(console_.output, "\n** Title **\nText\n[Yes/No]: No\n");
  EXPECT_EQ(console_.reads, 1);
}

TEST_F(MessageBoxTest, MissingCaptionReadsErrorAndMissingTextPrintsNothing) {
  console_.input = {"ok"};
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  EXPECT_EQ(console_.output, "\n** Error **\n[OK]: ");
}

TEST_F(MessageBoxTest, AnsiAndWideTextsArePrintedInUtf8) {
  console_.input = {"ok"};
  MessageBoxA(nullptr, "Gr\xF6\xDF" "e", "Caf\xE9", MB_OK);  // Windows-1252
  EXPECT_EQ(console_.output, "\n** Caf\xC3\xA9 **\nGr\xC3\xB6\xC3\x9F" "e\n[OK]: ");

  console_.output.clear();
  console_.input = {"y"};
  EXPECT_EQ(MessageBoxW(nullptr, u"\u20AC 12", u"Pr\u00E9vu", MB_YESNO), IDYES);
  EXPECT_EQ(console_.output, "\n** Pr\xC3\xA9vu **\n\xE2\x82\xAC 12\n[Yes/No]: ");

  console_.output.clear();
  console_.input = {"c"};
  EXPECT_EQ(MessageBoxExA(nullptr, "x", "y", MB_OKCANCEL, 0), IDCANCEL);
  console_.input = {"o"};
  EXPECT_EQ(MessageBoxExW(nullptr, u"x", u"y", MB_OKCANCEL, 0), IDOK);
}

TEST_F(MessageBoxTest, InvalidOwnerFailsWithoutAsking) {
  console_.input = {"ok"};
  SetLastError(0);
  EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(uintptr_t{0xBAD0}), "t", "c", MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(uintptr_t{0xBAD0}), u"t", u"c", MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(console_.output, "");
  EXPECT_EQ(console_.reads, 0);
}

TEST_F(MessageBoxTest, AnyValidWindowMayOwnTheBox) {
  console_.input = {"ok"};
  EXPECT_EQ(MessageBoxA(GetDesktopWindow(), "t", "c", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, UnknownBoxTypeFails) {
  SetLastError(0);
  EXPECT_EQ(Ask(7, {"ok"}), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  EXPECT_EQ(console_.output, "");
}

TEST_F(MessageBoxTest, UnknownBackEndIsRefusedAndTheConsoleStays) {
  EXPECT_FALSE(win32p::SetUiBackend("no-such-back-end"));
  EXPECT_FALSE(win32p::SetUiBackend(nullptr));
  EXPECT_TRUE(win32p::SetUiBackend("CONSOLE"));
  EXPECT_EQ(Ask(MB_YESNO, {"y"}), IDYES);
}

}  // namespace
