// The return-pipe step: the pick with its checks, the network's volume, temperatures and liquid,
// the calculation database written by the host, and the system's height above the pipe.
#include "ZV_Conn_PipeSelection.h"

#include <windows.h>

#include <aced.h>
#include <dbmain.h>
#include <recbase.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "ModuleLoader.h"
#include "ModuleInfo.h"
#include "ReportException.h"
#include "Util/CadUtils.h"
#include "Util/DlgFunc.h"
#include "Util/TextBuilder.h"
#include "Util/TextConv.h"
#include "Util/TextUtils.h"
#include "Util/WaitCursor.h"
#include "Util/XmlUtils.h"
#include "VornTitle.h"
#include "ZV_Conn.h"
#include "resources/resource.h"

namespace {

const char kPickPrompt[] = "\nVornhale: Select return pipe:";
const int kPipeType = 68;
const int kElbowType = 69;
const int kTeeType = 82;
const int kSupplySystem = 20;
const int kReturnSystem = 21;
const double kNothingFound = -999999999.0;
const int kPositionAttribute = 1611;
const int kFloorAttribute = 1102;
const int kPointsAttribute = 1610;
const int kPointSize = 36;
const int kPointHeightOffset = 8;

// The position of the project floor whose ID, as a whole number, is `floorId`; (0, 0, 0) when
// there is none.
void FloorPosition(const ticpp::Element* floors, int floorId, double position[3]) {
  position[0] = position[1] = position[2] = 0.0;
  ticpp::Iterator<ticpp::Element> floor("Floor");
  for (floor = floor.begin(floors); floor != floor.end(); ++floor) {
    if (atoi(floor->GetAttribute("ID", false).c_str()) != floorId) continue;
    ParseDoubles(floor->GetAttribute("Position", false), position, 3);
    return;
  }
}

// The first positive volume among the untyped fittings of the system and their package members,
// or the text of the last one read.
std::string FindSystemVolume(ZvConn& session, const std::string& systemId) {
  TextBuilder request;
  request.Append("<SelectPart>");
  request.Append("<Method>ALL</Method>");
  request.Append("<Filter><Part>");
  request.AppendFormat("<System><ID>%s</ID><Type><ID>20</ID></Type></System>",
                       TextBuilder::EscapeXml(systemId).c_str());
  request.Append("<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type>");
  request.Append("</Part></Filter>");
  request.Append("</SelectPart>");
  std::string reply;
  session.SelectPart(request.GetText(), reply);

  std::string volume;
  for (const std::string& fitting : SplitText(reply, " ")) {
    volume = session.GetPartAtt<std::string>(fitting, "/Part/SystemVolume/mm3", false);
    if (atof(volume.c_str()) > 0) break;
    PartSet package;
    if (session.GetPackageList(fitting, package) != 0) continue;
    for (const std::string& member : package) {
      volume = session.GetPartAtt<std::string>(member, "/Part/SystemVolume/mm3", false);
      if (atof(volume.c_str()) > 0) break;
    }
    if (atof(volume.c_str()) > 0) break;
  }
  return volume;
}

std::string CalculationRequest(const std::string& databasePath, const std::string& systemId) {
  TextBuilder request;
  request.Append("<ManageCalculationDatabase>");
  request.Append("   <Function><Name>Create</Name></Function>");
  request.AppendFormat("   <FilePathName>%s</FilePathName>", TextBuilder::EscapeXml(databasePath).c_str());
  request.Append("   <FollowConnectionNodesToOtherDrawings>1</FollowConnectionNodesToOtherDrawings>");
  request.Append("   <Systems> ");
  request.AppendFormat("     <System><ID>%d</ID></System>", atoi(systemId.c_str()));
  request.Append("   </Systems> ");
  request.Append("</ManageCalculationDatabase>");
  return request.GetText();
}

// Has the host write the calculation database, with the calculation dialog up meanwhile. No
// messages are pumped while the host works, so the dialog shows what it painted when it opened.
int WriteCalculationDatabase(ZvConn& session, const std::string& request) {
  HWND active = GetActiveWindow();
  HWND dialog = CreateDialogParamA(GetModuleHandleA(MainModuleFileName()), MAKEINTRESOURCEA(IDD_CALCULATING),
                                   adsw_acadMainWnd(), CalculatingDialogProc, 0);
  std::string reply;
  const int result = session.ManageCalculationDatabase(request.c_str(), reply);
  if (dialog != nullptr) DestroyWindow(dialog);
  EnableWindow(active, TRUE);
  SetActiveWindow(active);
  return result;
}

// The level of the picked pipe: the project floor's, the drawing floor's and the lower end's z.
double PipeLevel(ZvConn& session, const std::string& pipe, const ticpp::Element* floors) {
  std::string ends[2];
  session.GetTwoConnectedParts(pipe, ends[0], ends[1], false);
  double lowest = 0.0;
  for (int i = 0; i < 2; ++i) {
    // An end without a valid part counts as the point (0, 0, 0).
    const double z = ZVComUtils::IsValidPart(ends[i])
                         ? session.GetPartAtt<ZVPoint>(ends[i], "/Part/Position/WCS", true).z
                         : 0.0;
    lowest = i == 0 ? z : std::min(lowest, z);
  }
  const int floorId = session.GetPartAtt<int>("", "/dwg/floor/id", true);
  double floor[3];
  FloorPosition(floors, floorId, floor);
  const ZVPoint drawingFloor = session.GetPartAtt<ZVPoint>("", "/dwg/floor/position/wcs", true);
  return floor[2] + drawingFloor.z + lowest;
}

// The steps after the pick checks have been passed; `result` becomes 0 once the liquid is known.
// False when the attempt is refused and the person is asked again.
bool TakeNetworkFigures(ZvConn& session, ticpp::Element* root, ticpp::Element* pipe, const ticpp::Element* system,
                        const std::string& part, const std::string& systemId, int& result) {
  WaitCursor wait(true, IDC_WAIT);

  const std::string volume = FindSystemVolume(session, systemId);
  const double cubicMillimetres = atof(volume.c_str());
  if (cubicMillimetres > 0) {
    pipe->SetAttribute("network_volume_l", cubicMillimetres / 1000000.0);
  } else {
    MessageBoxA(adsw_acadMainWnd(), "Water volume is not available.\n", VORN_TITLE, MB_OK | MB_ICONWARNING);
    pipe->SetAttribute("network_volume_l", volume);
  }

  int temperature = 0;
  system->GetAttribute("Temp_Supply", &temperature);
  pipe->SetAttribute("temp_supply_c", temperature);
  system->GetAttribute("Temp_Return", &temperature);
  pipe->SetAttribute("temp_return_c", temperature);
  const std::string liquidId = system->GetAttribute("Liquid_ID", false);

  bool liquidFound = false;
  ticpp::Iterator<ticpp::Element> medium("TransferMedia");
  for (medium = medium.begin(root->FirstChildElement("TransferMedias")); medium != medium.end(); ++medium) {
    if (medium->GetAttribute("ID", false) != liquidId) continue;
    pipe->SetAttribute("liquid_name", medium->GetAttribute("Name", false));
    result = 0;
    liquidFound = true;
    break;
  }
  if (!liquidFound) return false;

  const std::string databasePath = std::string(session.WorkFolder()) + "/calc.duc";
  DeleteFileA(databasePath.c_str());
  result = WriteCalculationDatabase(session, CalculationRequest(databasePath, systemId));
  if (result != 0) {
    CmdPrintf("%s: Can't manage calculation database\n", VORN_TITLE);
    return true;
  }

  const ticpp::Element* floors = root->FirstChildElement("Floors");
  const double level = PipeLevel(session, part, floors);
  const double top = GetSystemHeight(databasePath.c_str(), floors);
  pipe->SetAttribute("network_height_m", (top - level) / 1000.0);
  return true;
}

int SelectPipeSteps(ZvConn& session, int& result) {
  for (;;) {
    AcDbObject* picked = PickEntity(kPickPrompt, AcDb::kForRead);
    if (picked == nullptr) return -1;
    std::string part = ZVComUtils::GetPartId(picked->objectId());
    picked->close();

    // A fitting on a pipe stands for the pipe it is connected to.
    if (session.IsPartOfType(part, kElbowType) || session.IsPartOfType(part, kTeeType)) {
      PartSet connected;
      session.GetAllConnectedParts(part, connected, 1);
      for (const std::string& candidate : connected) {
        if (!session.IsPartOfType(candidate, kPipeType)) continue;
        part = candidate;
        break;
      }
    }
    // The prompt comes again; the designer is told why.
    if (!session.IsPartOfType(part, kPipeType)) {
      CmdPrintf("Vornhale: %s is not a pipe; select the return pipe of a heating system.\n", part.c_str());
      continue;
    }

    const int systemType = session.GetPartAtt<int>(part, "/part/system/type/id", false);
    if (systemType != kSupplySystem && systemType != kReturnSystem) {
      CmdPrintf("Vornhale: the pipe %s is neither on the supply nor on the return of a heating system.\n",
                part.c_str());
      continue;
    }
    if (systemType == kSupplySystem &&
        MessageBoxA(adsw_acadMainWnd(),
                    "Supply pipe selected.\nExpansion tank should be installed into return pipe.\n"
                    "Do you want to continue anyway?",
                    VORN_TITLE, MB_YESNO | MB_ICONERROR) != IDYES) {
      continue;
    }

    const std::string systemId = session.GetPartAtt<std::string>(part, "/part/system/id", true);
    ticpp::Element* root = session.XmlDocument().FirstChildElement();
    ticpp::Element* pipe = GetOrAddChildElement(root, "pipe");
    const ticpp::Element* system =
        FindChildElementByAttribute(root->FirstChildElement("HeatingSystems"), "System", "ID", systemId.c_str());
    if (pipe == nullptr || system == nullptr) continue;

    if (TakeNetworkFigures(session, root, pipe, system, part, systemId, result)) return result;
  }
}

// Closes the database, leaving quick-read mode first, on every path.
class OpenDatabase {
 public:
  OpenDatabase(const std::string& dictionaryPath, const char* databasePath)
      : handle(rbopendatabase(dictionaryPath.c_str(), databasePath, 0)) {
    if (handle < 0) throw "Can't open calculation database";
    rbbeginquickread(handle);
  }
  ~OpenDatabase() {
    rbendquick(handle);
    rbclosedatabase(handle);
  }
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  short handle;
};

}  // namespace

