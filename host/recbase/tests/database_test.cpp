// Writing records and reading them back: every attribute type, the copy rules of rbcopyatt, the
// walk from first to next, quick reading of a large calculation database.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "recbase_fixture.h"

namespace {

// Writes databases through the library's C interface, reads them back in quick and plain mode and
// compares values, counts, formatted text and error codes. Tests of the types and of attribute
// changes use the dictionary below, the others the calculation dictionary. A typical path is
// create, set attributes on a record, append, close, then open and walk. Records and the arrays
// handed out by rbcopyatt belong to the caller until released, and several tests pin down how long
// they stay usable.
const char kEveryType[] =
    "RECBASE DICTIONARY 1\n"
    "attribute 1 int8 1 i8\n"
    "attribute 2 uint8 1 u8\n"
    "attribute 3 int16 2 i16\n"
    "attribute 4 uint16 2 u16\n"
    "attribute 5 int32 4 i32\n"
    "attribute 6 uint32 4 u32\n"
    "attribute 7 int64 8 i64\n"
    "attribute 8 float 4 f32\n"
    "attribute 9 double 8 f64\n"
    "attribute 10 text 1 label\n"
    "attribute 11 bytes 3 blob\n"
    "attribute 12 struct(float,int16,bytes2) 8 pair\n";

// Joins the values as they lie in memory, with nothing between them. The type is named at the call
// because it sets the width: three int16_t values give 6 bytes, as attribute 3 needs, where plain
// ints would give 12.
template <typename T>
std::string Bytes(std::initializer_list<T> values) {
  std::string out;
  for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// One attribute value with its expected readings. The bytes must hold count times the element size
// of the dictionary, since rbsetatt is told the count and not the length.
struct Element {
  int attribute;
  // Elements, not bytes: the blob has 2 elements of 3 bytes, so its string is 6 bytes long.
  int count;
  std::string bytes;
  // Null for the label, whose quoted form is spelled out where the texts are compared.
  const char* text;  // as rbformatatt gives it
};

// Puts the element together piece by piece, 4 + 2 + 2 = 8 bytes as the dictionary declares, so no
// struct padding can slip in. The explicit length of 2 keeps a zero byte that would otherwise end
// the string.
std::string PairElement(float f, int16_t s, const char* two) {
  return Bytes<float>({f}) + Bytes<int16_t>({s}) + std::string(two, 2);
}

const std::vector<Element>& EveryTypeValues() {
  // The integers sit at the limits of their types where possible. The int64 value is -(2^53 + 1),
  // which a double cannot hold, so formatting it by way of a double would change its last digit.
  // Entries stand in order of attribute number, which the index tests on odd and even below rely
  // on.
  static const std::vector<Element> values = {
      {1, 2, Bytes<int8_t>({-128, 127}), "-128, 127"},
      {2, 1, Bytes<uint8_t>({255}), "255"},
      {3, 3, Bytes<int16_t>({-32768, 0, 32767}), "-32768, 0, 32767"},
      {4, 1, Bytes<uint16_t>({65535}), "65535"},
      {5, 1, Bytes<int32_t>({-2147483647 - 1}), "-2147483648"},
      {6, 1, Bytes<uint32_t>({4294967295u}), "4294967295"},
      {7, 1, Bytes<int64_t>({-9007199254740993LL}), "-9007199254740993"},
      {8, 2, Bytes<float>({0.1f, -2.5f}), "0.1, -2.5"},
      {9, 3, Bytes<double>({1000.0, 0.1, -1e300}), "1000, 0.1, -1e+300"},
      {10, 10, "Kessel \"1\"", nullptr},
      {11, 2, std::string("\x00\xff\x10\x01\x02\x03", 6), "00ff10, 010203"},
      {12, 2, PairElement(1.5f, -7, "ab") + PairElement(0, 3, "\x00\x01"), "(1.5, -7, 6162), (0, 3, 0001)"},
  };
  return values;
}

TEST_F(RecbaseTest, EveryTypeIsWrittenAndReadBack) {
  const std::string dictionary = WriteBytes("types.ddq", kEveryType);
  short db = rbcreatedatabase(dictionary.c_str(), Win("types.db").c_str());
  ASSERT_GT(db, 0) << LastError();
  // Record 1 carries every attribute, record 2 none, record 3 every other one, set twice.
  for (int r = 0; r < 3; ++r) {
    rbrecord* record = rbnewrec(db);
    ASSERT_NE(record, nullptr);
    for (size_t i = 0; i < EveryTypeValues().size(); ++i) {
      const Element& e = EveryTypeValues()[i];
      // Index i belongs to attribute i + 1, so the third record gets the odd attributes 1, 3, 5,
      // 7, 9 and 11.
      if (r == 1 || (r == 2 && i % 2)) continue;
      if (r == 2) {
        // Set first with one element, then in full: the second call must replace the first.
        // Attribute 1 has to read back as 2 elements, not 3.
        ASSERT_EQ(rbsetatt(db, record, e.attribute, 1, e.bytes.data()), 0);
      }
      ASSERT_EQ(rbsetatt(db, record, e.attribute, e.count, e.bytes.data()), 0) << e.attribute << LastError();
    }
    ASSERT_EQ(rbappendrec(db, record), 0);
    rbreleaserec(record);
  }
  ASSERT_EQ(rbclosedatabase(db), 0) << LastError();

  // The file is opened afresh for each mode, and both must give the same values.
  for (bool quick : {true, false}) {
    db = rbopendatabase(dictionary.c_str(), Win("types.db").c_str(), 0);
    ASSERT_GT(db, 0) << LastError();
    if (quick) {
      ASSERT_EQ(rbbeginquickread(db), 0);
    }
    int seen = Walk(db, [&](rbrecord* record, int r) {
      for (size_t i = 0; i < EveryTypeValues().size(); ++i) {
        const Element& e = EveryTypeValues()[i];
        // Mirrors the rule by which the records were written, with r counting from 0.
        const bool present = r == 0 || (r == 2 && i % 2 == 0);
        // Starts at -1, so that a 0 for a missing attribute must have been written by the call.
        int count = -1;
        void* data = rbcopyatt(db, record, e.attribute, &count, nullptr, 0);
        char text[256];
        const int length = rbformatatt(db, record, e.attribute, text, sizeof text);
        if (!present) {
          EXPECT_EQ(data, nullptr);
          EXPECT_EQ(count, 0);
          EXPECT_EQ(length, 0);
          continue;
        }
        // An ASSERT in here leaves the lambda for this record and not the whole test. It has to
        // come before the comparison, which reads through the pointer.
        ASSERT_NE(data, nullptr) << e.attribute;
        EXPECT_EQ(count, e.count) << e.attribute;
        EXPECT_EQ(std::string(static_cast<char*>(data), e.bytes.size()), e.bytes) << e.attribute;
        // Text is formatted in quotes with a backslash before each inner quote, so the 10
        // characters of the label become 14.
        EXPECT_EQ(std::string(text), e.text ? e.text : "\"Kessel \\\"1\\\"\"") << e.attribute;
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(length, int(std::strlen(text)));
        rbreleaseatt(data);
      }
    });
    EXPECT_EQ(seen, 3);
    // A walk ends with null both at the end and on an error, so the count alone would not show a
    // clean finish.
    EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
    if (quick) {
      EXPECT_EQ(rbendquick(db), 0);
    }
    EXPECT_EQ(rbclosedatabase(db), 0);
  }
}

TEST_F(RecbaseTest, AttributesRemovedAndSetAgainKeepTheOthersIntact) {
  // A record of many attributes loses some, gains them back and has others replaced by more
  // or fewer elements; every step leaves the rest as they were, in the record and in the file.
  const std::string dictionary = WriteBytes("types.ddq", kEveryType);
  short db = rbcreatedatabase(dictionary.c_str(), Win("types.db").c_str());
  ASSERT_GT(db, 0) << LastError();
  rbrecord* record = rbnewrec(db);
  // A model of the record, kept in step by the lambda below; an attribute absent from the map must
  // be absent from the record.
  std::map<int, std::string> expected;  // attribute -> its bytes
  // Changes record and model together. A count of 0 removes the attribute, so its entry is erased
  // instead of being stored as empty bytes.
  auto set = [&](int attribute, int count, const std::string& bytes) {
    ASSERT_EQ(rbsetatt(db, record, attribute, count, bytes.data()), 0) << attribute;
    if (count == 0) {
      expected.erase(attribute);
    } else {
      expected[attribute] = bytes;
    }
  };
  for (const Element& e : EveryTypeValues()) set(e.attribute, e.count, e.bytes);
  // 40 bytes serve as five int64 elements for attribute 7, and the first 8 of them as one double
  // for attribute 9.
  const std::string eight(8 * 5, '\x5a');
  // Four of the twelve attributes go, then return with other sizes: attribute 7 grows from 8 bytes
  // to 40, attribute 3 shrinks from 6 to 2. The last line shrinks attributes 9 and 10 in place and
  // brings 12 back, so the record ends with all twelve.
  const struct Step {
    int attribute, count;
    std::string bytes;
  } steps[] = {
      {3, 0, ""}, {7, 0, ""}, {1, 0, ""}, {12, 0, ""},         // down to a few
      {7, 5, eight}, {1, 1, "\x7f"}, {3, 1, std::string("\x01\x02", 2)},  // and back
      {9, 1, eight.substr(0, 8)}, {10, 3, "abc"}, {12, 1, std::string(8, '\x11')},
  };
  // Goes through all twelve attributes and not just the one changed, since a step that moves data
  // about could harm its neighbours. It takes the database as an argument so that it can serve the
  // record in memory and the one read back.
  auto check = [&](short from, rbrecord* r, const char* when) {
    for (const Element& e : EveryTypeValues()) {
      int count = -1;
      void* data = rbcopyatt(from, r, e.attribute, &count, nullptr, 0);
      const auto it = expected.find(e.attribute);
      if (it == expected.end()) {
        EXPECT_EQ(data, nullptr) << when << ", attribute " << e.attribute;
        continue;
      }
      ASSERT_NE(data, nullptr) << when << ", attribute " << e.attribute;
      EXPECT_EQ(std::string(static_cast<char*>(data), it->second.size()), it->second) << when << ", attribute " << e.attribute;
      rbreleaseatt(data);
    }
  };
  for (const Step& step : steps) {
    set(step.attribute, step.count, step.bytes);
    // Checking after each step names the step that did the harm.
    check(db, record, ("after setting " + std::to_string(step.attribute)).c_str());
  }
  ASSERT_EQ(rbappendrec(db, record), 0);
  rbreleaserec(record);
  ASSERT_EQ(rbclosedatabase(db), 0);
  db = rbopendatabase(dictionary.c_str(), Win("types.db").c_str(), 0);
  ASSERT_GT(db, 0) << LastError();
  ASSERT_EQ(rbbeginquickread(db), 0);
  // The map still holds the state after the last step, which is what was appended.
  EXPECT_EQ(Walk(db, [&](rbrecord* r, int) { check(db, r, "read back"); }), 1);
  EXPECT_EQ(rbclosedatabase(db), 0);
}

// Gives each test an open database and a record holding just a position. The record is never
// appended, so these tests see attribute copying without the file in between.
class CopyTest : public RecbaseTest {
 protected:
  void SetUp() override {
    RecbaseTest::SetUp();
    db_ = rbcreatedatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str());
    ASSERT_GT(db_, 0) << LastError();
    record_ = rbnewrec(db_);
    ASSERT_EQ(rbsetatt(db_, record_, 1611, 3, position_), 0);
  }
  // Releases in reverse order of creation: the record, its database, then what the base fixture
  // set up.
  void TearDown() override {
    rbreleaserec(record_);
    rbclosedatabase(db_);
    RecbaseTest::TearDown();
  }
  short db_ = 0;
  rbrecord* record_ = nullptr;
  // Three doubles, 24 bytes; the buffer sizes in the first test are chosen around this.
  const double position_[3] = {1000.0, 2000.0, 3500.0};
};

// The count is the buffer size divided by 8, rounded down and capped at 3: 23 bytes take 2
// elements, 7 take none, and 100 still take 3. A negative size counts as no room.
TEST_F(CopyTest, BufferTakesWholeElementsUpToItsSize) {
  struct Case {
    int bufferSize;
    int count;
  } cases[] = {{24, 3}, {100, 3}, {16, 2}, {23, 2}, {8, 1}, {7, 0}, {0, 0}, {-8, 0}};
  for (const Case& c : cases) {
    double buffer[5] = {-1, -1, -1, -1, -1};
    int count = 99;
    void* result = rbcopyatt(db_, record_, 1611, &count, buffer, c.bufferSize);
    EXPECT_EQ(count, c.count) << c.bufferSize;
    // When nothing fits the result is null, even though a buffer was passed; the library does not
    // hand out an array of its own instead.
    EXPECT_EQ(result, c.count ? static_cast<void*>(buffer) : nullptr) << c.bufferSize;
    // Elements past the count must keep their -1, which shows that no partial element was written.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], i < c.count ? position_[i] : -1) << c.bufferSize;
  }
}

TEST_F(CopyTest, WithoutBufferTheLibraryHandsOutAnArray) {
  int count = 0;
  // A null buffer is what asks for an array, and the size of 0 does not limit it: all 3 elements
  // arrive. The caller has to release it.
  auto* array = static_cast<double*>(rbcopyatt(db_, record_, 1611, &count, nullptr, 0));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(array[2], 3500.0);
  rbreleaseatt(array);
  rbreleaseatt(array);  // a second release is refused, not a double free
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_ARGUMENT);
}

