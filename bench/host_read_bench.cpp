// Cost of reading the heating-system list through the whole stack: the host-model class, the
// server wrapper, BSTRs, the running object table and Zentivo.arx's path resolution, in the CAD
// runtime of this process. Generates a project of 1,000 parts and 100 systems and one of 100,000
// parts and 10,000 systems, and prints the cost per attribute read of each and their ratio,
// which stays near 1 when paths are looked up rather than found by scanning the model.
// Exits 1 when a read fails; the figures themselves never fail the program.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <arxpersonality.h>

#include "Lib/ticpp.h"
#include "Util/ZVComUtils.h"

#include "RunFolder.h"

namespace {

const char kListPath[] = "/Project/Heating/System";
const std::vector<std::string> kNames = {"ID", "Name", "UserCode", "Temp/Supply", "Temp/Return", "Liquid/ID"};
const double kMinimumSeconds = 0.5;
const double kBatchSeconds = 0.1;
const size_t kMinimumBatches = 5;
const unsigned kFirstPartHandle = 0x100;

struct Size {
  unsigned parts;
  unsigned systems;
};


std::string SystemId(unsigned i) { return "HS" + std::to_string(i); }
std::string SystemName(unsigned i) { return "Heating circuit " + std::to_string(i); }
std::string UserCode(unsigned i) { return "H" + std::to_string(i); }
std::string TempSupply(unsigned i) { return std::to_string(50 + i % 30); }
std::string TempReturn(unsigned i) { return std::to_string(30 + i % 20); }
std::string LiquidId(unsigned i) { return i % 3 == 0 ? "EG30" : "W"; }

std::string Hex(unsigned value) {
  char text[16];
  snprintf(text, sizeof text, "%X", value);
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

std::string ProjectXml(const Size& size) {
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
         "<ZentivoProject Version=\"1\" Name=\"Generated building\">\n"
         "  <Floors>\n    <Floor ID=\"0\" Name=\"Ground floor\" Position=\"0 0 0\"/>\n  </Floors>\n"
         "  <Heating>\n"
         "    <TransferMedia ID=\"W\" Name=\"Water\"/>\n"
         "    <TransferMedia ID=\"EG30\" Name=\"Ethylene glycol 30%\"/>\n";
  for (unsigned i = 0; i < size.systems; ++i)
    xml << "    <System ID=\"" << SystemId(i) << "\" Name=\"" << SystemName(i) << "\" UserCode=\"" << UserCode(i)
        << "\" LiquidID=\"" << LiquidId(i) << "\" TempSupply=\"" << TempSupply(i) << "\" TempReturn=\""
        << TempReturn(i) << "\" SupplyTypeID=\"20\" ReturnTypeID=\"21\"/>\n";
  xml << "  </Heating>\n"
         "  <Drawings>\n    <Drawing File=\"model.dxf\" FloorID=\"0\" FloorPosition=\"0 0 0\"/>\n  </Drawings>\n"
         "</ZentivoProject>\n";
  return xml.str();
}

// Group code and value lines.
void Group(std::ostringstream& dxf, int code, const std::string& value) { dxf << code << '\n' << value << '\n'; }

// The tables, blocks and objects that every drawing has, with the application ZENTIVO.
void DxfTables(std::ostringstream& dxf) {
  const char* text =
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
      "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\n"
      "Continuous\n0\nENDTAB\n"
      "0\nTABLE\n2\nAPPID\n5\n9\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
      "0\nAPPID\n5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\nACAD\n70\n0\n"
      "0\nAPPID\n5\n13\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\nZENTIVO\n70\n0\n"
      "0\nENDTAB\n"
      "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Model_Space\n"
      "0\nBLOCK_RECORD\n5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Paper_Space\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n*Model_Space\n70\n0\n"
      "10\n0.0\n20\n0.0\n30\n0.0\n3\n*Model_Space\n1\n\n"
      "0\nENDBLK\n5\n21\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n1C\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockBegin\n2\n*Paper_Space\n70\n0\n"
      "10\n0.0\n20\n0.0\n30\n0.0\n3\n*Paper_Space\n1\n\n"
      "0\nENDBLK\n5\n1D\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nENDSEC\n";
  dxf << text;
}

// Pipes: part i belongs to system i mod systems, alternately on the supply and the return side,
// and is connected to the parts before and after it in its system.
std::string DrawingDxf(const Size& size) {
  std::ostringstream dxf;
  Group(dxf, 0, "SECTION");
  Group(dxf, 2, "HEADER");
  Group(dxf, 9, "$ACADVER");
  Group(dxf, 1, "AC1015");
  Group(dxf, 9, "$DWGCODEPAGE");
  Group(dxf, 3, "ANSI_1252");
  Group(dxf, 9, "$INSUNITS");
  Group(dxf, 70, "4");
  Group(dxf, 9, "$HANDSEED");
  Group(dxf, 5, Hex(kFirstPartHandle + size.parts));
  Group(dxf, 9, "$PROJECTNAME");
  Group(dxf, 1, "project.epj");
  Group(dxf, 0, "ENDSEC");
  DxfTables(dxf);
  Group(dxf, 0, "SECTION");
  Group(dxf, 2, "ENTITIES");
  for (unsigned i = 0; i < size.parts; ++i) {
    const unsigned system = i % size.systems;
    const unsigned step = i / size.systems;
    Group(dxf, 0, "LINE");
    Group(dxf, 5, Hex(kFirstPartHandle + i));
    Group(dxf, 330, "1F");
    Group(dxf, 100, "AcDbEntity");
    Group(dxf, 8, "0");
    Group(dxf, 100, "AcDbLine");
    const std::string x = std::to_string(1000.0 * step), y = std::to_string(1000.0 * system);
    const std::string xEnd = std::to_string(1000.0 * step + 1000.0);
    Group(dxf, 10, x);
    Group(dxf, 20, y);
    Group(dxf, 30, "0.0");
    Group(dxf, 11, xEnd);
    Group(dxf, 21, y);
    Group(dxf, 31, "0.0");
    Group(dxf, 1001, "ZENTIVO");
    Group(dxf, 1000, "TYPE");
    Group(dxf, 1070, "68");
    Group(dxf, 1000, "SYSTEM");
    Group(dxf, 1000, SystemId(system));
    Group(dxf, 1000, "SIDE");
    Group(dxf, 1000, step % 2 == 0 ? "SUPPLY" : "RETURN");
    Group(dxf, 1000, "DIAMETER");
    Group(dxf, 1040, "20.0");
    Group(dxf, 1000, "CONNECTIONS");
    Group(dxf, 1002, "{");
    Group(dxf, 1005, i >= size.systems ? Hex(kFirstPartHandle + i - size.systems) : "0");
    Group(dxf, 1005, i + size.systems < size.parts ? Hex(kFirstPartHandle + i + size.systems) : "0");
    Group(dxf, 1002, "}");
  }
  Group(dxf, 0, "ENDSEC");
  dxf << "0\nSECTION\n2\nOBJECTS\n"
         "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n3\nACAD_GROUP\n350\nD\n"
         "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n281\n1\n"
         "0\nENDSEC\n0\nEOF\n";
  return dxf.str();
}

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

size_t ChildCount(const ticpp::Element& list) {
  size_t count = 0;
  for (ticpp::Element* child = list.FirstChildElement("", false); child != nullptr;
       child = child->NextSiblingElement("", false))
    ++count;
  return count;
}

// The list as read must hold every system with its own values; "" when it does.
std::string CheckList(const ticpp::Element& list, const Size& size) {
  const size_t count = ChildCount(list);
  if (count != size.systems)
    return "the list holds " + std::to_string(count) + " systems, not " + std::to_string(size.systems);
  unsigned i = 0;
  for (ticpp::Element* child = list.FirstChildElement("", false); child != nullptr;
       child = child->NextSiblingElement("", false), ++i) {
    const std::string expected[] = {SystemId(i), SystemName(i), UserCode(i), TempSupply(i), TempReturn(i), LiquidId(i)};
    for (size_t n = 0; n < kNames.size(); ++n) {
      std::string attribute = kNames[n];
      for (char& c : attribute)
        if (c == '/') c = '_';
      const std::string value = child->GetAttribute(attribute, false);
      if (value != expected[n])
        return "system " + std::to_string(i) + " has " + attribute + " \"" + value + "\", not \"" + expected[n] + "\"";
    }
  }
  return "";
}

// Microseconds per attribute read (the count and each element's attributes), or a negative
// number with the reason in `error`.
double MicrosecondsPerRead(const std::string& folder, const Size& size, std::string& error) {
  const std::string sizeFolder = folder + "/" + std::to_string(size.parts);
  std::filesystem::create_directories(sizeFolder);
  if (!WriteFile(sizeFolder + "/project.epj", ProjectXml(size)) || !WriteFile(sizeFolder + "/model.dxf", DrawingDxf(size))) {
    error = "the generated files cannot be written in " + sizeFolder;
    return -1;
  }

  std::string printed;
  if (!arxp::Start("Drawing1.dwg", &error)) return -1;
  arxp::SetOutputSink([&printed](const std::string& text, unsigned) { printed += text; });
  struct Stopper {
    ~Stopper() { arxp::Stop(); }
  } stopper;
  if (!arxp::OpenDrawing(sizeFolder + "/model.dxf", &error)) return -1;
  if (!arxp::LoadApplication(OwnFolder() + "/../host/Zentivo.arx")) {
    error = "Zentivo.arx does not load: " + printed;
    return -1;
  }
  if (!printed.empty()) {
    error = "loading the generated project printed: " + printed;
    return -1;
  }

  double microseconds = -1;
  {
    ZVComUtils host;
    if (host.Connect() != 0) {
      error = "the plug-in does not bind to the host's running objects";
      return -1;
    }
    auto readList = [&](bool check) {
      ticpp::Element list("HeatingSystems");
      if (host.GetAttributes(kListPath, kNames, &list) != 0) {
        error = "reading the list failed: " + printed;
        return false;
      }
      if (check) error = CheckList(list, size);
      return error.empty();
    };
    // Warm: the first reads touch code and memory that later ones find ready.
    for (int i = 0; i < 3; ++i)
      if (!readList(i == 0)) return -1;

    // Batches of at least kBatchSeconds until kMinimumSeconds have passed; the fastest batch is
    // the figure (as best-of-N), so moments when the machine is busy elsewhere do not move it.
    const double readsPerList = 1.0 + double(size.systems) * double(kNames.size());
    std::vector<double> batches;
    double total = 0;
    while (total < kMinimumSeconds || batches.size() < kMinimumBatches) {
      const auto start = std::chrono::steady_clock::now();
      std::uint64_t lists = 0;
      double seconds = 0;
      do {
        if (!readList(false)) return -1;
        ++lists;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      } while (seconds < kBatchSeconds);
      batches.push_back(1e6 * seconds / (double(lists) * readsPerList));
      total += seconds;
    }
    microseconds = *std::min_element(batches.begin(), batches.end());
  }
  if (!printed.empty()) {
    error = "the reads printed: " + printed;
    return -1;
  }
  return microseconds;
}

}  // namespace

// With "small" or "large" only that size is measured (for a profiler), and no ratio is printed.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (argc > 2 || (only != "" && only != "small" && only != "large")) {
    fprintf(stderr, "usage: host_read_bench [small|large]\n");
    return 2;
  }
  RunFolder folder("host_read_bench: no temporary folder can be made.\n");
  if (folder.path.empty()) return 1;
  const Size sizes[] = {{1000, 100}, {100000, 10000}};
  const char* names[] = {"small", "large"};
  double costs[2] = {0, 0};
  for (int n = 0; n < 2; ++n) {
    if (!only.empty() && only != names[n]) continue;
    std::string error;
    costs[n] = MicrosecondsPerRead(folder.path, sizes[n], error);
    if (costs[n] < 0) {
      fprintf(stderr, "host_read_bench: %u parts / %u systems: %s\n", sizes[n].parts, sizes[n].systems,
              error.c_str());
      return 1;
    }
    printf("attribute read, %u parts / %u systems: %.2f us\n", sizes[n].parts, sizes[n].systems, costs[n]);
    fflush(stdout);
  }
  if (only.empty()) printf("ratio large/small: %.2f (goal <= 1.5)\n", costs[1] / costs[0]);
  return 0;
}
