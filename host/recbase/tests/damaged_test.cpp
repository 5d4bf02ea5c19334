// Damaged and foreign files: the open fails or the walk ends early, and nothing is read past the
// end of the file (the sanitizer build checks that).
#include <functional>
#include <random>
#include <string>

#include "recbase_fixture.h"

namespace {

// Builds a small valid database, spoils a copy of its bytes in one way per case, and checks where
// the reader notices: at the open, or during the walk. A case states the open result, how many
// records come back first and which error is left behind. Cases that alter checksummed bytes may
// recompute the checksum, so that a later check has to catch the change. Two further tests cover a
// dictionary that disagrees with the file and paths that lead nowhere.
constexpr size_t kHeader = 40;

class DamagedTest : public RecbaseTest {
 protected:
  // A database of three records; the offsets of records 2 and 3.
  std::string ValidDatabase(size_t* second = nullptr, size_t* third = nullptr) {
    // EXPECT is used here instead of ASSERT, because an ASSERT returns without a value and this
    // function returns a string.
    short db = rbcreatedatabase(CalculationDictionary().c_str(), Win("valid.duc").c_str());
    EXPECT_GT(db, 0);
    for (int i = 0; i < 3; ++i) {
      rbrecord* record = rbnewrec(db);
      const double position[3] = {1, 2, double(i)};
      const short floor = 1;
      unsigned char points[36 * 2] = {};
      rbsetatt(db, record, 1611, 3, position);
      rbsetatt(db, record, 1102, 1, &floor);
      rbsetatt(db, record, 1610, 2, points);
      rbappendrec(db, record);
      rbreleaserec(record);
    }
    // The bytes are read after the close, once the database is complete.
    EXPECT_EQ(rbclosedatabase(db), 0);
    std::string bytes = ReadBytes("valid.duc");
    // A record is framed by 8 bytes, its length and its checksum, so the next one starts at offset
    // + 8 + length. If the first record at 40 had a length of 100, the second would start at 148.
    const size_t s = kHeader + 8 + GetU32(bytes, kHeader);
    if (second) *second = s;
    if (third) *third = s + 8 + GetU32(bytes, s);
    return bytes;
  }
};

// The checksum in the last 4 bytes of the header covers the 36 before it. Recomputing it after an
// edit lets the header pass that check, so the edited value itself is tested.
void FixHeader(std::string& bytes) { PutU32(bytes, 36, TestCrc32c(bytes, 0, 36)); }
// The checksum covers the payload and not the length in front of it. That length is read from the
// bytes to find the range, so it must still be true: the cases that spoil a length leave this call
// out.
void FixRecord(std::string& bytes, size_t at) { PutU32(bytes, at + 4, TestCrc32c(bytes, at + 8, GetU32(bytes, at))); }

// Damage to the second record must leave 1 record walked, damage to the third 2, since a record is
// checked when the walk reaches it.
TEST_F(DamagedTest, DamageIsFoundAtOpenOrEndsTheWalk) {
  size_t second = 0, third = 0;
  const std::string valid = ValidDatabase(&second, &third);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    // A successful open returns a handle above 0, so 0 can stand for success here. With an error
    // code the two fields below go unused.
    int openResult;  // 0: opens
    int records;     // walked before the walk ends
    // Tells a walk that reached the true end from one cut short. With a header count of 2 the walk
    // yields 2 records, and the error alone reveals the third.
    int walkError;
  } cases[] = {
      {"intact", [](std::string&) {}, 0, 3, 0},
      // The library's checksums are those of the bit-by-bit CRC-32C here.
      {"checksums recomputed", [&](std::string& b) { FixHeader(b); FixRecord(b, second); FixRecord(b, third); }, 0, 3, 0},
      {"empty file", [](std::string& b) { b.clear(); }, RB_ERR_FORMAT, 0, 0},
      {"cut inside the header", [](std::string& b) { b.resize(39); }, RB_ERR_FORMAT, 0, 0},
      {"header alone", [](std::string& b) { b.resize(kHeader); }, RB_ERR_FORMAT, 0, 0},
      {"cut inside a record frame", [&](std::string& b) { b.resize(second + 5); }, RB_ERR_FORMAT, 0, 0},
      {"cut inside a record", [&](std::string& b) { b.resize(third - 1); }, RB_ERR_FORMAT, 0, 0},
      {"last byte missing", [](std::string& b) { b.pop_back(); }, RB_ERR_FORMAT, 0, 0},
      {"bytes after the end", [](std::string& b) { b += "xx"; }, RB_ERR_FORMAT, 0, 0},
      {"wrong magic", [](std::string& b) { b[0] = 'X'; }, RB_ERR_FORMAT, 0, 0},
      {"unfinished (zero magic)", [](std::string& b) { b.replace(0, 8, 8, '\0'); }, RB_ERR_FORMAT, 0, 0},
      {"earlier version", [](std::string& b) { PutU32(b, 8, 1); FixHeader(b); }, RB_ERR_FORMAT, 0, 0},
      {"later version", [](std::string& b) { PutU32(b, 8, 3); FixHeader(b); }, RB_ERR_FORMAT, 0, 0},
      {"header checksum", [](std::string& b) { b[20] ^= 1; }, RB_ERR_FORMAT, 0, 0},
      {"more records than the size holds", [](std::string& b) { PutU32(b, 16, 1000000); FixHeader(b); }, RB_ERR_FORMAT, 0, 0},
      {"one record more than written", [](std::string& b) { PutU32(b, 16, 4); FixHeader(b); }, 0, 3, RB_ERR_FORMAT},
      {"one record less than written", [](std::string& b) { PutU32(b, 16, 2); FixHeader(b); }, 0, 2, RB_ERR_FORMAT},
      {"record length past the end", [&](std::string& b) { PutU32(b, second, 0x7FFFFFF0); }, 0, 1, RB_ERR_FORMAT},
      {"record length below the minimum", [&](std::string& b) { PutU32(b, second, 2); }, 0, 1, RB_ERR_FORMAT},
      {"record checksum", [&](std::string& b) { b[second + 20] ^= 0x40; }, 0, 1, RB_ERR_FORMAT},
      {"attribute count past the record",
       [&](std::string& b) { PutU32(b, second + 8, 200); FixRecord(b, second); }, 0, 1, RB_ERR_FORMAT},
      {"element count past the record",
       [&](std::string& b) { PutU32(b, third + 8 + 4 + 8, 0xFFFFFFFF); FixRecord(b, third); }, 0, 2, RB_ERR_FORMAT},
      {"element size against the dictionary",
       [&](std::string& b) { PutU32(b, third + 8 + 4 + 4, 4); PutU32(b, third + 8 + 4 + 8, 6); FixRecord(b, third); }, 0, 2,
       RB_ERR_FORMAT},
      {"attribute missing from the dictionary",
       [&](std::string& b) { PutU32(b, second + 8 + 4, 77); FixRecord(b, second); }, 0, 1, RB_ERR_FORMAT},
      {"random bytes",
       [](std::string& b) {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated.
         std::mt19937 random(7);
         for (char& c : b) c = char(random());
       },
       RB_ERR_FORMAT, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so damage does not add up and the offsets of records 2 and 3
    // stay right.
    std::string bytes = valid;
    c.damage(bytes);
    const std::string path = WriteBytes("damaged.duc", bytes);
    // Quick and plain reading must stop at the same record with the same error.
    for (bool quick : {true, false}) {
      short db = rbopendatabase(CalculationDictionary().c_str(), path.c_str(), 0);
      if (c.openResult != 0) {
        EXPECT_EQ(db, c.openResult) << c.what;
        EXPECT_FALSE(LastError().empty()) << c.what;
        // A failed open gave no handle, so there is nothing to walk or close.
        continue;
      }
      ASSERT_GT(db, 0) << c.what << ": " << LastError();
      if (quick) {
        ASSERT_EQ(rbbeginquickread(db), 0) << c.what;
      }
      EXPECT_EQ(Walk(db), c.records) << c.what;
      // Asked straight after the walk, before the calls that end quick mode and close the
      // database.
      EXPECT_EQ(rblasterror(nullptr, 0), c.walkError) << c.what << ": " << LastError();
      if (quick) {
        EXPECT_EQ(rbendquick(db), 0);
      }
      EXPECT_EQ(rbclosedatabase(db), 0);
    }
  }
}

TEST_F(DamagedTest, AttributeSizeDisagreeingWithTheDictionaryIsAnErrorOfItsRecord) {
  // Written with a dictionary whose floor is 32 bits wide, read with the one whose floor is 16.
  const std::string wide = WriteBytes("wide.ddq",
                                     "RECBASE DICTIONARY 1\n"
                                     "attribute 1611 double 8 position\n"
                                     "attribute 1102 int32 4 floor\n");
  short db = rbcreatedatabase(wide.c_str(), Win("wide.duc").c_str());
  ASSERT_GT(db, 0);
  rbrecord* record = rbnewrec(db);
  const double position[3] = {0, 0, 0};
  rbsetatt(db, record, 1611, 3, position);
  ASSERT_EQ(rbappendrec(db, record), 0);  // the first record lacks the floor
  const int32_t floor = 2;
  // The record keeps its contents after an append, so the next two records carry the position as
  // well as the 4-byte floor.
  rbsetatt(db, record, 1102, 1, &floor);
  ASSERT_EQ(rbappendrec(db, record), 0);
  ASSERT_EQ(rbappendrec(db, record), 0);
  rbreleaserec(record);
  ASSERT_EQ(rbclosedatabase(db), 0);

  db = rbopendatabase(CalculationDictionary().c_str(), Win("wide.duc").c_str(), 0);
  ASSERT_GT(db, 0);
  // The open succeeds, as the mismatch lies in the records. The first has just a position, whose
  // size both dictionaries agree on; the second brings the wide floor and ends the walk at 1.
  EXPECT_EQ(Walk(db), 1);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_FORMAT);
  EXPECT_NE(LastError().find("attribute 1102, has elements of 4 bytes where the dictionary says 2"), std::string::npos)
      << LastError();
  rbclosedatabase(db);
}

TEST_F(DamagedTest, MissingFilesAndFoldersFailToOpen) {
  struct Case {
    std::string dictionary, database;
    int result;
  } cases[] = {
      {CalculationDictionary(), Win("missing.duc"), RB_ERR_FILE},
      {CalculationDictionary(), Win(""), RB_ERR_FILE},
      {Win("missing.ddq"), Win("missing.duc"), RB_ERR_DICTIONARY},
  };
  // With both paths missing the dictionary's error is the one reported. The message must contain
  // the path that the error is about.
  for (const Case& c : cases) {
    EXPECT_EQ(rbopendatabase(c.dictionary.c_str(), c.database.c_str(), 0), c.result) << c.database;
    EXPECT_NE(LastError().find(c.result == RB_ERR_FILE ? c.database : c.dictionary), std::string::npos) << LastError();
  }
  // Creating a database does not create the folders on the way to it.
  EXPECT_EQ(rbcreatedatabase(CalculationDictionary().c_str(), Win("no/such/folder.duc").c_str()), RB_ERR_FILE);
}

}  // namespace