TEST_F(CopyTest, MissingAttributeCopiesNothing) {
  // The calculation dictionary knows 1102 and 1610, which this record lacks, but not 4242. Both
  // kinds of absence give the same answer: null, a count of 0 and an untouched buffer.
  for (int attribute : {1102, 1610, 4242}) {
    short floor = -2;
    int count = 7;
    EXPECT_EQ(rbcopyatt(db_, record_, attribute, &count, &floor, 2), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(floor, -2);
    count = 7;
    EXPECT_EQ(rbcopyatt(db_, record_, attribute, &count, nullptr, 0), nullptr);
    EXPECT_EQ(count, 0);
  }
  // Setting no elements removes an attribute.
  ASSERT_EQ(rbsetatt(db_, record_, 1611, 0, nullptr), 0);
  int count = 7;
  EXPECT_EQ(rbcopyatt(db_, record_, 1611, &count, nullptr, 0), nullptr);
  EXPECT_EQ(count, 0);
}

// A calculation database as the host writes it: position, floor and points of each part.
void WriteCalculationDatabase(const std::string& path, int records) {
  short db = rbcreatedatabase(CalculationDictionary().c_str(), path.c_str());
  ASSERT_GT(db, 0);
  // One record serves for all appends, as each append stores its present contents and each round
  // sets all three attributes anew.
  rbrecord* record = rbnewrec(db);
  for (int i = 0; i < records; ++i) {
    const double position[3] = {double(i), 0.0, double(i % 100)};
    const short floor = short(i / 1000);
    unsigned char points[2][36] = {};
    const float z[2] = {float(i % 7), float(i % 13)};
    // The height lies at byte 8 of a 36-byte point; the rest stays zero.
    for (int p = 0; p < 2; ++p) std::memcpy(points[p] + 8, &z[p], 4);
    rbsetatt(db, record, 1611, 3, position);
    rbsetatt(db, record, 1102, 1, &floor);
    rbsetatt(db, record, 1610, 2, points);
    ASSERT_EQ(rbappendrec(db, record), 0);
  }
  rbreleaserec(record);
  ASSERT_EQ(rbclosedatabase(db), 0);
}

// The highest point of the database, as the plug-in computes it (floors at z = floor * 3000).
double SystemTop(short db) {
  // Comes back unchanged if no record has a position, a floor and points.
  double top = -999999999.0;
  rbrecord* record = rbfirstrec(db);
  while (record) {
    double position[3] = {0, 0, 0};
    short floor = -2;
    int count = 0;
    rbcopyatt(db, record, 1611, &count, position, 24);
    // The count leads from one attribute to the next: without a position the floor is not asked
    // for, and without a floor the points are skipped. It is set back to 0 before each further
    // copy so that an old value cannot pass for a success.
    if (count != 0) {
      count = 0;
      rbcopyatt(db, record, 1102, &count, &floor, 2);
    }
    if (count != 0) {
      auto* points = static_cast<unsigned char*>(rbcopyatt(db, record, 1610, &count, nullptr, 0));
      for (int i = 0; points && i < count; ++i) {
        float z;
        std::memcpy(&z, points + 36 * i + 8, 4);
        // Record 1234 gives 1 * 3000 + 34 + 12 = 3046 with its higher point.
        top = std::max(top, floor * 3000.0 + position[2] + z);
      }
      rbreleaseatt(points);
    }
    // The next record is fetched before this one is released, because rbnextrec refuses a released
    // record.
    rbrecord* next = rbnextrec(db, record);
    rbreleaserec(record);
    record = next;
  }
  return top;
}

TEST_F(RecbaseTest, QuickReadWalksALargeDatabaseOnce) {
  const int kRecords = 10000;
  WriteCalculationDatabase(Win("calc.duc"), kRecords);
  double expected = -999999999.0;
  // The same sum worked out without the library. Record 9099 reaches the largest value, 9 * 3000 +
  // 99 + 12 = 27111. These are whole numbers that a double holds exactly, so comparing for
  // equality works.
  for (int i = 0; i < kRecords; ++i) expected = std::max(expected, (i / 1000) * 3000.0 + i % 100 + std::max(i % 7, i % 13));

  short quick = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  // The same file is open twice under two handles, and quick mode is switched on for one of them
  // alone.
  short plain = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  ASSERT_GT(quick, 0) << LastError();
  ASSERT_GT(plain, 0) << LastError();
  EXPECT_NE(quick, plain);
  ASSERT_EQ(rbbeginquickread(quick), 0) << LastError();
  EXPECT_EQ(SystemTop(quick), expected);
  EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
  EXPECT_EQ(rbendquick(quick), 0);
  EXPECT_EQ(SystemTop(plain), expected);
  EXPECT_EQ(rbclosedatabase(quick), 0);
  EXPECT_EQ(rbclosedatabase(plain), 0);
}

TEST_F(RecbaseTest, WalkGoesFirstToNextAndRecordsOutliveQuickMode) {
  WriteCalculationDatabase(Win("calc.duc"), 5);
  short db = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  ASSERT_GT(db, 0);
  ASSERT_EQ(rbbeginquickread(db), 0);
  std::vector<double> xs;
  EXPECT_EQ(Walk(db,
                 [&](rbrecord* record, int) {
                   double position[3];
                   int count = 0;
                   rbcopyatt(db, record, 1611, &count, position, 24);
                   xs.push_back(position[0]);
                 }),
            5);
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 4}));

  // A record stays readable after quick mode ends; one released is refused.
  rbrecord* first = rbfirstrec(db);
  rbrecord* second = rbnextrec(db, first);
  ASSERT_NE(second, nullptr);
  rbreleaserec(first);
  // The released handle is recognised and answered with null and an error code.
  EXPECT_EQ(rbnextrec(db, first), nullptr);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
  EXPECT_EQ(rbendquick(db), 0);
  double position[3];
  int count = 0;
  // This record was fetched in quick mode and must give its values after the mode has ended, and
  // also lead on to the third.
  EXPECT_NE(rbcopyatt(db, second, 1611, &count, position, 24), nullptr);
  EXPECT_EQ(position[0], 1.0);
  rbrecord* third = rbnextrec(db, second);
  rbreleaserec(second);
  ASSERT_NE(third, nullptr);
  rbreleaserec(third);

  // One read in quick mode, changed there, outlives its database closed without leaving the
  // mode, and is appended to another.
  ASSERT_EQ(rbbeginquickread(db), 0);
  first = rbfirstrec(db);
  rbrecord* kept = rbnextrec(db, first);
  rbreleaserec(first);
  ASSERT_NE(kept, nullptr);
  const short floor = 7;
  // Changes the record in memory; its floor in the file was 0, as 1 / 1000 is 0.
  ASSERT_EQ(rbsetatt(db, kept, 1102, 1, &floor), 0);
  EXPECT_EQ(rbclosedatabase(db), 0);
  short copy = rbcreatedatabase(CalculationDictionary().c_str(), Win("copy.duc").c_str());
  ASSERT_GT(copy, 0);
  // A record is not bound to the database it came from, which is closed by now. Both databases use
  // the same dictionary, so the attributes mean the same in each.
  ASSERT_EQ(rbappendrec(copy, kept), 0);
  ASSERT_EQ(rbclosedatabase(copy), 0);
  rbreleaserec(kept);
  copy = rbopendatabase(CalculationDictionary().c_str(), Win("copy.duc").c_str(), 0);
  ASSERT_GT(copy, 0) << LastError();
  rbrecord* back = rbfirstrec(copy);
  ASSERT_NE(back, nullptr) << LastError();
  // Starts at 0, so the 7 below has to come from the new file.
  short floorBack = 0;
  EXPECT_NE(rbcopyatt(copy, back, 1611, &count, position, 24), nullptr);
  // The untouched position came along with the changed floor.
  EXPECT_EQ(position[0], 1.0);
  EXPECT_NE(rbcopyatt(copy, back, 1102, &count, &floorBack, 2), nullptr);
  EXPECT_EQ(floorBack, 7);
  rbreleaserec(back);
  EXPECT_EQ(rbclosedatabase(copy), 0);
}

