// The ManageCalculationDatabase request: the records it writes, read back through the record
// database's reading interface, and what it refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CalculationDatabase.h"
#include "ModelFixture.h"
#include "Status.h"
#include "ZentivoHost.h"
#include "recbase.h"

namespace zent {
namespace {

// network.epj: floor 0 at z 0, floor 3 at z 6000; heating system 7, heating system HX (no
// number), cooling system 12. lower.dxf (floor 0) is open, roof.dxf (floor 3, its floor at the
// position 0 0 500 of the drawing) is reached through the node 12.
DrawingSnapshot Lower(const std::string& file = "lower.dxf") {
  DrawingSnapshot d;
  d.fileName = test::FixtureFolder() + file;
  d.projectName = "network.epj";
  // The helper builds a line, and the fields set below turn it into a polyline. Of its three
  // vertices only the first and the last are expected back as points; the middle one must not
  // appear.
  EntitySnapshot polyline = test::Line(0x15, {}, {}, {68, "7", "SUPPLY", 10});
  polyline.kind = EntityKind::kPolyline;
  polyline.vertices = {{0, 0, 0}, {100, 0, 0}, {100, 100, 40}};
  polyline.bulges = {0, 0, 0};
  // The handles are deliberately out of order, 0x14 before 0x10, because the records are expected
  // in ascending order. Parts 0x13 (system 12) and 0x16 (system HX) must stay out of a request for
  // system 7.
  d.entities = {
      test::At(0x14, {5, 5, 50}, {93, "7", "RETURN", 0, 2}),
      test::Line(0x10, {0, 0, 100}, {1000, 0, 300}, {68, "7", "RETURN", 20, 0, "", {"11", "12"}}),
      test::At(0x11, {0, 0, 0}, {92, "7", "SUPPLY", 0, 5, "", {"10"}}),
      test::At(0x12, {1000, 0, 300}, {99, "7", "RETURN", 0, 0, "", {"10", "0"}, "roof.dxf", "30"}),
      test::Line(0x13, {0, 5, 0}, {10, 5, 0}, {68, "12", "SUPPLY", 10}),
      polyline,
      test::At(0x16, {0, 0, 0}, {90, "HX", "SUPPLY"}),
  };
  return d;
}

// The second drawing of the network. Its node 0x30 names part 12 of lower.dxf, and that node names
// part 30 of roof.dxf, so the link is a circle: following it has to stop at a drawing already
// taken, or it would never end.
DrawingSnapshot Roof() {
  DrawingSnapshot d;
  d.fileName = test::FixtureFolder() + "roof.dxf";
  d.projectName = "network.epj";
  d.entities = {
      test::At(0x30, {1000, 0, 0}, {99, "7", "RETURN", 0, 0, "", {"31"}, "lower.dxf", "12"}),
      test::Line(0x31, {1000, 0, 0}, {1000, 0, 2000}, {68, "7", "RETURN", 20, 0, "", {"30", "0"}}),
  };
  return d;
}

// One point of a record as ReadBack unpacks it. x, y and z are relative to the record's position:
// pipe 10 lies at 500 0 200, so its offset -500 0 -100 is the drawing point 0 0 100. connection
// counts ends or connections from 0 and is -1 for a part that has none.
struct Offset {
  float x, y, z;
  std::int32_t kind;  // 1 pipe end, 2 where the part meets a pipe, 3 the part's own position
  std::int32_t connection;
};

// A record as read back. The defaults floorCount 0 and floor -2 keep a record without a floor from
// passing for one on floor 0.
struct Record {
  std::string id, system;
  std::int32_t type = 0;
  int floorCount = 0;
  short floor = -2;
  double position[3] = {0, 0, 0};
  std::vector<Offset> points;
};

// Every record of the file, through the reading interface.
std::vector<Record> ReadBack(const std::string& dictionary, const std::string& path) {
  std::vector<Record> records;
  const short db = rbopendatabase(dictionary.c_str(), path.c_str(), 0);
  EXPECT_GE(db, 0) << path;
  // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
  // this return keeps the calls below from running on a failed handle.
  if (db < 0) return records;
  auto text = [&](rbrecord* r, int attribute) {
    int count = 0;
    // With no buffer given, rbcopyatt returns memory that has to go back through rbreleaseatt,
    // which happens once value holds its own copy. A null result reads as empty text.
    void* data = rbcopyatt(db, r, attribute, &count, nullptr, 0);
    std::string value(static_cast<const char*>(data), data != nullptr ? static_cast<size_t>(count) : 0);
    if (data != nullptr) rbreleaseatt(data);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
  };
  // Quick reading brackets the whole walk and is ended before the database is closed.
  rbbeginquickread(db);
  for (rbrecord* r = rbfirstrec(db); r != nullptr;) {
    Record record;
    int count = 0;
    // The last argument is the buffer size in bytes, while count comes back in elements: 3
    // doubles, not 24.
    rbcopyatt(db, r, kCalcPosition, &count, record.position, sizeof record.position);
    EXPECT_EQ(3, count);
    // The count is kept with the floor, so that a missing floor can be told from a floor number.
    rbcopyatt(db, r, kCalcFloor, &record.floorCount, &record.floor, sizeof record.floor);
    rbcopyatt(db, r, kCalcPartType, &count, &record.type, sizeof record.type);
    record.id = text(r, kCalcPartId);
    record.system = text(r, kCalcSystemId);
    // Here count is the number of points, each taking kPointSize bytes.
    const unsigned char* points = static_cast<const unsigned char*>(rbcopyatt(db, r, kCalcPoints, &count, nullptr, 0));
    for (int i = 0; points != nullptr && i < count; ++i) {
      Offset o;
      // The fields are copied out with memcpy because a byte buffer promises no alignment for
      // float or int32. Five fields of 4 bytes fill bytes 0 to 19 of a point, and the rest of it
      // must be zero.
      std::memcpy(&o.x, points + i * kPointSize, 4);
      std::memcpy(&o.y, points + i * kPointSize + 4, 4);
      std::memcpy(&o.z, points + i * kPointSize + 8, 4);
      std::memcpy(&o.kind, points + i * kPointSize + 12, 4);
      std::memcpy(&o.connection, points + i * kPointSize + 16, 4);
      for (int b = 20; b < kPointSize; ++b) EXPECT_EQ(0, points[i * kPointSize + b]);
      record.points.push_back(o);
    }
    if (points != nullptr) rbreleaseatt(const_cast<unsigned char*>(points));
    records.push_back(record);
    // The next record is looked up from the current one, so r may only be released after this
    // call.
    rbrecord* next = rbnextrec(db, r);
    rbreleaserec(r);
    r = next;
  }
  rbendquick(db);
  EXPECT_EQ(0, rbclosedatabase(db));
  return records;
}

// The highest point of the network as the plug-in finds it: the floor's level plus the record's
// z plus each point's z offset, over all records (-999999999 when nothing is found).
double SystemTop(const std::vector<Record>& records, const std::map<short, double>& floorLevels) {
  // Far below any real level, so the first point found replaces it; it is returned unchanged when
  // no record has both a floor and a point.
  double top = -999999999.0;
  for (const Record& r : records) {
    // A record without a floor is passed over, whereas one whose floor is not in floorLevels
    // counts from level 0.
    if (r.floorCount == 0) continue;
    auto level = floorLevels.find(r.floor);
    const double floorZ = level != floorLevels.end() ? level->second : 0.0;
    // For pipe 10 on floor 0 the upper end gives 0 + 200 + 100 = 300.
    for (const Offset& p : r.points) top = std::max(top, floorZ + r.position[2] + static_cast<double>(p.z));
  }
  return top;
}

// Both path and systems go into the request as they are: the caller escapes the path and joins the
// System() elements. An empty systems gives a Systems element that names none.
std::string CalculationText(const std::string& path, const std::string& systems, const char* follow = "1") {
  return std::string("<ManageCalculationDatabase>   <Function><Name>Create</Name></Function>   <FilePathName>") +
         path + "</FilePathName>   <FollowConnectionNodesToOtherDrawings>" + follow +
         "</FollowConnectionNodesToOtherDrawings>   <Systems> " + systems + "   </Systems> </ManageCalculationDatabase>";
}
std::string System(const char* id) { return std::string("     <System><ID>") + id + "</ID></System>"; }

// Escapes only the ampersand, which the test folder's name contains on purpose; '<' and '>' cannot
// occur in a Windows file name.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

// Sets up a host over drawings held in memory and an output file in a folder under the temporary
// path. A test may call Make again to swap the drawings, then Create to send a request to the new
// host.
class CalculationDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    folder = std::string(temp) + "calc & co";
    // A folder left by an earlier run is accepted, so an interrupted test does not block the next
    // one.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    path = folder + "\\calc.duc";
    dictionary = win32p::ToWindowsPath(ZENT_DICTIONARY);
    Make(Lower(), true);
  }
  void TearDown() override {
    // The file goes first, because RemoveDirectoryA removes only an empty folder.
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
  }
  // Replaces the host, so the dictionary has to be set again on the new one. Without withRoof,
  // roof.dxf is not among the drawings the provider can supply, which makes following the node 12
  // fail.
  void Make(const DrawingSnapshot& open, bool withRoof) {
    auto provider = std::make_unique<test::MemoryProvider>(open);
    if (withRoof) provider->others.Add(Roof());
    provider->others.Add(Lower());
    host = std::make_unique<ZentivoHost>(HostSettings(), std::move(provider), nullptr);
    host->SetCalculationDictionary(dictionary);
  }
  // Sends a Create request for path and returns its status. On success it also reads the file back
  // and compares the number of records with the reply, so every successful call checks that too;
  // on failure there need be no file to read.
  long Create(const std::string& systems, const char* follow = "1") {
    std::string reply;
    const long status = host->ManageCalculationDatabase(CalculationText(EscapeXml(path), systems, follow), reply);
    if (status == kOk) {
      EXPECT_EQ(std::to_string(ReadBack(dictionary, path).size()), reply);
    }
    return status;
  }

