// Handles and records that are unknown, closed, released or of the wrong kind are refused with
// an error, never followed.
#include <cstring>
#include <string>
#include <vector>

#include "recbase_fixture.h"

namespace {

// Checks that the library refuses bad handles, records and array pointers with an error code, and
// that refused calls leave live objects usable. The fixture prepares three handles for the tests:
// one open for writing, one open for reading on a database with a single record, and one already
// closed. Calls that return a pointer or nothing have no code to give back, so the tests read it
// from rblasterror straight afterwards. One test without the fixture covers the warning mode.
class HandlesTest : public RecbaseTest {
 protected:
  void SetUp() override {
    // The base comes first because it makes the folder that Win() points into.
    RecbaseTest::SetUp();
    writing_ = rbcreatedatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str());
    ASSERT_GT(writing_, 0);
    rbrecord* record = rbnewrec(writing_);
    const short floor = 1;
    rbsetatt(writing_, record, 1102, 1, &floor);
    rbappendrec(writing_, record);
    rbreleaserec(record);
    // The file must be complete and closed before it is opened for reading below.
    ASSERT_EQ(rbclosedatabase(writing_), 0);
    // Keeps the number of the closed handle, as writing_ goes on to hold the second database.
    closed_ = writing_;
    writing_ = rbcreatedatabase(CalculationDictionary().c_str(), Win("other.duc").c_str());
    reading_ = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0);
    ASSERT_GT(writing_, 0);
    ASSERT_GT(reading_, 0);
  }
  void TearDown() override {
    // Closed before the base removes the folder. The results are not checked: if SetUp stopped
    // early, a handle may still be 0, which the close merely refuses.
    rbclosedatabase(reading_);
    rbclosedatabase(writing_);
    RecbaseTest::TearDown();
  }
  short writing_ = 0, reading_ = 0, closed_ = 0;
};

TEST_F(HandlesTest, UnknownAndClosedHandlesAreRefused) {
  EXPECT_NE(closed_, reading_);  // a closed handle is not given out again at once
  for (short bad : {short(0), short(-1), short(999), closed_}) {
    // Starts at 5 so that the check for 0 below proves the refused copy has reset it.
    int count = 5;
    short floor = 0;
    EXPECT_EQ(rbbeginquickread(bad), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbendquick(bad), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbfirstrec(bad), nullptr) << bad;
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbcopyatt(bad, nullptr, 1102, &count, &floor, 2), nullptr) << bad;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rbnewrec(bad), nullptr) << bad;
    EXPECT_EQ(rbsetatt(bad, nullptr, 1102, 1, &floor), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbappendrec(bad, nullptr), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbattcount(bad), RB_ERR_HANDLE) << bad;
    EXPECT_EQ(rbclosedatabase(bad), RB_ERR_HANDLE) << bad;
  }
}

TEST_F(HandlesTest, ReadingAndWritingCallsKeepToTheirKind) {
  EXPECT_EQ(rbbeginquickread(writing_), RB_ERR_MODE);
  EXPECT_EQ(rbfirstrec(writing_), nullptr);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_MODE);
  EXPECT_EQ(rbendquick(reading_), RB_ERR_MODE);  // not begun
  // A record can be made on a database open for reading; only appending it there is refused.
  rbrecord* record = rbnewrec(reading_);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(rbappendrec(reading_, record), RB_ERR_MODE);
  EXPECT_EQ(rbnextrec(reading_, record), nullptr);  // not read from the file
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
  rbreleaserec(record);
  EXPECT_EQ(rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 1), RB_ERR_ARGUMENT);
}