TEST_F(RecbaseTest, EmptyDatabaseHasNoFirstRecord) {
  WriteCalculationDatabase(Win("calc.duc"), 0);
  short db = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  ASSERT_GT(db, 0) << LastError();
  ASSERT_EQ(rbbeginquickread(db), 0);
  EXPECT_EQ(rbfirstrec(db), nullptr);
  // Null with no error means that there are no records; a failed read would leave a code.
  EXPECT_EQ(rblasterror(nullptr, 0), 0);
  EXPECT_EQ(rbendquick(db), 0);
  EXPECT_EQ(rbclosedatabase(db), 0);
}

TEST_F(RecbaseTest, CalculationDictionaryDescribesTheHostsAttributes) {
  short db = rbcreatedatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str());
  ASSERT_GT(db, 0) << LastError();
  std::map<int, std::string> names;
  // rbattinfo takes an index from 0 up to the count and returns the attribute's number, so the map
  // does not depend on the order in the dictionary.
  for (int i = 0; i < rbattcount(db); ++i) {
    int number = 0;
    char name[64];
    ASSERT_EQ(rbattinfo(db, i, &number, name, sizeof name), 0);
    names[number] = name;
  }
  EXPECT_EQ(names, (std::map<int, std::string>{{1001, "part_id"}, {1002, "system_id"}, {1003, "part_type"},
                                              {1102, "floor"}, {1610, "points"}, {1611, "position"}}));
  // Element sizes: the floor takes 2 bytes, a point 36, a coordinate 8.
  rbrecord* record = rbnewrec(db);
  unsigned char point[36] = {};
  const float z = 120.5f;
  std::memcpy(point + 8, &z, 4);
  ASSERT_EQ(rbsetatt(db, record, 1610, 1, point), 0);
  char text[128];
  rbformatatt(db, record, 1610, text, sizeof text);
  // The first 20 bytes of the point show as five numbers, with the height as the third, and the
  // last 16 as 32 hex digits. 120.5 has an exact float value, so the text is exact too.
  EXPECT_STREQ(text, "(0, 0, 120.5, 0, 0, 00000000000000000000000000000000)");
  // A negative floor shows that the 2 bytes are read as signed.
  const short floor = -3;
  ASSERT_EQ(rbsetatt(db, record, 1102, 1, &floor), 0);
  rbformatatt(db, record, 1102, text, sizeof text);
  EXPECT_STREQ(text, "-3");
  rbreleaserec(record);
  EXPECT_EQ(rbclosedatabase(db), 0);
}

}  // namespace
