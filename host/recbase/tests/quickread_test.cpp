// Quick-read mode reads the file a large block at a time: records across block boundaries, a
// record larger than a block, records kept while the walk moves on to later blocks, damage
// found far into the file, and records whose layouts change from one to the next all read as a
// plain walk reads them.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "recbase_fixture.h"

namespace {

constexpr size_t kHeader = 40;
constexpr int kPointSize = 36;

// What record `i` of a generated database carries: its position x is i; every seventh record
// has no floor, every fifth a different number of points, and record `large` (if any) a
// number of points that makes it larger than a block.
struct Generated {
  int records;
  int large = -1;
  int Points(int i) const { return i == large ? 12000 : 1 + i % 5; }
  bool HasFloor(int i) const { return i % 7 != 3; }
};

void WriteGenerated(const std::string& path, const Generated& g) {
  short db = rbcreatedatabase(CalculationDictionary().c_str(), path.c_str());
  ASSERT_GT(db, 0);
  for (int i = 0; i < g.records; ++i) {
    rbrecord* record = rbnewrec(db);
    const double position[3] = {double(i), 1.0, 2.0};
    ASSERT_EQ(rbsetatt(db, record, 1611, 3, position), 0);
    if (g.HasFloor(i)) {
      const short floor = short(i % 100);
      ASSERT_EQ(rbsetatt(db, record, 1102, 1, &floor), 0);
    }
    std::vector<unsigned char> points(size_t(g.Points(i)) * kPointSize);
    for (int p = 0; p < g.Points(i); ++p) {
      const float z = float(i + p);
      std::memcpy(&points[size_t(p) * kPointSize + 8], &z, 4);
    }
    ASSERT_EQ(rbsetatt(db, record, 1610, g.Points(i), points.data()), 0);
    ASSERT_EQ(rbappendrec(db, record), 0);
    rbreleaserec(record);
  }
  ASSERT_EQ(rbclosedatabase(db), 0);
}

// Checks that `record` is record `i` of `g`; false with a failure when it is not.
bool IsGenerated(short db, rbrecord* record, const Generated& g, int i) {
  double position[3] = {-1, -1, -1};
  int count = 0;
  if (!rbcopyatt(db, record, 1611, &count, position, sizeof position) || count != 3 || position[0] != i) {
    ADD_FAILURE() << "record " << i << ": position " << position[0] << ", " << count << " elements";
    return false;
  }
  short floor = -1;
  count = 0;
  rbcopyatt(db, record, 1102, &count, &floor, sizeof floor);
  if (g.HasFloor(i) ? (count != 1 || floor != i % 100) : count != 0) {
    ADD_FAILURE() << "record " << i << ": floor " << floor << ", " << count << " elements";
    return false;
  }
  auto* points = static_cast<unsigned char*>(rbcopyatt(db, record, 1610, &count, nullptr, 0));
  bool ok = points && count == g.Points(i);
  for (int p = 0; ok && p < count; ++p) {
    float z;
    std::memcpy(&z, points + size_t(p) * kPointSize + 8, 4);
    ok = z == float(i + p);
  }
  rbreleaseatt(points);
  if (!ok) ADD_FAILURE() << "record " << i << ": points wrong (" << count << ")";
  return ok;
}

class QuickReadTest : public RecbaseTest {
 protected:
  // Walks the database in quick-read mode or with plain reads, checking every record; the
  // number of records read.
  int WalkGenerated(const std::string& path, const Generated& g, bool quick) {
    short db = rbopendatabase(CalculationDictionary().c_str(), path.c_str(), 0);
    EXPECT_GT(db, 0) << LastError();
    if (db <= 0) return -1;
    if (quick) {
      EXPECT_EQ(rbbeginquickread(db), 0);
    }
    int seen = 0;
    bool ok = true;
    Walk(db, [&](rbrecord* record, int i) {
      ok = ok && IsGenerated(db, record, g, i);
      ++seen;
    });
    if (quick) {
      EXPECT_EQ(rbendquick(db), 0);
    }
    EXPECT_EQ(rbclosedatabase(db), 0);
    return ok ? seen : -1;
  }
};

TEST_F(QuickReadTest, RecordsAcrossBlocksAndOneLargerThanABlockReadAsPlainReadsDo) {
  // About 25 000 records of 60 to 200 bytes, several blocks' worth, with one of 432 000 bytes.
  const Generated g{25000, 9000};
  WriteGenerated(Win("calc.duc"), g);
  for (bool quick : {true, false}) {
    EXPECT_EQ(WalkGenerated(Win("calc.duc"), g, quick), g.records) << (quick ? "quick" : "plain");
    EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
  }
}

TEST_F(QuickReadTest, RecordsKeptWhileTheWalkMovesOnStayIntact) {
  const Generated g{20000};
  WriteGenerated(Win("calc.duc"), g);
  short db = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  ASSERT_GT(db, 0);
  ASSERT_EQ(rbbeginquickread(db), 0);
  // Every thousandth record is kept until the walk has passed the whole file.
  std::vector<std::pair<int, rbrecord*>> kept;
  rbrecord* record = rbfirstrec(db);
  for (int i = 0; record; ++i) {
    rbrecord* next = rbnextrec(db, record);
    if (i % 1000 == 0) {
      kept.emplace_back(i, record);
    } else {
      rbreleaserec(record);
    }
    record = next;
  }
  EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
  ASSERT_EQ(kept.size(), 20u);
  for (const auto& k : kept) EXPECT_TRUE(IsGenerated(db, k.second, g, k.first));
  // ... also after quick-read mode has ended and a new walk has begun.
  EXPECT_EQ(rbendquick(db), 0);
  ASSERT_EQ(rbbeginquickread(db), 0);
  rbrecord* first = rbfirstrec(db);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(IsGenerated(db, first, g, 0));
  rbreleaserec(first);
  for (const auto& k : kept) {
    EXPECT_TRUE(IsGenerated(db, k.second, g, k.first));
    rbreleaserec(k.second);
  }
  EXPECT_EQ(rbclosedatabase(db), 0);
}

TEST_F(QuickReadTest, AWalkBegunAnewMidwayReadsFromTheFirstRecordAgain) {
  const Generated g{20000};
  WriteGenerated(Win("calc.duc"), g);
  short db = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
  ASSERT_GT(db, 0);
  ASSERT_EQ(rbbeginquickread(db), 0);
  // Several blocks into the file, a record is kept and the walk starts over, twice.
  rbrecord* kept = nullptr;
  for (int walk = 0; walk < 2; ++walk) {
    rbrecord* record = rbfirstrec(db);
    for (int i = 0; record && i < 12000; ++i) {
      ASSERT_TRUE(IsGenerated(db, record, g, i));
      rbrecord* next = rbnextrec(db, record);
      if (i == 11000 && !kept) kept = record;
      else rbreleaserec(record);
      record = next;
    }
    rbreleaserec(record);
  }
  int seen = 0;
  Walk(db, [&](rbrecord* record, int i) {
    EXPECT_TRUE(IsGenerated(db, record, g, i));
    ++seen;
  });
  EXPECT_EQ(seen, g.records);
  EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(IsGenerated(db, kept, g, 11000));
  rbreleaserec(kept);
  EXPECT_EQ(rbendquick(db), 0);
  EXPECT_EQ(rbclosedatabase(db), 0);
}

TEST_F(QuickReadTest, DamageFarIntoTheFileEndsBothWalksAtTheSameRecord) {
  const Generated g{20000};
  WriteGenerated(Win("calc.duc"), g);
  const std::string valid = ReadBytes("calc.duc");
  // The offsets of every record.
  std::vector<size_t> offsets;
  for (size_t at = kHeader; at < valid.size(); at += 8 + GetU32(valid, at)) offsets.push_back(at);
  ASSERT_EQ(offsets.size(), size_t(g.records));
  struct Case {
    const char* what;
    int record;  // 0-based, the one damaged
    void (*damage)(std::string&, size_t at);
    const char* sentence;
  } cases[] = {
      {"checksum", 15000, [](std::string& b, size_t at) { b[at + 20] ^= 1; }, "is damaged: its checksum does not match"},
      {"checksum of the first record", 0, [](std::string& b, size_t at) { b[at + 9] ^= 1; }, "its checksum does not match"},
      {"checksum of the last record", 19999, [](std::string& b, size_t at) { b[at + 9] ^= 1; }, "its checksum"},
      {"length past the end", 12345, [](std::string& b, size_t at) { PutU32(b, at, 0x7FFFFFF0); }, "more than the file holds"},
      {"attribute not in the dictionary",
       17777,
       [](std::string& b, size_t at) {
         PutU32(b, at + 8 + 4, 77);
         PutU32(b, at + 4, TestCrc32c(b, at + 8, GetU32(b, at)));
       },
       "attribute 77, is not in the dictionary"},
  };
  for (const Case& c : cases) {
    std::string bytes = valid;
    c.damage(bytes, offsets[size_t(c.record)]);
    const std::string path = WriteBytes("damaged.duc", bytes);
    for (bool quick : {true, false}) {
      short db = rbopendatabase(CalculationDictionary().c_str(), path.c_str(), 0);
      ASSERT_GT(db, 0) << c.what;
      if (quick) {
        ASSERT_EQ(rbbeginquickread(db), 0);
      }
      EXPECT_EQ(Walk(db), c.record) << c.what << (quick ? " (quick)" : " (plain)");
      EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_FORMAT) << c.what;
      const std::string error = LastError();
      EXPECT_NE(error.find("Record " + std::to_string(c.record + 1) + " of"), std::string::npos) << error;
      EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
      EXPECT_EQ(rbclosedatabase(db), 0);
    }
  }
}

