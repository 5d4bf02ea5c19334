// Callers on several threads at once, each walking a database of its own while records and
// attribute arrays come and go: the library's lock keeps its shared tables and pools whole.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "recbase_fixture.h"

namespace {

constexpr int kThreads = 4;

void WriteNumbered(const std::string& path, int first, int records) {
  short db = rbcreatedatabase(CalculationDictionary().c_str(), path.c_str());
  ASSERT_GT(db, 0);
  rbrecord* record = rbnewrec(db);
  for (int i = 0; i < records; ++i) {
    const double position[3] = {double(first + i), 0, 0};
    unsigned char points[2][36] = {};
    const float z = float(i);
    std::memcpy(points[1] + 8, &z, 4);
    ASSERT_EQ(rbsetatt(db, record, 1611, 3, position), 0);
    ASSERT_EQ(rbsetatt(db, record, 1610, 2, points), 0);
    ASSERT_EQ(rbappendrec(db, record), 0);
  }
  rbreleaserec(record);
  ASSERT_EQ(rbclosedatabase(db), 0);
}

// Walks the database at `path` as the plug-in does; the number of records whose values were
// not those written.
int WalkNumbered(const std::string& path, int first, int records, bool quick) {
  short db = rbopendatabase(CalculationDictionary().c_str(), path.c_str(), 0);
  if (db <= 0) return records;
  if (quick && rbbeginquickread(db) != 0) return records;
  int wrong = 0, seen = 0;
  rbrecord* record = rbfirstrec(db);
  while (record) {
    double position[3] = {-1, -1, -1};
    int count = 0;
    rbcopyatt(db, record, 1611, &count, position, sizeof position);
    auto* points = static_cast<unsigned char*>(rbcopyatt(db, record, 1610, &count, nullptr, 0));
    float z = -1;
    if (points && count == 2) std::memcpy(&z, points + 36 + 8, 4);
    rbreleaseatt(points);
    // A record of its own comes and goes as well.
    rbrecord* scratch = rbnewrec(db);
    const short floor = short(seen);
    if (!scratch || rbsetatt(db, scratch, 1102, 1, &floor) != 0) ++wrong;
    rbreleaserec(scratch);
    if (position[0] != first + seen || z != float(seen)) ++wrong;
    ++seen;
    rbrecord* next = rbnextrec(db, record);
    rbreleaserec(record);
    record = next;
  }
  if (quick) rbendquick(db);
  rbclosedatabase(db);
  return wrong + (seen == records ? 0 : records);
}

// Databases of `records` records each: small ones are read in one block, large ones by the
// helper threads of their quick-read passes, which each hold the lock for their thread.
void WalkAtOnce(const std::vector<std::string>& paths, int records) {
  for (size_t t = 0; t < paths.size(); ++t) WriteNumbered(paths[t], int(t) * 100000, records);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round)
        wrong += WalkNumbered(paths[size_t(t)], t * 100000, records, round % 2 == 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0) << records << " records";
}

TEST_F(RecbaseTest, ThreadsWalkingDatabasesOfTheirOwnAtOnceEachReadTheirRecords) {
  std::vector<std::string> paths;
  for (int t = 0; t < kThreads; ++t) paths.push_back(Win("thread" + std::to_string(t) + ".duc"));
  for (int records : {3000, 20000}) WalkAtOnce(paths, records);
}

}  // namespace