TEST_F(HandlesTest, RecordsAreCheckedBeforeUse) {
  rbrecord* read = rbfirstrec(reading_);
  ASSERT_NE(read, nullptr);
  int count = 5;
  short floor = 0;
  // A record of another database, a released one, and none at all.
  EXPECT_EQ(rbcopyatt(writing_, read, 1102, &count, &floor, 2), nullptr);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
  EXPECT_EQ(rbsetatt(writing_, read, 1102, 1, &floor), RB_ERR_HANDLE);
  // ... which may still be appended where the dictionary describes it alike.
  EXPECT_EQ(rbappendrec(writing_, read), 0);
  rbreleaserec(read);
  // The second release of the same record is the one that must leave RB_ERR_HANDLE.
  rbreleaserec(read);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
  EXPECT_EQ(rbcopyatt(reading_, read, 1102, &count, &floor, 2), nullptr);
  EXPECT_EQ(rbnextrec(reading_, read), nullptr);
  EXPECT_EQ(rbappendrec(writing_, read), RB_ERR_HANDLE);
  EXPECT_EQ(rbcopyatt(reading_, nullptr, 1102, &count, nullptr, 0), nullptr);
  EXPECT_EQ(rbnextrec(reading_, nullptr), nullptr);
  rbreleaserec(nullptr);
  rbreleaseatt(nullptr);
  int local = 0;
  // An address that rbcopyatt never gave out. A bad array is reported as RB_ERR_ARGUMENT, a bad
  // record as RB_ERR_HANDLE.
  rbreleaseatt(&local);
  EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_ARGUMENT);
}

TEST_F(HandlesTest, PointersIntoLiveRecordsAndArraysAreRefused) {
  // More records and arrays live at once than the pools hold at first, arrays of sizes from a
  // few bytes to more than the largest the pools keep.
  std::vector<rbrecord*> records;
  for (int i = 0; i < 300; ++i) {
    rbrecord* record = rbnewrec(writing_);
    ASSERT_NE(record, nullptr);
    const short floor = short(i);
    ASSERT_EQ(rbsetatt(writing_, record, 1102, 1, &floor), 0);
    records.push_back(record);
  }
  std::vector<unsigned char> points(36 * 3000);
  // The bytes repeat only every 256, so a copy shifted by a few bytes would not compare equal.
  // Byte 37, for example, is 259 cut to 3.
  for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<unsigned char>(i * 7);
  std::vector<std::pair<unsigned char*, int>> arrays;
  for (int round = 0; round < 20; ++round) {
    for (int n : {1, 3, 20, 200, 1000, 3000}) {
      // Replaces the attribute in the same record each time; arrays copied out earlier must keep
      // their contents, which the comparison below checks.
      ASSERT_EQ(rbsetatt(writing_, records[0], 1610, n, points.data()), 0);
      int count = 0;
      // With no buffer passed, the library supplies the array and the caller gives it back with
      // rbreleaseatt.
      auto* array = static_cast<unsigned char*>(rbcopyatt(writing_, records[0], 1610, &count, nullptr, 0));
      ASSERT_NE(array, nullptr);
      ASSERT_EQ(count, n);
      arrays.emplace_back(array, n);
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    short floor = -1;
    int count = 0;
    ASSERT_NE(rbcopyatt(writing_, records[i], 1102, &count, &floor, 2), nullptr);
    EXPECT_EQ(floor, short(i));
  }
  for (const auto& a : arrays) EXPECT_EQ(std::memcmp(a.first, points.data(), size_t(a.second) * 36), 0) << a.second;

  // Pointers inside a live record or array, not at its start, are refused, and leave it live.
  for (size_t step : {size_t(1), size_t(8), size_t(64)}) {
    auto* inside = reinterpret_cast<rbrecord*>(reinterpret_cast<char*>(records[1]) + step);
    short floor = 0;
    int count = 5;
    EXPECT_EQ(rbcopyatt(writing_, inside, 1102, &count, &floor, 2), nullptr) << step;
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
    rbreleaserec(inside);
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
    // The second array has 3 elements of 36 bytes, 108 in total, so even a step of 64 stays inside
    // it.
    rbreleaseatt(arrays[1].first + step);
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_ARGUMENT) << step;
  }
  short floor = -1;
  int count = 0;
  EXPECT_NE(rbcopyatt(writing_, records[1], 1102, &count, &floor, 2), nullptr);
  EXPECT_EQ(floor, 1);

  // All given back, each once.
  for (const auto& a : arrays) rbreleaseatt(a.first);
  for (rbrecord* record : records) rbreleaserec(record);
  // The code left by the refused releases must be gone once later calls succeed.
  EXPECT_EQ(rblasterror(nullptr, 0), 0);
  for (const auto& a : arrays) {
    // No array is requested between the two passes, so none of these addresses can have been given
    // out again.
    rbreleaseatt(a.first);
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_ARGUMENT);
  }
  for (rbrecord* record : records) {
    EXPECT_EQ(rbcopyatt(writing_, record, 1102, &count, &floor, 2), nullptr);
    EXPECT_EQ(rblasterror(nullptr, 0), RB_ERR_HANDLE);
  }
}

