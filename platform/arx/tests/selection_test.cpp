// Selection sets: picking by handle and by point on the command line, cancelling, and the table
// of sets that refuses names it does not hold.
#include <array>

#include "arxtest.h"
#include "dbtest.h"

namespace {

// Model space of 100 x 100 units (so a pixel of the virtual view is 100/1080 units and the pick
// box of 3 pixels reaches 0.278 units), with an erased line, an entity of paper space, an arc of a
// quarter turn and a circle standing in a vertical plane.
std::string Drawing() {
  std::string e;
  auto add = [&e](const std::string& groups) { e += groups; };
  add("0\nLINE\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\nPIPES\n100\nAcDbLine\n"
      "10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n");
  add("0\nCIRCLE\n5\n2B\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n50\n20\n50\n30\n0\n40\n10\n");
  add("0\nPOINT\n5\n2C\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbPoint\n10\n100\n20\n100\n30\n0\n");
  // A half circle below the chord from (0,100) to (20,100), then down to (20,80).
  add("0\nLWPOLYLINE\n5\n2D\n330\n1F\n100\nAcDbEntity\n8\nPIPES\n100\nAcDbPolyline\n90\n3\n70\n0\n"
      "10\n0\n20\n100\n42\n1.0\n10\n20\n20\n100\n10\n20\n20\n80\n");
  add("0\nTEXT\n5\n2E\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n80\n20\n20\n30\n0\n40\n2.5\n1\nT\n");
  add("0\nLINE\n5\n2F\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n"
      "10\n99.8\n20\n90\n30\n0\n11\n99.8\n21\n100\n31\n0\n");
  add("0\nLINE\n5\n30\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbLine\n"
      "10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n");
  add("0\nARC\n5\n31\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n3\n"
      "100\nAcDbArc\n50\n0\n51\n90\n");
  add("0\nLINE\n5\n32\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n"
      "10\n0\n20\n50\n30\n0\n11\n10\n21\n50\n31\n0\n");
  // A circle of radius 5 standing in the plane x = 70 round (70, 50, 0): from above, a line.
  add("0\nCIRCLE\n5\n3A\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n50\n20\n0\n30\n70\n40\n5\n"
      "210\n1\n220\n0\n230\n0\n");
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n"
         "0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
         "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nContinuous\n"
         "0\nLAYER\n5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nPIPES\n70\n0\n62\n5\n6\nContinuous\n"
         "0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n" + e + "0\nENDSEC\n0\nEOF\n";
}

class Selection : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(tmp_.Write("plan.dxf", Drawing()), &error)) << error;
    AcDbObject* line = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenAcDbObject(line, Id("32"), AcDb::kForWrite));
    ASSERT_EQ(Acad::eOk, line->erase());
    line->close();
  }

  static AcDbObjectId Id(const char* handle) {
    AcDbObjectId id;
    curDoc()->database()->getAcDbObjectId(id, false, AcDbHandle(handle));
    return id;
  }

  // The answers, typed on the terminal.
  static void Type(std::vector<std::string> lines) {
    arxp::SetTerminal(arxp::ReaderOfLines(std::move(lines)), true);
  }

  static void SetPickBox(short pixels) {
    resbuf rb = {};
    rb.restype = RTSHORT;
    rb.resval.rint = pixels;
    ASSERT_EQ(RTNORM, acedSetVar(ACRX_T("PICKBOX"), &rb));
  }

  // The handles of the set's members, in order, separated by spaces.
  static std::string Members(const ads_name ss) {
    Adesk::Int32 length = -1;
    if (acedSSLength(ss, &length) != RTNORM) return "(no set)";
    std::string handles;
    for (Adesk::Int32 i = 0; i < length; ++i) {
      ads_name ent;
      AcDbObjectId id;
      if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) return "(bad name)";
      ACHAR text[AcDbHandle::kStrSiz];
      id.handle().getIntoAsciiBuffer(text);
      handles += (handles.empty() ? "" : " ") + Utf8(text);
    }
    return handles;
  }

  TempFolder tmp_;
};

const ACHAR* const kPrompts[2] = {ACRX_T("Pick the pipe: "), ACRX_T("Drop the pipe: ")};