TEST_F(QuickReadTest, ChangingLayoutsAreDecodedRecordByRecord) {
  // Consecutive records that share a layout except for one count, an attribute, its order or
  // an attribute of no elements in the file.
  const std::string dictionary = WriteBytes("layouts.ddq",
                                            "RECBASE DICTIONARY 1\n"
                                            "attribute 1 int32 4 a\n"
                                            "attribute 2 int16 2 b\n"
                                            "attribute 3 double 8 c\n");
  struct Record {
    std::vector<std::pair<int, int>> attributes;  // number, elements
  } records[] = {
      {{{1, 2}, {2, 1}, {3, 1}}}, {{{1, 2}, {2, 1}, {3, 1}}}, {{{1, 3}, {2, 1}, {3, 1}}}, {{{1, 2}, {2, 1}, {3, 1}}},
      {{{2, 1}, {1, 2}, {3, 1}}}, {{{1, 2}, {3, 1}}},         {{}},                       {{{3, 4}}},
      {{{1, 2}, {2, 1}, {3, 1}}}, {{{1, 2}, {2, 1}, {3, 1}}},
  };
  // Values: attribute a holds its record's index and position, b the record's index, c the
  // record's index plus a half.
  short db = rbcreatedatabase(dictionary.c_str(), Win("layouts.db").c_str());
  ASSERT_GT(db, 0);
  for (int r = 0; r < int(std::size(records)); ++r) {
    rbrecord* record = rbnewrec(db);
    for (const auto& [number, elements] : records[r].attributes) {
      std::vector<unsigned char> bytes(64);
      for (int e = 0; e < elements; ++e) {
        if (number == 1) {
          const int32_t v = r * 100 + e;
          std::memcpy(&bytes[size_t(e) * 4], &v, 4);
        } else if (number == 2) {
          const int16_t v = int16_t(r);
          std::memcpy(&bytes[size_t(e) * 2], &v, 2);
        } else {
          const double v = r + 0.5 + e;
          std::memcpy(&bytes[size_t(e) * 8], &v, 8);
        }
      }
      ASSERT_EQ(rbsetatt(db, record, number, elements, bytes.data()), 0);
    }
    ASSERT_EQ(rbappendrec(db, record), 0);
    rbreleaserec(record);
  }
  ASSERT_EQ(rbclosedatabase(db), 0);

  // The writer leaves out attributes of no elements; two records that carry one, made by hand,
  // go at the end of the file.
  std::string bytes = ReadBytes("layouts.db");
  std::string body;
  body.append("\x02\x00\x00\x00", 4);
  body.append("\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 12);  // b, no elements
  body.append("\x03\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00", 12);  // c, one element
  const double last = 42.5;
  body.append(reinterpret_cast<const char*>(&last), 8);
  std::string frame(8, '\0');
  PutU32(frame, 0, uint32_t(body.size()));
  PutU32(frame, 4, TestCrc32c(body, 0, body.size()));
  bytes += frame + body + frame + body;
  PutU32(bytes, 16, GetU32(bytes, 16) + 2);
  PutU32(bytes, 24, uint32_t(bytes.size()));
  PutU32(bytes, 36, TestCrc32c(bytes, 0, 36));
  const std::string path = WriteBytes("layouts.db", bytes);

  for (bool quick : {true, false}) {
    db = rbopendatabase(dictionary.c_str(), path.c_str(), 0);
    ASSERT_GT(db, 0) << LastError();
    if (quick) {
      ASSERT_EQ(rbbeginquickread(db), 0);
    }
    const int seen = Walk(db, [&](rbrecord* record, int r) {
      std::vector<std::pair<int, int>> expected =
          r < int(std::size(records)) ? records[r].attributes : std::vector<std::pair<int, int>>{{3, 1}};
      for (int number : {1, 2, 3}) {
        int elements = 0;
        for (const auto& a : expected)
          if (a.first == number) elements = a.second;
        int count = -1;
        auto* data = static_cast<unsigned char*>(rbcopyatt(db, record, number, &count, nullptr, 0));
        EXPECT_EQ(count, elements) << "record " << r << ", attribute " << number;
        for (int e = 0; data && e < count; ++e) {
          if (number == 1) {
            int32_t v;
            std::memcpy(&v, data + e * 4, 4);
            EXPECT_EQ(v, r * 100 + e) << "record " << r;
          } else if (number == 2) {
            int16_t v;
            std::memcpy(&v, data + e * 2, 2);
            EXPECT_EQ(v, r) << "record " << r;
          } else {
            double v;
            std::memcpy(&v, data + e * 8, 8);
            EXPECT_EQ(v, r < int(std::size(records)) ? r + 0.5 + e : last) << "record " << r;
          }
        }
        rbreleaseatt(data);
      }
    });
    EXPECT_EQ(seen, int(std::size(records)) + 2);
    EXPECT_EQ(rblasterror(nullptr, 0), 0) << LastError();
    EXPECT_EQ(rbclosedatabase(db), 0);
  }
}

}  // namespace
