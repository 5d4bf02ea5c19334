// System variables: types, ranges and initial values as the application has them; refused
// values leave the variable as it was; the drawing's variables go with the drawing.
#include "acutmem.h"
#include "arxtest.h"
#include "dbtest.h"

namespace {

class SysVars : public RuntimeTest {
 protected:
  // A variable of another type gives RTFAIL and leaves `value` alone. When the call itself fails,
  // `value` is still overwritten from the zero-initialised buffer, so it means something only with
  // RTNORM.
  static int GetShort(const char* name, short& value) {
    resbuf rb = {};
    int rc = acedGetVar(Wide(name).c_str(), &rb);
    if (rc == RTNORM && rb.restype != RTSHORT) return RTFAIL;
    value = rb.resval.rint;
    return rc;
  }
  // A wrong type leaves the result at -999, which lies outside the ranges in kShortVars, so the
  // comparison in the caller fails as well as the check here.
  static short Short(const char* name) {
    short value = -999;
    EXPECT_EQ(RTNORM, GetShort(name, value)) << name;
    return value;
  }
  // Failures come back as bracketed words instead of a separate code, so a comparison with the
  // expected text fails and shows which kind of failure it was.
  static std::string Text(const char* name) {
    resbuf rb = {};
    if (acedGetVar(Wide(name).c_str(), &rb) != RTNORM) return "(error)";
    if (rb.restype != RTSTR) return "(not a text)";
    std::string text = Utf8(rb.resval.rstring);
    // acedGetVar allocates the string for its caller, so it is freed here once `text` holds the
    // converted copy.
    acad_free(rb.resval.rstring);
    return text;
  }
  static int SetShort(const char* name, short value) {
    resbuf rb = {};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    return acedSetVar(Wide(name).c_str(), &rb);
  }
  static int SetText(const char* name, const char* value) {
    // `rstring` is not const, so it needs a writable buffer that lives until acedSetVar returns.
    // For an empty value &wide[0] points at the terminator, which gives a valid empty text and not
    // a null one.
    std::u16string wide = Wide(value);
    resbuf rb = {};
    rb.restype = RTSTR;
    rb.resval.rstring = &wide[0];
    return acedSetVar(Wide(name).c_str(), &rb);
  }
};

struct ShortVar {
  const char* name;
  short initial;
  short low;
  short high;
};

const ShortVar kShortVars[] = {
    {"CMDECHO", 1, 0, 1}, {"PICKBOX", 3, 0, 50},     {"FILEDIA", 1, 0, 1},
    {"CMDDIA", 1, 0, 1},  {"OSMODE", 4133, 0, 32767}, {"ATTREQ", 1, 0, 1},
    {"ATTDIA", 0, 0, 1},  {"EXPERT", 0, 0, 5},       {"TILEMODE", 1, 0, 1},
};

TEST_F(SysVars, ShortVariablesKeepTheirRangeAndRefuseOtherTypes) {
  for (const ShortVar& v : kShortVars) {
    SCOPED_TRACE(v.name);
    // The initial value has to be read before the first set in the loop body changes it.
    EXPECT_EQ(v.initial, Short(v.name));
    EXPECT_EQ(RTNORM, SetShort(v.name, v.high));
    EXPECT_EQ(v.high, Short(v.name));
    // The low end is set last, so the refusals below have a known value that must survive them.
    EXPECT_EQ(RTNORM, SetShort(v.name, v.low));
    EXPECT_EQ(v.low, Short(v.name));
    // Refused: past either end, and values of other types; the value stays.
    if (v.high < 32767) {
      // For PICKBOX this tries 51. OSMODE is left out because 32767 + 1 does not fit a short and
      // the cast would turn it into -32768, which tests the other end.
      EXPECT_EQ(RTERROR, SetShort(v.name, static_cast<short>(v.high + 1)));
    }
    EXPECT_EQ(RTERROR, SetShort(v.name, static_cast<short>(v.low - 1)));
    // The numbers in these buffers are within the range, so only `restype` can be the reason for
    // the refusal.
    resbuf other = {};
    other.restype = RTLONG;
    other.resval.rlong = v.low;
    EXPECT_EQ(RTERROR, acedSetVar(Wide(v.name).c_str(), &other));
    other.restype = RTREAL;
    other.resval.rreal = v.low;
    EXPECT_EQ(RTERROR, acedSetVar(Wide(v.name).c_str(), &other));
    EXPECT_EQ(RTERROR, SetText(v.name, "1"));
    EXPECT_EQ(v.low, Short(v.name));
  }
}

// One spelling sets the value and two others read it, which shows that they reach the same
// variable.
TEST_F(SysVars, NamesAreInAnyLetterCaseAndUnknownNamesAreRefused) {
  EXPECT_EQ(RTNORM, SetShort("pickBox", 7));
  EXPECT_EQ(7, Short("PICKBOX"));
  EXPECT_EQ(7, Short("pickbox"));
  short value = 0;
  EXPECT_EQ(RTERROR, GetShort("NOSUCHVAR", value));
  EXPECT_EQ(RTERROR, SetShort("NOSUCHVAR", 1));
  EXPECT_EQ(RTERROR, GetShort("", value));
  resbuf rb = {};
  EXPECT_EQ(RTERROR, acedGetVar(NULL, &rb));
  EXPECT_EQ(RTERROR, acedGetVar(ACRX_T("CMDECHO"), NULL));
  EXPECT_EQ(RTERROR, acedSetVar(NULL, &rb));
  EXPECT_EQ(RTERROR, acedSetVar(ACRX_T("CMDECHO"), NULL));
}

TEST_F(SysVars, ReadOnlyTextsDescribeTheDrawing) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ("Drawing1.dwg", Text("DWGNAME"));
  // The expected prefix ends in a backslash, so that prefix and name can be joined directly.
  EXPECT_EQ(win32p::ToWindowsPath(cwd) + "\\", Text("dwgprefix"))
      << "a drawing never saved belongs to the working folder";
  EXPECT_EQ("19.1s", Text("ACADVER"));
  TempFolder tmp;
  ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("Plan.dxf", SampleDrawing())));
  EXPECT_EQ("Plan.dxf", Text("DWGNAME"));
  // canonical() resolves links in the temporary folder's path, so the expected prefix is the real
  // location of the file.
  EXPECT_EQ(win32p::ToWindowsPath(std::filesystem::canonical(tmp.path).string()) + "\\",
            Text("DWGPREFIX"));
  for (const char* name : {"DWGNAME", "DWGPREFIX", "ACADVER"}) {
    // These variables hold texts, so the refusal of a text comes from their being read-only and
    // not from a type mismatch. The short is tried as well.
    EXPECT_EQ(RTERROR, SetText(name, "other.dwg")) << name;
    EXPECT_EQ(RTERROR, SetShort(name, 1)) << name;
  }
  EXPECT_EQ("Plan.dxf", Text("DWGNAME"));
}