TEST_F(Selection, OwnPromptsAndASinglePickOpenTheEntity) {
  Type({"R", "A", "2a", "2B"});
  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":$:S"), kPrompts, NULL, NULL, ss));
  EXPECT_EQ("Pick the pipe: R\nDrop the pipe: A\nPick the pipe: 2a\n", transcript);
  EXPECT_EQ(transcript, terminal);
  EXPECT_EQ("2A", Members(ss));
  ads_name ent;
  ASSERT_EQ(RTNORM, acedSSName(ss, 0, ent));
  AcDbObjectId id;
  ASSERT_EQ(Acad::eOk, acdbGetObjectId(id, ent));
  AcDbObject* object = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbObject(object, id, AcDb::kForRead));
  AcDbLine* line = AcDbLine::cast(object);
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(100.0, line->endPoint().x);
  object->close();
  EXPECT_EQ(RTNORM, acedSSFree(ss));
  // The answer after the pick is left for the next prompt.
  ACHAR next[16];
  EXPECT_EQ(RTNORM, acedGetString(1, ACRX_T("Next: "), next, 16));
  EXPECT_EQ("2B", Utf8(next));
}

TEST_F(Selection, AnswersThatNameNoLiveEntityAreAskedAgain) {
  Type({"1f0", "32", "30", "1F", "000033", "0", "pipe", "1,x", "50,50", "  2A  "});
  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, ss));
  EXPECT_EQ("Select objects: 1f0\nNo entity with handle 1F0.\n"
            "Select objects: 32\nNo entity with handle 32.\n"   // erased
            "Select objects: 30\nNo entity with handle 30.\n"   // paper space
            "Select objects: 1F\nNo entity with handle 1F.\n"   // model space's record
            "Select objects: 000033\nNo entity with handle 33.\n"
            "Select objects: 0\nNo entity with handle 0.\n"
            "Select objects: pipe\n\"pipe\" is neither an entity handle nor a point x,y.\n"
            "Select objects: 1,x\n\"1,x\" is neither an entity handle nor a point x,y.\n"
            "Select objects: 50,50\nNothing found at 50,50.\n"
            "Select objects:   2A  \n",
            transcript);
  EXPECT_EQ("2A", Members(ss));
  acedSSFree(ss);
}

TEST_F(Selection, PointPicksTheNearestEntityWithinThePickBox) {
  struct Case {
    const char* point;
    short pickbox;
    const char* picked;  // "" for nothing
  };
  const Case cases[] = {
      {"50,0.2", 3, "2A"},    {"50,0.3", 3, ""},       {"50,0.5", 10, "2A"},
      {"0,0", 0, "2A"},       {"50,-0.1", 0, ""},      {"50,60.1", 3, "2B"},
      {"50,50", 50, ""},      {"100,99.9", 3, "2C"},   {"99.75,99", 3, "2F"},
      {"10,90.1", 3, "2D"},   {"10,109.9", 3, ""},     {"20.2,90", 3, "2D"},
      {"80.1,20", 3, "2E"},   {"5,50", 3, ""},         {"5, 0.1 ,7", 3, "2A"},
      {"2.9,0.5", 3, "31"},   {"0.5,2.9", 3, "31"},    {"-2.9,0.5", 3, ""},
      {"70,54", 3, "3A"},     {"70.1,45.5", 3, "3A"},  {"75,50", 3, ""},
      {"80.7,21.5", 0, "2E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    SetPickBox(c.pickbox);
    transcript.clear();
    Type({c.point});
    ads_name ss;
    int rc = acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, ss);
    if (*c.picked) {
      ASSERT_EQ(RTNORM, rc);
      EXPECT_EQ(c.picked, Members(ss));
      acedSSFree(ss);
    } else {
      EXPECT_EQ(RTCAN, rc) << "asked again until the end of the input";
      EXPECT_NE(std::string::npos, transcript.find("\nNothing found at ")) << transcript;
    }
  }
}

TEST_F(Selection, CancelEmptyAnswerAndEndOfInputGiveRTCAN) {
  const std::vector<std::vector<std::string>> inputs = {{""}, {"*Cancel*"}, {"*cancel*"}, {"\x1b"}, {}};
  for (const std::vector<std::string>& input : inputs) {
    for (const ACHAR* mode : {ACRX_T(":$:S"), static_cast<const ACHAR*>(NULL)}) {
      Type(input);
      ads_name ss = {7, 7};
      EXPECT_EQ(RTCAN, acedSSGet(mode, kPrompts, NULL, NULL, ss));
      EXPECT_EQ(0, ss[0]);
      EXPECT_EQ(0, ss[1]);
    }
  }
  // Cancelling after picks drops them.
  Type({"2A", "*Cancel*"});
  ads_name ss;
  EXPECT_EQ(RTCAN, acedSSGet(NULL, NULL, NULL, NULL, ss));
}