TEST_F(HandlesTest, BadAttributeValuesAreRefused) {
  rbrecord* record = rbnewrec(writing_);
  const double position[3] = {1, 2, 3};
  EXPECT_EQ(rbsetatt(writing_, record, 4242, 1, position), RB_ERR_DICTIONARY);
  EXPECT_EQ(rbsetatt(writing_, record, 1611, -1, position), RB_ERR_ARGUMENT);
  EXPECT_EQ(rbsetatt(writing_, record, 1611, 3, nullptr), RB_ERR_ARGUMENT);
  // At 8 bytes an element this count comes to about 16 GiB, while the array holds three, so the
  // refusal has to come before any copying.
  EXPECT_EQ(rbsetatt(writing_, record, 1611, 0x7FFFFFFF, position), RB_ERR_ARGUMENT);
  int count = 0;
  // The refused calls must not have left a value behind.
  EXPECT_EQ(rbcopyatt(writing_, record, 1611, &count, nullptr, 0), nullptr);
  EXPECT_EQ(rbattinfo(writing_, -1, nullptr, nullptr, 0), RB_ERR_ARGUMENT);
  EXPECT_EQ(rbattinfo(writing_, rbattcount(writing_), nullptr, nullptr, 0), RB_ERR_ARGUMENT);
  char text[4];
  EXPECT_EQ(rbformatatt(writing_, record, 4242, text, sizeof text), RB_ERR_DICTIONARY);
  ASSERT_EQ(rbsetatt(writing_, record, 1611, 3, position), 0);
  // The result is the full length, not the three characters written, so a caller can tell how
  // large a buffer to bring.
  EXPECT_EQ(rbformatatt(writing_, record, 1611, text, sizeof text), 7);  // "1, 2, 3" cut to "1, "
  EXPECT_STREQ(text, "1, ");
  rbreleaserec(record);
}

TEST_F(HandlesTest, AtMostSixtyFourDatabasesAreOpen) {
  // The two databases from SetUp count towards the limit, which leaves 62 to open here.
  std::vector<short> open = {reading_, writing_};
  short handle;
  while ((handle = rbopendatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str(), 0)) > 0) {
    open.push_back(handle);
    // Stops the loop if the limit is not kept.
    ASSERT_LE(open.size(), 64u);
  }
  EXPECT_EQ(handle, RB_ERR_TOO_MANY);
  EXPECT_EQ(open.size(), 64u);
  // Starts at 2 because TearDown closes the first two.
  for (size_t i = 2; i < open.size(); ++i) EXPECT_EQ(rbclosedatabase(open[i]), 0);
}

TEST(RecbaseWarnings, ModeIsSwitchedAndReported) {
  const int before = rbsetwarningmode(1);
  // Each call returns the mode that was set before it.
  EXPECT_EQ(rbsetwarningmode(0), 1);
  EXPECT_EQ(rbsetwarningmode(5), 0);
  // The 5 set above is reported as 1. This call also puts back the mode found at the start.
  EXPECT_EQ(rbsetwarningmode(before), 1);
}

}  // namespace
