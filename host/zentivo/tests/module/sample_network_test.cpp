// The sample project's network figures, found the way the plug-in finds them: Zentivo.arx loaded
// into the CAD runtime on ground.dxf, reached through COM, the calculation database read back
// through Recbase640.dll loaded from the plug-in folder. The expected figures are the ones that
// data/sample/README.md works out by hand.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <ole2.h>

#include <ZentComSrv.h>
#include <arxpersonality.h>
#include <dbapserv.h>
#include <dbmain.h>
#include <win32personality.h>
#include "ModuleTestSupport.h"

namespace {

using namespace ZENTCOMSRVLib;

// The reading interface of the record database, as the plug-in's loader gets it.
struct Recbase {
  using Open = short (*)(const char*, const char*, int);
  using Db = int (*)(short);
  using First = void* (*)(short);
  using Next = void* (*)(short, void*);
  using Release = void (*)(void*);
  using Copy = void* (*)(short, void*, int, int*, void*, int);
  // Stays set even when Load returns false because a function is absent, so that TearDown can
  // still free the library.
  HMODULE module = nullptr;
  Open open = nullptr;
  Db beginQuick = nullptr, endQuick = nullptr, close = nullptr;
  First first = nullptr;
  Next next = nullptr;
  Release releaseRecord = nullptr, releaseAttribute = nullptr;
  Copy copy = nullptr;

  // Copies the address byte by byte, because FARPROC and the target are different function pointer
  // types. An absent export stores null here without a message, and Load finds it at the end.
  template <typename Function>
  void Bind(const char* name, Function& function) {
    const FARPROC address = GetProcAddress(module, name);
    static_assert(sizeof address == sizeof function, "function pointers of one size");
    std::memcpy(&function, &address, sizeof function);
  }
  bool Load(const std::string& path) {
    module = LoadLibraryA(path.c_str());
    // Without a module there is nothing to bind, and the function pointers keep their null values.
    if (module == nullptr) return false;
    Bind("rbopendatabase", open);
    Bind("rbbeginquickread", beginQuick);
    Bind("rbendquick", endQuick);
    Bind("rbclosedatabase", close);
    Bind("rbfirstrec", first);
    Bind("rbnextrec", next);
    Bind("rbreleaserec", releaseRecord);
    Bind("rbreleaseatt", releaseAttribute);
    Bind("rbcopyatt", copy);
    // One absent function makes the whole load fail, so the tests can call any of the pointers
    // without checking them.
    return open && beginQuick && endQuick && close && first && next && releaseRecord && releaseAttribute && copy;
  }
};

// How many different files named Recbase640.dll the process has mapped.
size_t MappedCopiesOfRecbase() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    // A mapped library appears on several lines, one for each of its segments. Taking the text
    // from the first slash leaves the path alone, and the set counts equal paths once: four
    // segments of one file give 1, two copies in different folders give 2.
    const size_t at = line.find('/');
    if (at != std::string::npos && line.find("Recbase640.dll") != std::string::npos) files.insert(line.substr(at));
  }
  return files.size();
}

// The id is the number that the drawing and the calculation records refer to. The height z is in
// millimetres, like the other heights here.
struct Floor {
  int id;
  double z;
};