TEST_F(Selection, ManyPicksAddAndRemoveUntilAnEmptyAnswer) {
  Type({"2A", "2B", "2a", "R", "2B", "2C", "A", "2C", ""});
  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSGet(NULL, NULL, NULL, NULL, ss));
  EXPECT_EQ("Select objects: 2A\n1 found\n"
            "Select objects: 2B\n1 found, 2 total\n"
            "Select objects: 2a\n1 found (1 duplicate), 2 total\n"
            "Select objects: R\n"
            "Remove objects: 2B\n1 found, 1 removed, 1 total\n"
            "Remove objects: 2C\n1 found, 0 removed, 1 total\n"
            "Remove objects: A\n"
            "Select objects: 2C\n1 found, 2 total\n"
            "Select objects: \n",
            transcript);
  EXPECT_EQ("2A 2C", Members(ss));
  ads_name ent;
  EXPECT_EQ(RTERROR, acedSSName(ss, 2, ent));
  EXPECT_EQ(RTERROR, acedSSName(ss, -1, ent));
  acedSSFree(ss);
}

TEST_F(Selection, FiltersAndTheWholeDrawing) {
  ads_name ss;
  resbuf* lines = acutBuildList(RTDXF0, ACRX_T("line,Circle"), RTNONE);
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T("X"), NULL, NULL, lines, ss));
  EXPECT_EQ("2A 2B 2F 3A", Members(ss)) << "not the erased line or the one of paper space";
  acedSSFree(ss);
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T("_X"), NULL, NULL, NULL, ss));
  EXPECT_EQ("2A 2B 2C 2D 2E 2F 31 3A", Members(ss));
  acedSSFree(ss);
  resbuf* pipes = acutBuildList(8, ACRX_T("pipes"), RTDXF0, ACRX_T("LWPOLYLINE"), RTNONE);
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T("X"), NULL, NULL, pipes, ss));
  EXPECT_EQ("2D", Members(ss));
  acedSSFree(ss);
  // A pick that the filter refuses is asked again.
  Type({"2C", "2B"});
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":S"), NULL, NULL, lines, ss));
  EXPECT_EQ("Select objects: 2C\n1 was filtered out.\nSelect objects: 2B\n", transcript);
  EXPECT_EQ("2B", Members(ss));
  acedSSFree(ss);
  resbuf* colour = acutBuildList(62, 1, RTNONE);
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T("X"), NULL, NULL, colour, ss)) << "a filter group it does not know";
  resbuf* none = acutBuildList(RTDXF0, ACRX_T("HATCH"), RTNONE);
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T("X"), NULL, NULL, none, ss)) << "nothing matches";
  acutRelRb(lines);
  acutRelRb(pipes);
  acutRelRb(colour);
  acutRelRb(none);
}

TEST_F(Selection, OnlyNamesOfOpenSetsAreTaken) {
  Type({"2A"});
  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, ss));
  ads_name kept = {ss[0], ss[1]};
  ASSERT_EQ(RTNORM, acedSSFree(ss));
  Adesk::Int32 length = 99;
  ads_name ent;
  EXPECT_EQ(RTERROR, acedSSLength(kept, &length));
  EXPECT_EQ(99, length);
  EXPECT_EQ(RTERROR, acedSSName(kept, 0, ent));
  EXPECT_EQ(RTERROR, acedSSFree(kept)) << "freed twice";
  // Made-up names, an entity's name, missing arguments.
  ads_name entityName;
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(entityName, Id("2A")));
  ads_name madeUp = {12345, 0};
  for (const Adesk::LongPtr* name : {static_cast<const Adesk::LongPtr*>(madeUp),
                                      static_cast<const Adesk::LongPtr*>(entityName),
                                      static_cast<const Adesk::LongPtr*>(NULL)}) {
    EXPECT_EQ(RTERROR, acedSSLength(name, &length));
    EXPECT_EQ(RTERROR, acedSSName(name, 0, ent));
    EXPECT_EQ(RTERROR, acedSSFree(name));
  }
  Type({"2A"});
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, ss));
  EXPECT_EQ(RTERROR, acedSSLength(ss, NULL));
  EXPECT_EQ(RTERROR, acedSSName(ss, 0, NULL));
  EXPECT_NE(kept[0], ss[0]) << "a freed name is not given again";
  // Stopping the runtime frees every set.
  ads_name open = {ss[0], ss[1]};
  arxp::Stop();
  ASSERT_TRUE(arxp::Start());
  EXPECT_EQ(RTERROR, acedSSLength(open, &length));
}

TEST_F(Selection, RefusedModesAndArguments) {
  ads_name ss;
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T("W"), NULL, NULL, NULL, ss));
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T(":S:Q"), NULL, NULL, NULL, ss));
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T(":$"), NULL, NULL, NULL, ss)) << "no prompts";
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, NULL));
  EXPECT_EQ("", transcript) << "nothing was asked";
  // Missing prompts of the pair keep the usual ones.
  const ACHAR* const partial[2] = {NULL, ACRX_T("Take away: ")};
  Type({"R", ""});
  EXPECT_EQ(RTCAN, acedSSGet(ACRX_T(":$"), partial, NULL, NULL, ss));
  EXPECT_EQ("Select objects: R\nTake away: \n", transcript);
}

