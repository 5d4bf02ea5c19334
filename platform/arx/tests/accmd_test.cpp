// The command stack and the "Command: " prompt that runs its commands.
#include <stdexcept>
#include <vector>

#include "arxtest.h"

namespace {

std::vector<std::string> g_ran;
void RunA() { g_ran.push_back("A"); }
void RunB() { g_ran.push_back("B"); }
void RunC() { g_ran.push_back("C"); }
void Throws() { throw std::runtime_error("out of paper"); }

class CommandStack : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    g_ran.clear();
  }
  std::vector<std::string> Commands() {
    std::vector<std::string> names;
    AcEdCommandIterator* it = Stack()->iterator();
    for (; !it->done(); it->next())
      names.push_back(Utf8(it->commandGroup()) + ":" + Utf8(it->command()->globalName()));
    delete it;
    return names;
  }
  std::vector<std::string> Groups() {
    std::vector<std::string> names;
    AcEdCommandGroupIterator* it = Stack()->groupIterator();
    for (; !it->done(); it->next()) names.push_back(Utf8(it->name()));
    delete it;
    return names;
  }
};

TEST_F(CommandStack, KeepsGroupsAndCommandsInRegistrationOrder) {
  AcEdCommandStack* s = Stack();
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(s, acedRegCmds);
  AcEdCommand* returned = nullptr;
  EXPECT_EQ(Acad::eOk, s->addCommand(ACRX_T("G2"), ACRX_T("ZED"), ACRX_T("ZED"), 0, &RunA, NULL,
                                     -1, NULL, &returned));
  ASSERT_NE(nullptr, returned);
  EXPECT_EQ("G2", Utf8(returned->commandGroup()));
  EXPECT_EQ(Acad::eOk, s->addCommand(ACRX_T("G1"), ACRX_T("ALPHA"), ACRX_T("ALPHA"), 0, &RunB));
  EXPECT_EQ(Acad::eOk, s->addCommand(ACRX_T("G2"), ACRX_T("BETA"), ACRX_T("BETA"), 0, &RunC));
  EXPECT_EQ((std::vector<std::string>{"G2:ZED", "G2:BETA", "G1:ALPHA"}), Commands());
  EXPECT_EQ((std::vector<std::string>{"G2", "G1"}), Groups());
}

TEST_F(CommandStack, RefusesDuplicatesAndMalformedCommands) {
  AcEdCommandStack* s = Stack();
  ASSERT_EQ(Acad::eOk, s->addCommand(ACRX_T("G"), ACRX_T("Draw"), ACRX_T("Zeichne"), 0, &RunA));
  EXPECT_EQ(Acad::eDuplicateKey, s->addCommand(ACRX_T("G"), ACRX_T("DRAW"), ACRX_T("X"), 0, &RunB));
  EXPECT_EQ(Acad::eDuplicateKey, s->addCommand(ACRX_T("g"), ACRX_T("draw"), ACRX_T("X"), 0, &RunB));
  // Another group may use the name; the newer group is searched first.
  EXPECT_EQ(Acad::eOk, s->addCommand(ACRX_T("H"), ACRX_T("DRAW"), ACRX_T("DRAW"), 0, &RunB));
  EXPECT_EQ(&RunB, s->lookupGlobalCmd(ACRX_T("draw"))->functionAddr());
  EXPECT_EQ(Acad::eOk, s->popGroupToTop(ACRX_T("G")));
  EXPECT_EQ(&RunA, s->lookupGlobalCmd(ACRX_T("draw"))->functionAddr());

  EXPECT_EQ(Acad::eInvalidInput, s->addCommand(NULL, ACRX_T("X"), ACRX_T("X"), 0, &RunA));
  EXPECT_EQ(Acad::eInvalidInput, s->addCommand(ACRX_T("G"), NULL, ACRX_T("X"), 0, &RunA));
  EXPECT_EQ(Acad::eInvalidInput, s->addCommand(ACRX_T("G"), ACRX_T(""), ACRX_T("X"), 0, &RunA));
  EXPECT_EQ(Acad::eInvalidInput, s->addCommand(ACRX_T("G"), ACRX_T("TWO WORDS"), ACRX_T("X"), 0, &RunA));
  EXPECT_EQ(Acad::eInvalidInput, s->addCommand(ACRX_T("G"), ACRX_T("NOFN"), ACRX_T("NOFN"), 0, NULL));
}