  std::string folder, path, dictionary;
  std::unique_ptr<ZentivoHost> host;
};

TEST_F(CalculationDatabase, WritesARecordPerPartWithPositionFloorAndPoints) {
  // "7" and "07" name the same system, and asking for both must not write its parts twice: seven
  // records are expected.
  ASSERT_EQ(kOk, Create(System("7") + System("07"))) << host->LastError();
  const std::vector<Record> records = ReadBack(dictionary, path);
  const struct {
    const char* id;
    std::int32_t type;
    short floor;
    double x, y, z;
    std::vector<Offset> points;
  } expected[] = {
      // lower.dxf, floor 0, in ascending order of handle; a line's position is its midpoint.
      {"10", 68, 0, 500, 0, 200, {{-500, 0, -100, 1, 0}, {500, 0, 100, 1, 1}}},
      {"11", 92, 0, 0, 0, 0, {{0, 0, 100, 2, 0}}},  // where the pipe 10 meets it
      {"12", 99, 0, 1000, 0, 300, {{0, 0, 0, 2, 0}, {0, 0, 0, 3, 1}}},  // the pipe, and an open connection
      {"14", 93, 0, 5, 5, 50, {{0, 0, 0, 3, -1}}},  // no connections: its own position
      {"15", 68, 0, 0, 0, 0, {{0, 0, 0, 1, 0}, {100, 100, 40, 1, 1}}},  // a polyline's first and last vertex
      // roof.dxf, floor 3, through the node; positions moved by its floor position, as a pipe's
      // level is.
      {"30", 99, 3, 1000, 0, 500, {{0, 0, 0, 2, 0}}},
      {"31", 68, 3, 1000, 0, 1500, {{0, 0, -1000, 1, 0}, {0, 0, 1000, 1, 1}}},
  };
  // The loop below indexes expected by record, so a surplus record would read past the array if
  // the test went on.
  ASSERT_EQ(sizeof expected / sizeof expected[0], records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const auto& e = expected[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(e.id, r.id);
    EXPECT_EQ("7", r.system);
    EXPECT_EQ(e.type, r.type);
    EXPECT_EQ(1, r.floorCount);
    EXPECT_EQ(e.floor, r.floor);
    // Exact comparison of doubles works here because sums and midpoints of these whole numbers
    // have no rounding error, such as (0 + 1000) / 2 = 500.
    EXPECT_EQ(e.x, r.position[0]);
    EXPECT_EQ(e.y, r.position[1]);
    EXPECT_EQ(e.z, r.position[2]);
    // This guards e.points[p] in the same way.
    ASSERT_EQ(e.points.size(), r.points.size());
    for (size_t p = 0; p < r.points.size(); ++p) {
      EXPECT_EQ(e.points[p].x, r.points[p].x);
      EXPECT_EQ(e.points[p].y, r.points[p].y);
      EXPECT_EQ(e.points[p].z, r.points[p].z);
      EXPECT_EQ(e.points[p].kind, r.points[p].kind);
      EXPECT_EQ(e.points[p].connection, r.points[p].connection);
    }
  }
  // The roof's pipe top: floor 3 at 6000 + its midpoint 1000 + 500 + its upper end 1000. The
  // pipe's level from its lower end is 6000 + 500 + 0, so its height is its 2000 mm.
  EXPECT_EQ(8500.0, SystemTop(records, {{0, 0.0}, {3, 6000.0}}));
}

TEST_F(CalculationDatabase, FollowsConnectionNodesOnlyWhenAsked) {
  // With "0" the walk stays in the open drawing: parts 10, 11, 12, 14 and 15 remain, and 30 and 31
  // are gone.
  ASSERT_EQ(kOk, Create(System("7"), "0")) << host->LastError();
  std::vector<Record> records = ReadBack(dictionary, path);
  ASSERT_EQ(5u, records.size());
  EXPECT_EQ("15", records.back().id);
  EXPECT_EQ(300.0, SystemTop(records, {{0, 0.0}, {3, 6000.0}})) << "the node on the ground floor is the top";

  // A cooling system by its number; its records replace the file's.
  ASSERT_EQ(kOk, Create(System("12"))) << host->LastError();
  records = ReadBack(dictionary, path);
  // One record and not six: the five of system 7 must not survive in the file.
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("13", records[0].id);
  EXPECT_EQ("12", records[0].system);
}

TEST_F(CalculationDatabase, RefusesWhatItCannotWrite) {
  const struct {
    std::string text;
    long status;
    const char* fragment;
  } cases[] = {
      {"<ManageCalculationDatabase><Function><Name>Delete</Name></Function></ManageCalculationDatabase>",
       kNotAvailable, "function Delete is not available"},
      {"<ManageCalculationDatabase><Function><Name>Create</Name></Function><Systems>" + System("7") +
           "</Systems></ManageCalculationDatabase>",
       kBadRequest, "names no file"},
      {CalculationText(EscapeXml(path), ""), kBadRequest, "names no system"},
      {CalculationText(EscapeXml(path), System("7") + System("8")), kBadRequest, "The project has no system 8."},
      {CalculationText(EscapeXml(path), System("0")), kBadRequest, "no system 0"},  // HX has no number
      {CalculationText(EscapeXml(folder) + "\\missing\\calc.duc", System("7")), kFileFailure,
       "missing does not exist"},
      {CalculationText(EscapeXml(folder), System("7")), kFileFailure, "cannot be created"},  // a folder
      {"<ManageCalculationDatabase>", kBadRequest, "not well-formed"},
      {"<SelectPart><Method>ALL</Method></SelectPart>", kBadRequest, "takes a ManageCalculationDatabase request"},
  };
  for (const auto& c : cases) {
    // The reply starts with text in it, so the comparison below shows that a refusal clears it
    // rather than leaving it untouched.
    std::string reply = "stale";
    EXPECT_EQ(c.status, host->ManageCalculationDatabase(c.text, reply)) << c.text;
    EXPECT_EQ("", reply);
    EXPECT_NE(std::string::npos, host->LastError().find(c.fragment)) << c.fragment << ": " << host->LastError();
    // Checked after each row, so a file left by one refusal is reported with the request that
    // caused it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "no file is left: " << c.text;
  }
}

TEST_F(CalculationDatabase, RefusesADrawingItCannotReadOrPlaceAndAMissingDictionary) {
  // Node 12 leads to roof.dxf, which the provider now lacks. The whole request is refused instead
  // of writing the part of the network that could be read.
  Make(Lower(), false);
  EXPECT_EQ(kFileFailure, Create(System("7")));
  EXPECT_NE(std::string::npos, host->LastError().find("roof.dxf cannot be read: the file does not exist"))
      << host->LastError();
  EXPECT_EQ(kOk, Create(System("7"), "0")) << "without following the nodes the roof is not needed";
  // The request just above succeeded and left a file. It is removed so that the last check of this
  // test speaks for the refused requests.
  DeleteFileA(path.c_str());

  // The drawing can be read, but the project places it on no floor, so its records could not be
  // given one.
  Make(Lower("nofloor.dxf"), true);
  EXPECT_EQ(kBadRequest, Create(System("7")));
  EXPECT_NE(std::string::npos, host->LastError().find("gives the drawing " + test::FixtureFolder() + "nofloor.dxf no floor"))
      << host->LastError();

  Make(Lower(), true);
  // The folder exists and the file in it does not, so only the dictionary is at fault.
  host->SetCalculationDictionary(folder + "\\ZentDUC.ddq");
  EXPECT_EQ(kFileFailure, Create(System("7")));
  EXPECT_NE(std::string::npos, host->LastError().find("data dictionary")) << host->LastError();

  DrawingSnapshot alone = Lower();
  // Without a project name there is nothing to look the system or the floors up in, and the
  // request fails with its own status, kNoProject.
  alone.projectName.clear();
  Make(alone, true);
  EXPECT_EQ(kNoProject, Create(System("7")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

}  // namespace
}  // namespace zent