TEST_F(Selection, AtMost128SetsAreOpen) {
  std::vector<std::array<Adesk::LongPtr, 2>> sets(128);
  for (auto& set : sets) ASSERT_EQ(RTNORM, acedSSAdd(NULL, NULL, set.data()));
  ads_name more;
  EXPECT_EQ(RTERROR, acedSSAdd(NULL, NULL, more));
  EXPECT_EQ(RTERROR, acedSSGet(ACRX_T("X"), NULL, NULL, NULL, more));
  ASSERT_EQ(RTNORM, acedSSFree(sets.back().data()));
  sets.pop_back();
  EXPECT_EQ(RTNORM, acedSSGet(ACRX_T("X"), NULL, NULL, NULL, more));
  for (auto& set : sets) acedSSFree(set.data());
  acedSSFree(more);
}

TEST_F(Selection, AddDeleteAndMembership) {
  ads_name a, b, c, ss;
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(a, Id("2A")));
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(b, Id("2B")));
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(c, Id("32")));
  ASSERT_EQ(RTNORM, acedSSAdd(a, NULL, ss));
  ads_name same;
  ASSERT_EQ(RTNORM, acedSSAdd(b, ss, same));
  EXPECT_EQ(ss[0], same[0]);
  EXPECT_EQ(RTNORM, acedSSAdd(a, ss, same));
  EXPECT_EQ("2A 2B", Members(ss));
  EXPECT_EQ(RTERROR, acedSSAdd(c, ss, same)) << "an erased entity";
  EXPECT_EQ(RTNORM, acedSSMemb(b, ss));
  EXPECT_EQ(RTNORM, acedSSDel(b, ss));
  EXPECT_EQ(RTERROR, acedSSMemb(b, ss));
  EXPECT_EQ(RTERROR, acedSSDel(b, ss));
  EXPECT_EQ("2A", Members(ss));
  acedSSFree(ss);
}

TEST_F(Selection, AMemberErasedLaterKeepsItsNameButOpensOnlyAsErased) {
  Type({"2E"});
  ads_name ss, ent;
  ASSERT_EQ(RTNORM, acedSSGet(ACRX_T(":S"), NULL, NULL, NULL, ss));
  ASSERT_EQ(RTNORM, acedSSName(ss, 0, ent));
  AcDbObjectId id;
  ASSERT_EQ(Acad::eOk, acdbGetObjectId(id, ent));
  AcDbObject* object = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbObject(object, id, AcDb::kForWrite));
  ASSERT_EQ(Acad::eOk, object->erase());
  object->close();
  EXPECT_EQ(Acad::eWasErased, acdbOpenAcDbObject(object, id, AcDb::kForRead));
  EXPECT_EQ(nullptr, object);
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbObject(object, id, AcDb::kForRead, true));
  object->close();
  acedSSFree(ss);
}

// Picks in the isometric view (VIEW ISO): a point of the ground plane picks what shows over it,
// and a pick of a line that runs higher up answers with the point of the line there.
class SelectionInViews : public RuntimeTest {
 protected:
  TempFolder tmp_;
};

TEST_F(SelectionInViews, AnIsometricPickFindsTheRaisedLineWhereItShows) {
  std::string error;
  ASSERT_TRUE(arxp::OpenDrawing(tmp_.Write("raised.dxf",
                                           "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n0\n20\n0\n30\n50\n"
                                           "11\n100\n21\n0\n31\n50\n0\nENDSEC\n0\nEOF\n"),
                                &error))
      << error;
  ads_name entity;
  ads_point point;
  // From above the ground point 0,50 lies 50 units beside the line.
  arxp::SetTerminal(arxp::ReaderOfLines({"0,50"}), true);
  EXPECT_EQ(RTERROR, acedEntSel(ACRX_T("Select object: "), entity, point));
  arxp::SetTerminal(arxp::ReaderOfLines({"ISO"}), true);
  ASSERT_TRUE(arxp::RunCommand("VIEW"));
  // Seen from the south-east and above, the ground point 0,50 shows where the line's middle
  // (50, 0, 50) does.
  arxp::SetTerminal(arxp::ReaderOfLines({"0,50"}), true);
  ASSERT_EQ(RTNORM, acedEntSel(ACRX_T("Select object: "), entity, point)) << transcript;
  EXPECT_NEAR(50, point[0], 1e-6);
  EXPECT_NEAR(0, point[1], 1e-6);
  EXPECT_NEAR(50, point[2], 1e-6);
  EXPECT_NE(std::string::npos, transcript.find("Picked 2A (LINE on layer 0).")) << transcript;
}

}  // namespace
