// The CAD helpers: picking and opening an entity, the 16-bit system variables, the wait cursor.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <arxpersonality.h>
#include <win32personality.h>

#include "CadRuntimeTest.h"
#include "Util/CadUtils.h"
#include "Util/WaitCursor.h"
#include "Util/ZVComUtils.h"

namespace {

// Drives the CAD helpers against a sample drawing whose entity handles the tests know. SetUp opens
// the drawing and empties the captured output; each pick then takes its queued answers, writes its
// prompt to that output and hands back an open object the test must close. The system variable
// test puts back the value it found. The cursor tests need no drawing and compare the current
// cursor before, during and after a WaitCursor's life.
class CadHelpers : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(std::string(VORN_SOURCE_DIR) + "/data/sample/ground.dxf", &error)) << error;
    printed.clear();
  }
};

TEST_F(CadHelpers, PickOpensThePickedEntityOrGivesNothing) {
  // Each row queues its answers for a single pick. In the second row the first answer is rejected
  // and "10b" is taken by the same call, giving handle "10B".
  const struct {
    std::vector<std::string> answers;
    const char* handle;  // "" for nothing
  } cases[] = {
      {{"104"}, "104"},
      {{"not a handle", "10b"}, "10B"},  // asked again, any letter case
      {{""}, ""},                        // an empty answer cancels
      {{}, ""},                          // so does the end of the input
  };
  for (const auto& c : cases) {
    Answer(c.answers);
    printed.clear();
    AcDbObject* object = PickEntity("\nPick one:", AcDb::kForRead);
    EXPECT_NE(std::string::npos, printed.find("Pick one:")) << printed;
    if (*c.handle == '\0') {
      EXPECT_EQ(nullptr, object) << c.answers.size();
      continue;
    }
    ASSERT_NE(nullptr, object) << c.handle << printed;
    EXPECT_EQ(c.handle, ZVComUtils::GetPartId(object->objectId()));
    object->close();
  }
}

TEST_F(CadHelpers, PickOfAnEntityThatCannotBeOpenedGivesNothing) {
  Answer({"104"});
  AcDbObject* first = PickEntity("\nPick one:", AcDb::kForWrite);
  ASSERT_NE(nullptr, first) << printed;
  // The first object is still open for write here, so this pick finds its entity but cannot open
  // it, and the caller sees the same null as for a cancelled pick.
  Answer({"104"});
  EXPECT_EQ(nullptr, PickEntity("\nPick one:", AcDb::kForRead)) << "it is open for write";
  AcDbObject* again = nullptr;
  // OpenObject tells the reason that PickEntity reduces to null.
  EXPECT_EQ(Acad::eWasOpenForWrite, OpenObject(again, first->objectId(), AcDb::kForRead));
  first->close();
  ASSERT_EQ(Acad::eOk, OpenObject(again, first->objectId(), AcDb::kForRead));
  again->close();
}

TEST_F(CadHelpers, SystemVariablesReadAndSetSixteenBitValues) {
  short echo = -1;
  ASSERT_TRUE(GetSysVarShort(ACRX_T("CMDECHO"), echo));
  const short original = echo;
  EXPECT_TRUE(SetSysVarShort(ACRX_T("cmdecho"), 0));
  EXPECT_TRUE(GetSysVarShort(ACRX_T("CMDECHO"), echo));
  EXPECT_EQ(0, echo);
  EXPECT_FALSE(SetSysVarShort(ACRX_T("CMDECHO"), 7)) << "out of range";
  EXPECT_TRUE(GetSysVarShort(ACRX_T("CMDECHO"), echo));
  EXPECT_EQ(0, echo) << "a refused value leaves the variable alone";
  EXPECT_TRUE(SetSysVarShort(ACRX_T("CMDECHO"), original));

  // The preset 7 shows that a failed read still writes its output: it comes back as 0, so only the
  // return value tells failure from a real 0.
  short unknown = 7;
  EXPECT_FALSE(GetSysVarShort(ACRX_T("NOSUCHVARIABLE"), unknown));
  EXPECT_EQ(0, unknown);
  EXPECT_FALSE(SetSysVarShort(ACRX_T("NOSUCHVARIABLE"), 1));
}

TEST(WaitCursorTest, ShowsOnceAndRestoresThePreviousCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(nullptr, wait);
  SetCursor(arrow);
  {
    WaitCursor cursor(false, IDC_WAIT);
    EXPECT_FALSE(cursor.Restore()) << "never shown";
    EXPECT_EQ(arrow, win32p::CurrentCursor());
    EXPECT_TRUE(cursor.Show());
    EXPECT_EQ(wait, win32p::CurrentCursor());
    EXPECT_FALSE(cursor.Show()) << "shown already";
    EXPECT_TRUE(cursor.Restore());
    EXPECT_EQ(arrow, win32p::CurrentCursor());
    EXPECT_FALSE(cursor.Restore());
    EXPECT_TRUE(cursor.Show()) << "can be shown again";
  }
  EXPECT_EQ(arrow, win32p::CurrentCursor()) << "the destructor restores";
  {
    WaitCursor cursor(true, IDC_WAIT);
    EXPECT_EQ(wait, win32p::CurrentCursor());
  }
  EXPECT_EQ(arrow, win32p::CurrentCursor());

  // With no cursor set beforehand, Restore still reports true but leaves the wait cursor in place.
  SetCursor(nullptr);
  {
    WaitCursor cursor(true, IDC_WAIT);
    EXPECT_EQ(wait, win32p::CurrentCursor());
    EXPECT_TRUE(cursor.Restore());
    EXPECT_EQ(wait, win32p::CurrentCursor()) << "no previous cursor to put back";
  }
  SetCursor(arrow);
  // A cursor that cannot be loaded leaves the object usable: construction changes nothing and Show
  // returns false.
  WaitCursor missing(true, MAKEINTRESOURCEA(1));
  EXPECT_FALSE(missing.Show()) << "no such system cursor";
  EXPECT_EQ(arrow, win32p::CurrentCursor());
}

}  // namespace