class SampleNetwork : public ::testing::Test {
 protected:
  // SetUp calls this, not the constructor, so a derived fixture can choose another drawing by
  // overriding it.
  virtual std::string Drawing() const { return "ground.dxf"; }
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    ASSERT_NE(nullptr, database);
    const std::u16string file = win32p::Utf8ToWide(win32p::ToWindowsPath(ZENT_SAMPLE_DIR "/" + Drawing()));
    // The drawing is read before the module is loaded, so the module starts with the sample
    // already open.
    ASSERT_EQ(Acad::eOk, database->readDxfFile(file.c_str()));
    ASSERT_TRUE(arxp::LoadApplication(BuildDir() + "/host/Zentivo.arx")) << output;
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(u"ZentComSrv.Zentivo"), &clsid));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, GetActiveObject(clsid, nullptr, &unknown));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo201011, reinterpret_cast<void**>(&app)));
    unknown->Release();
    // Loaded by its full path from the plug-in folder, although Zentivo.arx uses the library too.
    // The first test checks that both end up with the same mapped file.
    ASSERT_TRUE(recbase.Load(win32p::ToWindowsPath(BuildDir() + "/plugin/Recbase640.dll")));
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    folder = std::string(temp) + "sample work";
    // The folder may remain from an earlier run that was cut short, so one that already exists is
    // accepted.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    databasePath = folder + "/calc.duc";  // as the plug-in joins it
  }
  void TearDown() override {
    // The file goes first, because RemoveDirectory removes only an empty folder.
    DeleteFileA(databasePath.c_str());
    RemoveDirectoryA(folder.c_str());
    if (recbase.module != nullptr) FreeLibrary(recbase.module);
    if (app != nullptr) app->Release();
    arxp::Stop();
    OleUninitialize();
  }

  // An empty part addresses the project or the drawing. A caller that passes statusOut gets the
  // status to judge for itself, otherwise anything but 0 fails the test.
  std::string Read(const std::string& part, const std::string& path, LONG* statusOut = nullptr) {
    Bstr p(part), a(path), value;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->getPartAtt(p.value, a.value, &value.value, &status));
    if (statusOut != nullptr) *statusOut = status;
    else EXPECT_EQ(0, status) << part << " " << path;
    return value.Text();
  }
  // The call delivers all three coordinates, but levels need only the height.
  double PointZ(const std::string& part, const std::string& path) {
    Bstr p(part), a(path);
    double x = 0, y = 0, z = 0;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->getPartAttPoint(p.value, a.value, &x, &y, &z, &status));
    EXPECT_EQ(0, status) << part << " " << path;
    return z;
  }

  // The pipe that a pick stands for: a type 69 or 82 part gives its connected pipe whose
  // identifier text sorts first; "" when the pick is not a pipe then.
  std::string PipeOfPick(const std::string& pick) {
    const std::string type = Read(pick, "/Part/Type/ID");
    if (type == "69" || type == "82") {
      // The set puts the identifiers in text order, whatever the order of the connections. For
      // pick 108 that gives 105, 107, 109, and 105 is returned as the first of type 68.
      std::set<std::string> connected;
      const int count = std::stoi(Read(pick, "Count(/Part/Connection)"));
      for (int i = 0; i < count; ++i) {
        const std::string id = Read(pick, "/Part/Connection[" + std::to_string(i) + "]/ConnectedTo");
        // A free end reports "0" or nothing and must not be looked up as a part.
        if (!id.empty() && id != "0") connected.insert(id);
      }
      // Connected parts that are not pipes are passed over, so the result can be a later
      // identifier than the first.
      for (const std::string& id : connected)
        if (Read(id, "/Part/Type/ID") == "68") return id;
      return "";
    }
    return type == "68" ? pick : "";
  }

  std::string Volume(const std::string& systemId) {
    // The filter asks for untyped fittings on the side of type 20 of the given system. The first
    // one with a volume above zero decides, and if there is none the result is an empty text, not
    // "0".
    Bstr request("<SelectPart><Method>ALL</Method><Filter><Part><System><ID>" + systemId +
                 "</ID><Type><ID>20</ID></Type></System><Type><Define>EWAPART_UNTYPEDFITTING</Define></Type>"
                 "</Part></Filter></SelectPart>");
    Bstr reply;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->selectPart(request.value, &reply.value, &status));
    EXPECT_EQ(0, status);
    std::istringstream ids(reply.Text());
    for (std::string id; ids >> id;) {
      const std::string volume = Read(id, "/Part/SystemVolume/mm3");
      if (std::atof(volume.c_str()) > 0) {
        std::ostringstream litres;
        // Dividing by 1000000 turns cubic millimetres into litres. The stream writes six
        // significant digits by default, which is why the expected values are texts such as
        // 56.7346.
        litres << std::atof(volume.c_str()) / 1000000.0;
        return litres.str();
      }
    }
    return "";
  }

  LONG CreateDatabase(const std::string& systemId, int follow) {
    char piece[64];
    // The ID goes through atoi, so a text that does not start with a number, such as HS1, is sent
    // as 0.
    std::snprintf(piece, sizeof piece, "     <System><ID>%d</ID></System>", std::atoi(systemId.c_str()));
    Bstr request(std::string("<ManageCalculationDatabase>   <Function><Name>Create</Name></Function>") +
                 "   <FilePathName>" + databasePath + "</FilePathName>" +
                 "   <FollowConnectionNodesToOtherDrawings>" + std::to_string(follow) +
                 "</FollowConnectionNodesToOtherDrawings>   <Systems> " + piece +
                 "   </Systems> </ManageCalculationDatabase>");
    Bstr reply;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->manageCalculationDatabase(request.value, &reply.value, &status));
    // The status is returned unchecked because one test expects a refusal. Callers that need the
    // database must check for 0 before they call Top.
    return status;
  }

  // The path of the heating system with this ID (the plug-in walks the list by index).
  std::string HeatingSystem(const std::string& id) {
    // Indexes run from 0 to the count minus one and need not match the IDs, so the ID is read and
    // compared for each entry.
    const int count = std::stoi(Read("", "Count(/Project/Heating/System)"));
    for (int i = 0; i < count; ++i) {
      const std::string at = "/Project/Heating/System[" + std::to_string(i) + "]";
      if (Read("", at + "/ID") == id) return at;
    }
    // Reported this way because ASSERT cannot be used in a function that returns a value.
    ADD_FAILURE() << "no heating system " << id;
    return "";
  }

  // Read anew from the project on each call. A position is a text of three numbers, of which only
  // the last is kept, and an empty one leaves z at 0.
  std::vector<Floor> Floors() {
    std::vector<Floor> floors;
    const int count = std::stoi(Read("", "Count(/Project/Floor)"));
    for (int i = 0; i < count; ++i) {
      const std::string at = "/Project/Floor[" + std::to_string(i) + "]";
      std::istringstream position(Read("", at + "/Position"));
      double x, y, z = 0;
      position >> x >> y >> z;
      floors.push_back({std::atoi(Read("", at + "/ID").c_str()), z});
    }
    return floors;
  }

  // The pipe's level: the project floor of the drawing, the drawing's floor position and the
  // lower of the two connected parts' positions.
  double Level(const std::string& pipe) {
    double lowest = 0;
    for (int end = 0; end < 2; ++end) {
      const std::string id = Read(pipe, "/Part/Connection[" + std::to_string(end) + "]/ConnectedTo");
      const double z = id.empty() || id == "0" ? 0.0 : PointZ(id, "/Part/Position/WCS");
      // The first end always replaces the starting 0. Taking the minimum from the start would pull
      // a pipe whose ends both lie above 0 down to 0. An end with no connection does count as 0.
      lowest = end == 0 ? z : std::min(lowest, z);
    }
    // Stays 0 when the drawing's floor is not in the project's list.
    double floorZ = 0;
    const int floorId = std::atoi(Read("", "/dwg/floor/id").c_str());
    for (const Floor& f : Floors())
      if (f.id == floorId) {
        floorZ = f.z;
        break;
      }
    return floorZ + PointZ("", "/dwg/floor/position/wcs") + lowest;
  }

  // The highest point of the database, walked in quick-read mode as the plug-in walks it.
  double Top() {
    const std::string dictionary = win32p::ToWindowsPath(BuildDir() + "/plugin/ZentDUC.ddq");
    const short db = recbase.open(dictionary.c_str(), databasePath.c_str(), 0);
    // A negative number means that the database could not be opened. The check only records the
    // failure, so the return below is needed to keep the walk from using it.
    EXPECT_GE(db, 0);
    if (db < 0) return 0;
    const std::vector<Floor> floors = Floors();
    // Low enough for any real point to replace it. If it comes back as the result, no record had a
    // usable point.
    double top = -999999999.0;
    recbase.beginQuick(db);
    // The records carry a floor ID, and the height is looked up again only when that ID differs
    // from the record before.
    int currentFloor = -1;
    double floorZ = 0;
    for (void* record = recbase.first(db); record != nullptr;) {
      double position[3] = {0, 0, 0};
      int count = 0;
      // The count tells whether the record has the attribute. Here 24 bytes are the three doubles
      // of position, and below 2 bytes are the short of the floor. A record without either is
      // skipped.
      recbase.copy(db, record, 1611, &count, position, 24);
      short floor = -2;
      int floorCount = 0;
      if (count != 0) recbase.copy(db, record, 1102, &floorCount, &floor, 2);
      if (count != 0 && floorCount != 0) {
        if (floor != currentFloor) {
          currentFloor = floor;
          // Reset before the search, so that an unknown floor counts as 0 and does not inherit the
          // height of the one before.
          floorZ = 0;
          for (const Floor& f : floors)
            if (f.id == floor) {
              floorZ = f.z;
              break;
            }
        }
        int points = 0;
        // With no buffer given, the call returns a block of its own, which has to be handed back
        // through releaseAttribute once the points are read.
        const unsigned char* array = static_cast<const unsigned char*>(recbase.copy(db, record, 1610, &points, nullptr, 0));
        for (int i = 0; array != nullptr && i < points; ++i) {
          float dz;
          // An entry takes 36 bytes and its height is the float at byte 8, so the height of entry
          // 2 is at byte 80. Copying it avoids reading a float through a byte pointer that may not
          // be aligned.
          std::memcpy(&dz, array + 36 * i + 8, 4);
          // Point heights are relative to their record and the record's position to its floor, so
          // the three are added up before comparing.
          top = std::max(top, floorZ + position[2] + static_cast<double>(dz));
        }
        if (array != nullptr) recbase.releaseAttribute(const_cast<unsigned char*>(array));
      }
      // The next record is found from the current one, so the current one may be released only
      // afterwards.
      void* next = recbase.next(db, record);
      recbase.releaseRecord(record);
      record = next;
    }
    // Quick reading is ended before the database is closed, in the reverse order of the start.
    recbase.endQuick(db);
    recbase.close(db);
    return top;
  }

  // The fixture owns this reference and releases it in TearDown before the runtime stops.
  IZentivo201011* app = nullptr;
  Recbase recbase;
  std::string output, folder, databasePath;
};