int SelectPipe(ZvConn& session) {
  int result = -1;
  try {
    // Without a working folder the calculation database would land in the root of the drive.
    if (session.WorkFolder()[0] == '\0') {
      CmdPrintf("\n%s: There is no working folder for the calculation database.\n", VORN_TITLE);
      return -1;
    }
    // Probing reads fail by design; they must neither print nor replace the kept log line.
    LogFlagsGuard silent(session, false, false, false);
    return SelectPipeSteps(session, result);
  } catch (...) {
    // The wait cursor and the log flags are back by now.
    ReportException("SelectPipe", "ZV_Conn_Tarsel", 505, "SelectPipe");
    return result;
  }
}

double GetSystemHeight(const char* databasePath, const ticpp::Element* floors) {
  double top = kNothingFound;
  char folder[MAX_PATH];
  GetModuleFolder(MainModuleFileName(), folder, MAX_PATH - 1);
  const std::string dictionaryPath = std::string(folder) + "/ZentDUC.ddq";
  {
    OpenDatabase database(dictionaryPath, databasePath);
    const short handle = database.handle;
    // Floor numbers may be negative (basements), so no number can stand for "none looked up".
    bool floorLookedUp = false;
    short currentFloor = 0;
    double floorPosition[3] = {0.0, 0.0, 0.0};
    rbrecord* record = rbfirstrec(handle);
    while (record != nullptr) {
      double position[3] = {0.0, 0.0, 0.0};
      int count = 0;
      rbcopyatt(handle, record, kPositionAttribute, &count, position, sizeof position);
      short floor = -2;
      if (count != 0) {
        count = 0;
        rbcopyatt(handle, record, kFloorAttribute, &count, &floor, sizeof floor);
      }
      if (count != 0) {
        // Records come floor by floor, so the lookup runs only when the floor changes.
        if (!floorLookedUp || floor != currentFloor) {
          floorLookedUp = true;
          currentFloor = floor;
          FloorPosition(floors, floor, floorPosition);
        }
        count = 0;
        void* points = rbcopyatt(handle, record, kPointsAttribute, &count, nullptr, 0);
        if (points != nullptr) {
          const unsigned char* bytes = static_cast<const unsigned char*>(points);
          // The highest offset first, added to the record's level once: the running top, live
          // across the library calls, stays out of the loop.
          // Rounding keeps the order of sums with the same level, and a point that is no number
          // is passed over as before.
          float highest = -std::numeric_limits<float>::infinity();
          for (int i = 0; i < count; ++i) {
            float offset = 0.0f;
            memcpy(&offset, bytes + static_cast<size_t>(i) * kPointSize + kPointHeightOffset, sizeof offset);
            if (offset > highest) highest = offset;
          }
          const double height = floorPosition[2] + position[2] + static_cast<double>(highest);
          if (height > top) top = height;
          rbreleaseatt(points);
        }
      }
      rbrecord* next = rbnextrec(handle, record);
      rbreleaserec(record);
      record = next;
    }
  }
  if (top == kNothingFound) {
    CmdPrintf("%s: Can't found sistem height in calculation database\n", VORN_TITLE);
    return 0.0;
  }
  return top;
}

INT_PTR CALLBACK CalculatingDialogProc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  const std::string caption = std::string(VORN_TITLE) + " " + GetModuleVersionText(nullptr);
  SetWindowTextA(window, caption.c_str());
  return TRUE;
}