TEST_F(SysVars, CurrentLayerMustBeALayerOfTheDrawing) {
  TempFolder tmp;
  ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("Plan.dxf", SampleDrawing())));
  EXPECT_EQ("0", Text("CLAYER"));
  // The layer is found whatever the letter case, but what gets stored is the name from the layer
  // table.
  EXPECT_EQ(RTNORM, SetText("CLAYER", "pipes"));
  EXPECT_EQ("PIPES", Text("CLAYER")) << "the layer's own spelling";
  EXPECT_EQ(RTERROR, SetText("CLAYER", "NOSUCHLAYER"));
  EXPECT_EQ(RTERROR, SetText("CLAYER", ""));
  EXPECT_EQ(RTERROR, SetShort("CLAYER", 0));
  // The type is right, but zero initialisation leaves `rstring` null, which is a different case
  // from the empty text above.
  resbuf missing = {};
  missing.restype = RTSTR;
  EXPECT_EQ(RTERROR, acedSetVar(ACRX_T("CLAYER"), &missing)) << "a null text";
  EXPECT_EQ("PIPES", Text("CLAYER"));
}

TEST_F(SysVars, ProjectNameIsTheDatabases) {
  TempFolder tmp;
  ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("Plan.dxf", SampleDrawing())));
  // \xC3\xA4 is the UTF-8 form of a umlaut, so this also checks that a non-ASCII name survives the
  // conversion.
  EXPECT_EQ("..\\projects\\Plant \xC3\xA4.xml", Text("PROJECTNAME"));
  EXPECT_EQ(RTNORM, SetText("PROJECTNAME", "other.xml"));
  ACHAR* name = nullptr;
  // Reading through the database shows that the set reached it and was not just kept in a table of
  // variables.
  ASSERT_EQ(Acad::eOk, curDoc()->database()->getProjectName(name));
  EXPECT_EQ("other.xml", Utf8(name));
  // getProjectName hands over its own copy, which the caller must release.
  acutDelString(name);
  EXPECT_EQ(RTERROR, SetText("PROJECTNAME", "two\nlines"));
  EXPECT_EQ("other.xml", Text("PROJECTNAME"));
}

TEST_F(SysVars, DrawingVariablesGoWithTheDrawingTheOthersStartAgain) {
  TempFolder tmp;
  ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("Plan.dxf", SampleDrawing())));
  // These four values all differ from those of a fresh start, so the checks after reopening can
  // tell a kept value from a reset one.
  ASSERT_EQ(RTNORM, SetText("CLAYER", "PIPES"));
  ASSERT_EQ(RTNORM, SetShort("TILEMODE", 0));
  ASSERT_EQ(RTNORM, SetShort("CMDECHO", 0));
  ASSERT_EQ(RTNORM, SetShort("PICKBOX", 9));
  ASSERT_TRUE(arxp::SaveDrawing(tmp.path + "/saved.dxf"));
  ASSERT_TRUE(arxp::OpenDrawing(tmp.path + "/saved.dxf"));
  EXPECT_EQ("PIPES", Text("CLAYER"));
  EXPECT_EQ(0, Short("TILEMODE"));
  EXPECT_EQ(1, Short("CMDECHO"));
  EXPECT_EQ(3, Short("PICKBOX"));
  // Another drawing has its own.
  ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("Other.dxf", SampleDrawing())));
  // This drawing has the same sample content but was never changed, so "0" and 1 here show that
  // PIPES and 0 came from the saved file and not from the session.
  EXPECT_EQ("0", Text("CLAYER"));
  EXPECT_EQ(1, Short("TILEMODE"));
}

TEST_F(SysVars, ANewRuntimeStartsWithTheInitialValues) {
  // Zero differs from the initial 4133, so a value that outlived Stop and Start would be seen.
  ASSERT_EQ(RTNORM, SetShort("OSMODE", 0));
  arxp::Stop();
  ASSERT_TRUE(arxp::Start());
  EXPECT_EQ(4133, Short("OSMODE"));
}

}  // namespace