TEST_F(SampleNetwork, GivesTheFiguresOfTheReadme) {
  const struct {
    const char* pick;
    const char* pipe;
    const char* systemType;
    const char* systemId;
    // Level and top are in millimetres and the height is their difference in metres: (5400 - 300)
    // / 1000 = 5.1. The last case lies at the top of its own network, so its height is 0.
    double level, top, height;
    const char* litres;
    const char* supply;
    const char* ret;
    const char* liquid;
  } cases[] = {
      {"105", "105", "21", "1", 300, 5400, 5.1, "56.7346", "70", "50", "Water"},
      {"104", "104", "21", "1", 300, 5400, 5.1, "56.7346", "70", "50", "Water"},
      {"108", "105", "21", "1", 300, 5400, 5.1, "56.7346", "70", "50", "Water"},  // tee: 105 before 107, 109
      {"106", "104", "21", "1", 300, 5400, 5.1, "56.7346", "70", "50", "Water"},  // elbow: 104 before 107
      {"101", "101", "20", "1", 300, 5400, 5.1, "56.7346", "70", "50", "Water"},  // a supply pipe
      {"127", "127", "21", "2", 500, 2500, 2.0, "13.8905", "55", "45", "Ethylene glycol 30%"},
      {"126", "122", "21", "2", 2500, 2500, 0.0, "13.8905", "55", "45", "Ethylene glycol 30%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    const std::string pipe = PipeOfPick(c.pick);
    // An ASSERT, because everything after it reads from this pipe.
    ASSERT_EQ(c.pipe, pipe);
    EXPECT_EQ(c.systemType, Read(pipe, "/part/system/type/id"));
    const std::string systemId = Read(pipe, "/part/system/id");
    EXPECT_EQ(c.systemId, systemId);
    EXPECT_EQ(c.litres, Volume(systemId));
    const std::string system = HeatingSystem(systemId);
    EXPECT_EQ(c.supply, Read("", system + "/Temp/Supply"));
    EXPECT_EQ(c.ret, Read("", system + "/Temp/Return"));
    EXPECT_EQ(c.liquid, Read("", system + "/Liquid/Name"));
    // The case before has left its database at the same path. Removing it makes sure that Top
    // reads the one created for this system.
    DeleteFileA(databasePath.c_str());
    ASSERT_EQ(0, CreateDatabase(systemId, 1)) << Read("", "/dwg/filename");
    const double level = Level(pipe);
    const double top = Top();
    EXPECT_EQ(c.level, level);
    EXPECT_EQ(c.top, top);
    EXPECT_NEAR(c.height, (top - level) / 1000.0, 1e-12);
  }
  // Without following the nodes HS1 ends at the ground floor's ceiling.
  ASSERT_EQ(0, CreateDatabase("1", 0));
  EXPECT_EQ(3000.0, Top());
  EXPECT_EQ(1u, MappedCopiesOfRecbase()) << "Zentivo.arx and the loader share one Recbase640.dll";
}

TEST_F(SampleNetwork, RefusesThePicksThatAreNoPipes) {
  // Neither part is of type 68, 69 or 82, so PipeOfPick returns an empty text without looking at
  // the connections.
  EXPECT_EQ("", PipeOfPick("10B")) << "a radiator";
  EXPECT_EQ("", PipeOfPick("100")) << "the boiler";
  EXPECT_NE(0, CreateDatabase("HS1", 1)) << "0 names no system of the sample";
}

// Only the drawing differs. Loading, COM access and the database folder come from the base
// fixture.
class SampleNetworkUpstairs : public SampleNetwork {
 protected:
  std::string Drawing() const override { return "upper.dxf"; }
};

TEST_F(SampleNetworkUpstairs, MeasuresFromTheFirstFloor) {
  EXPECT_EQ("1", Read("", "/dwg/floor/id"));
  ASSERT_EQ(0, CreateDatabase("1", 1));
  EXPECT_EQ(5400.0, Top()) << "the same network from the other drawing";
  // A pipe that is picked directly stands for itself, while the elbow 207 below leads to the lower
  // of its two pipe identifiers in text order.
  ASSERT_EQ("206", PipeOfPick("206"));
  EXPECT_EQ(3000.0, Level("206"));
  ASSERT_EQ("202", PipeOfPick("207")) << "the elbow's pipes are 202 and 206";
  EXPECT_EQ(3000.0, Level("202"));
  EXPECT_EQ("", Volume("1")) << "the untyped fitting is on the ground floor";

  ASSERT_EQ("221", PipeOfPick("221"));
  EXPECT_EQ("31", Read("221", "/part/system/type/id")) << "a cooling return pipe is neither 20 nor 21";
  EXPECT_EQ("", Volume("3")) << "the cooling system has no untyped fitting";
  // System 3 gets a database of its own in place of that of system 1, and its top of 5700 instead
  // of 5400 shows that the new content is what is read.
  ASSERT_EQ(0, CreateDatabase("3", 1));
  EXPECT_EQ(5700.0, Top());
}

}  // namespace