TEST_F(CommandStack, LooksUpGlobalAndLocalNamesInAnyCase) {
  AcEdCommandStack* s = Stack();
  ASSERT_EQ(Acad::eOk, s->addCommand(ACRX_T("G"), ACRX_T("Draw"), ACRX_T("Zeichne"), 0, &RunA));
  EXPECT_NE(nullptr, s->lookupGlobalCmd(ACRX_T("DRAW")));
  EXPECT_EQ(nullptr, s->lookupGlobalCmd(ACRX_T("zeichne")));
  EXPECT_NE(nullptr, s->lookupLocalCmd(ACRX_T("ZEICHNE")));
  EXPECT_EQ(nullptr, s->lookupLocalCmd(ACRX_T("draw")));
  EXPECT_EQ(nullptr, s->lookupGlobalCmd(NULL));
  EXPECT_EQ("Zeichne", Utf8(s->lookupCmd(ACRX_T("draw"), true)->localName()));
}

TEST_F(CommandStack, RemovesCommandsAndWholeGroups) {
  AcEdCommandStack* s = Stack();
  s->addCommand(ACRX_T("G"), ACRX_T("ONE"), ACRX_T("ONE"), 0, &RunA);
  s->addCommand(ACRX_T("G"), ACRX_T("TWO"), ACRX_T("TWO"), 0, &RunB);
  s->addCommand(ACRX_T("H"), ACRX_T("THREE"), ACRX_T("THREE"), 0, &RunC);
  EXPECT_EQ(Acad::eOk, s->removeCmd(ACRX_T("g"), ACRX_T("one")));
  EXPECT_EQ(Acad::eKeyNotFound, s->removeCmd(ACRX_T("G"), ACRX_T("ONE")));
  EXPECT_EQ(Acad::eKeyNotFound, s->removeCmd(ACRX_T("NOGROUP"), ACRX_T("TWO")));
  EXPECT_EQ(Acad::eOk, s->removeGroup(ACRX_T("G")));
  EXPECT_EQ(Acad::eKeyNotFound, s->removeGroup(ACRX_T("G")));
  EXPECT_EQ(nullptr, s->lookupGlobalCmd(ACRX_T("TWO")));
  EXPECT_EQ((std::vector<std::string>{"H:THREE"}), Commands());
  EXPECT_EQ(Acad::eInvalidInput, s->removeGroup(NULL));
}

TEST_F(CommandStack, IteratorSkipsCommandsRemovedMeanwhile) {
  AcEdCommandStack* s = Stack();
  s->addCommand(ACRX_T("G"), ACRX_T("ONE"), ACRX_T("ONE"), 0, &RunA);
  s->addCommand(ACRX_T("G"), ACRX_T("TWO"), ACRX_T("TWO"), 0, &RunB);
  AcEdCommandIterator* it = s->iterator();
  s->removeCmd(ACRX_T("G"), ACRX_T("ONE"));
  EXPECT_EQ(nullptr, it->command());
  it->next();
  ASSERT_NE(nullptr, it->command());
  EXPECT_EQ("TWO", Utf8(it->command()->globalName()));
  delete it;
}

TEST_F(CommandStack, PromptRunsCommandsByEitherNameWithPrefixes) {
  AcEdCommandStack* s = Stack();
  s->addCommand(ACRX_T("G"), ACRX_T("DRAW"), ACRX_T("ZEICHNE"), 0, &RunA);
  Script({"draw", "Zeichne", "_draw", "._DrAw", "_zeichne", "", "QUIT", "draw"});
  EXPECT_EQ(arxp::LoopEnd::kQuit, arxp::RunCommandLoop());
  EXPECT_EQ((std::vector<std::string>{"A", "A", "A", "A"}), g_ran);
  // "_" asks for the global name, so the local one is unknown; the empty line just prompts.
  EXPECT_EQ(
      "Command: draw\nCommand: Zeichne\nCommand: _draw\nCommand: ._DrAw\nCommand: _zeichne\n"
      "Unknown command \"_ZEICHNE\".\nCommand: \nCommand: QUIT\n",
      transcript);
}

TEST_F(CommandStack, UnknownCommandIsNamedInUpperCase) {
  EXPECT_FALSE(arxp::RunCommand("noSuchThing"));
  EXPECT_EQ("Unknown command \"NOSUCHTHING\".\n", terminal);
}

TEST_F(CommandStack, ExceptionFromACommandIsReportedAndTheLoopGoesOn) {
  Stack()->addCommand(ACRX_T("G"), ACRX_T("BOOM"), ACRX_T("BOOM"), 0, &Throws);
  Stack()->addCommand(ACRX_T("G"), ACRX_T("NEXT"), ACRX_T("NEXT"), 0, &RunA);
  Script({"BOOM", "NEXT"});
  EXPECT_EQ(arxp::LoopEnd::kEndOfInput, arxp::RunCommandLoop());
  EXPECT_NE(std::string::npos, terminal.find("Command BOOM failed: out of paper.\n")) << terminal;
  EXPECT_EQ((std::vector<std::string>{"A"}), g_ran);
}

}  // namespace
