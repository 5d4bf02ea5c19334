// What a DXF value can hold: a value of a file is either read, written and read again to the same
// text and the same file, or refused when read with the line that holds it; a text given through
// the API is written so that it reads back as it was, or the save is refused.
#include "arxtest.h"
#include "dbtest.h"

namespace {

// The text of the drawing's first TEXT entity, in UTF-8; "(none)" without one.
std::string FirstText(AcDbDatabase* db) {
  std::string text = "(none)";
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return text;
  AcDbBlockTableRecordIterator* it = nullptr;
  space->newIterator(it);
  for (; !it->done(); it->step()) {
    AcDbEntity* e = nullptr;
    if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
    AcDbText* t = AcDbText::cast(e);
    if (t && text == "(none)") text = Utf8(t->textStringConst());
    e->close();
  }
  delete it;
  space->close();
  return text;
}

// A TEXT whose group 1 (line 34) holds the value, and an entity of a type the database does not
// model, kept as read, that holds it too.
std::string DrawingWith(bool utf8, const std::string& value) {
  return std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + (utf8 ? "AC1021" : "AC1015") +
         "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n2A\n100\nAcDbEntity\n8\n0\n100\n"
         "AcDbText\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" +
         value + "\n0\nWIDGET\n5\n2B\n8\n0\n1\n" + value + "\n0\nENDSEC\n0\nEOF\n";
}

struct ValueCase {
  const char* name;
  bool utf8;            // a UTF-8 file (AC1021), else one of the ANSI code page (AC1015)
  std::string value;    // the line as the file holds it
  std::string text;     // the text read, in UTF-8, when it is read
  const char* refusal;  // part of the sentence, when it is refused
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class DxfValue : public RuntimeTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(DxfValue, ReadsBackAsWrittenOrIsRefusedWithItsLine) {
  const ValueCase& c = GetParam();
  TempFolder tmp;
  const std::string in = tmp.Write("in.dxf", DrawingWith(c.utf8, c.value));
  std::string error;
  const bool read = arxp::OpenDrawing(in, &error);
  if (c.refusal) {
    EXPECT_FALSE(read);
    EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
    return;
  }
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(c.text, FirstText(curDoc()->database()));
  const std::string once = tmp.path + "/once.dxf", twice = tmp.path + "/twice.dxf";
  ASSERT_TRUE(arxp::SaveDrawing(once, &error)) << error;
  ASSERT_TRUE(arxp::OpenDrawing(once, &error)) << error;
  EXPECT_EQ(c.text, FirstText(curDoc()->database()));
  ASSERT_TRUE(arxp::SaveDrawing(twice, &error)) << error;
  EXPECT_EQ(TempFolder::Read(once), TempFolder::Read(twice)) << "what was read is written the same";
}

const std::string kLongest(65536, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, DxfValue,
    ::testing::Values(
        ValueCase{"Tab", false, "a\tb", "a\tb", nullptr},
        ValueCase{"LeadingAndTrailingBlanks", false, "  a b \t", "  a b \t", nullptr},
        ValueCase{"OnlyBlanks", false, "   ", "   ", nullptr},
        ValueCase{"CarriageReturnsBeforeTheLineFeed", false, "ab\r\r", "ab", nullptr},
        ValueCase{"CarriageReturnInside", false, "a\rb",  "",
                  "line 34: the value of group 1 cannot be read: it holds a carriage return"},
        ValueCase{"CarriageReturnAndTab", false, "\r\t", "", "line 34: the value of group 1 cannot be read"},
        ValueCase{"LineFeedEndsTheValue", false, "a\nb", "", "line 35: a group code (a number) was expected"},
        ValueCase{"Nul", false, std::string("a\0b", 3), "", "line 34: the value of group 1 cannot be read: it holds a NUL"},
        ValueCase{"AnsiLetters", false, "Gr\xF6\xDF" "e", "Gr\xC3\xB6\xC3\x9F" "e", nullptr},
        ValueCase{"Utf8Letters", true, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x91", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x91", nullptr},
        ValueCase{"InvalidUtf8", true, "a\xFF", "a\xEF\xBF\xBD", nullptr},
        ValueCase{"EscapedCharacter", false, "\\U+2211", "\xE2\x88\x91", nullptr},
        ValueCase{"EscapedLineEnds", true, "a\\U+000Db\\U+000Ac", "a\rb\nc", nullptr},
        ValueCase{"EscapedBackslash", false, "\\U+005CU+0041", "\\U+0041", nullptr},
        ValueCase{"BackslashThatEscapesNothing", true, "C:\\U+00ZZ\\", "C:\\U+00ZZ\\", nullptr},
        ValueCase{"LongestValue", false, kLongest, kLongest, nullptr},
        ValueCase{"ValueTooLong", false, kLongest + "x", "",
                  "line 34: the line is longer than 65536 bytes"},
        ValueCase{"TextTooLongWrittenBack", true, std::string(30000, '\xFF'), "",
                  "line 34: the text would be longer than 65536 bytes written back"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

class DxfText : public RuntimeTest {
 protected:
  // Adds a TEXT holding the text (UTF-8) to model space.
  static void AddText(const std::string& text) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, curDoc()->database()->currentSpaceId(), AcDb::kForWrite));
    AcDbText* t = new AcDbText;
    ASSERT_EQ(Acad::eOk, t->setTextString(Wide(text).c_str()));
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(id, t));
    t->close();
    space->close();
  }
};

TEST_F(DxfText, TextsOfTheApiReadBackAsTheyWere) {
  for (const char* text : {"a\rb", "two\nlines", "\r\n", "\\U+0041 stays", "tab\there", "  blanks  ",
                           "Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x91", "\xF0\x9F\x94\xA5"}) {
    TempFolder tmp;
    const std::string path = tmp.path + "/new.dxf";
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(tmp.Write("in.dxf", DrawingWith(false, "")), &error)) << error;
    {
      // Drop the file's own TEXT: the one of the API is the first then.
      AcDbBlockTableRecord* space = nullptr;
      ASSERT_EQ(Acad::eOk, acdbOpenObject(space, curDoc()->database()->currentSpaceId(), AcDb::kForRead));
      AcDbBlockTableRecordIterator* it = nullptr;
      space->newIterator(it);
      for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForWrite) != Acad::eOk) continue;
        if (AcDbText::cast(e)) e->erase();
        e->close();
      }
      delete it;
      space->close();
    }
    AddText(text);
    ASSERT_TRUE(arxp::SaveDrawing(path, &error)) << error;
    ASSERT_TRUE(arxp::OpenDrawing(path, &error)) << text << ": " << error;
    EXPECT_EQ(text, FirstText(curDoc()->database()));
  }
}

TEST_F(DxfText, TextTooLongForAValueIsNotSaved) {
  TempFolder tmp;
  AddText(std::string(70000, 'y'));
  const std::string path = tmp.path + "/long.dxf";
  std::string error;
  EXPECT_FALSE(arxp::SaveDrawing(path, &error));
  EXPECT_NE(std::string::npos, error.find("group 1 of the object")) << error;
  EXPECT_NE(std::string::npos, error.find("longer than a DXF value may be")) << error;
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing half-written is left";
}

}  // namespace
