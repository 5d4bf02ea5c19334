// The insertion command: prompts, checks, and the change of the drawing in one transaction.
#include "InsertCommand.h"

#include <windows.h>

#include <acedads.h>
#include <actrans.h>
#include <acutads.h>
#include <adscodes.h>
#include <dbapserv.h>
#include <dbents.h>
#include <dbmain.h>
#include <dbsymtb.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ArxDrawingReader.h"
#include "ArxXData.h"
#include "ComponentInsertion.h"
#include "PipeSplit.h"
#include "ProductSymbol.h"
#include "Text.h"
#include "ZentivoHost.h"

namespace zent {

namespace {

void Say(const std::string& sentence) { acutPrintf(ACRX_T("\n%hs\n"), sentence.c_str()); }
void Refuse(const std::string& sentence) { Say("ZENTOTPX: " + sentence + " Nothing is placed."); }

// A text that may hold blanks; asked again while empty or too long. False when cancelled.
bool AskText(const ACHAR* prompt, const char* what, std::string& answer) {
  for (;;) {
    ACHAR buffer[1024];
    const int rc = acedGetString(1, prompt, buffer, sizeof buffer / sizeof buffer[0]);
    if (rc == RTINPUTTRUNCATED) {
      Say(std::string("That is too long for a ") + what + ".");
      continue;
    }
    if (rc != RTNORM) return false;
    answer = Trim(AnsiOf(buffer));
    if (!answer.empty()) return true;
    Say(std::string("A ") + what + " is needed.");
  }
}

bool AskSizeIndex(long& index) {
  acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
  int value = 0;
  if (acedGetInt(ACRX_T("\nSize index in the family (1, 2, ...): "), &value) != RTNORM) return false;
  index = value;
  return true;
}

bool AskConnect(bool& connect) {
  for (;;) {
    acedInitGet(RSG_NONEG, nullptr);
    int value = 1;
    const int rc = acedGetInt(ACRX_T("\nConnect into the pipe (1 = split the pipe and connect, 0 = place only) <1>: "),
                              &value);
    if (rc == RTNONE) value = 1;
    else if (rc != RTNORM) return false;
    if (value == 0 || value == 1) {
      connect = value == 1;
      return true;
    }
    Say("Answer 1 to split the pipe and connect the component, or 0 to place it only.");
  }
}

bool AskRotation(double& degrees) {
  ads_real value = 0.0;
  const int rc = acedGetReal(ACRX_T("\nRotation about the pipe axis in degrees <0>: "), &value);
  if (rc == RTNONE) value = 0.0;
  else if (rc != RTNORM) return false;
  degrees = value;
  return true;
}

AcGePoint3d Ge(const Point3& p) { return AcGePoint3d(p.x, p.y, p.z); }

// Gives the pipe entity the path (a piece of its old one).
Acad::ErrorStatus SetPath(AcDbEntity* entity, const PipePath& path) {
  if (AcDbLine* line = AcDbLine::cast(entity)) {
    if (Acad::ErrorStatus es = line->setStartPoint(Ge(path.vertices.front()))) return es;
    return line->setEndPoint(Ge(path.vertices.back()));
  }
  AcDbPolyline* polyline = AcDbPolyline::cast(entity);
  if (polyline == nullptr) return Acad::eWrongObjectType;
  const unsigned int count = static_cast<unsigned int>(path.vertices.size());
  while (polyline->numVerts() > count)
    if (Acad::ErrorStatus es = polyline->removeVertexAt(polyline->numVerts() - 1)) return es;
  for (unsigned int i = 0; i < count; ++i) {
    const AcGePoint2d point(path.vertices[i].x, path.vertices[i].y);
    const double bulge = i < path.bulges.size() ? path.bulges[i] : 0.0;
    Acad::ErrorStatus es = i < polyline->numVerts() ? polyline->setPointAt(i, point) : polyline->addVertexAt(i, point, bulge);
    if (es == Acad::eOk) es = polyline->setBulgeAt(i, bulge);
    if (es != Acad::eOk) return es;
  }
  return Acad::eOk;
}

std::uint64_t HandleOf(const AcDbObject* object) { return static_cast<Adesk::UInt64>(object->handle()); }

// The entity of the handle open for read (closed by the caller), or null.
AcDbEntity* OpenForRead(AcDbDatabase* db, std::uint64_t handle) {
  AcDbObjectId id;
  AcDbEntity* entity = nullptr;
  if (db->getAcDbObjectId(id, false, AcDbHandle(static_cast<Adesk::UInt64>(handle))) != Acad::eOk ||
      acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
    return nullptr;
  return entity;
}

// How far the pick lies from the entity in the plan: from its path, its circle or its position;
// 0 for an entity without geometry here.
double PickDistance(AcDbEntity* entity, const Point3& pick) {
  PipePath path;
  bool closed = false;
  PipePoint at;
  double distance = 0.0;
  if (ReadPipePath(entity, path, closed)) return NearestOnPipe(path, pick, at, &distance) ? distance : 0.0;
  Point3 position;
  if (AcDbCircle* circle = AcDbCircle::cast(entity)) {
    const Point3 centre = FromGe(circle->center());
    return std::fabs(std::hypot(pick.x - centre.x, pick.y - centre.y) - circle->radius());
  }
  if (AcDbPoint* point = AcDbPoint::cast(entity)) position = FromGe(point->position());
  else if (AcDbText* text = AcDbText::cast(entity)) position = FromGe(text->position());
  else if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) position = FromGe(reference->position());
  else return 0.0;
  return std::hypot(pick.x - position.x, pick.y - position.y);
}

// The pipe the component goes on. At a joint a fitting or the next pipe may lie on top of the
// pipe meant, so of the pipe parts that lie as near to the point as the picked entity and have
// the point between their ends, the picked one is taken, else the nearest (of equals the newest).
// The picked entity itself when there is none, for its refusal.
std::uint64_t ChoosePipe(ZentivoHost& host, AcDbDatabase* db, std::uint64_t picked, const Point3& pick) {
  AcDbEntity* entity = OpenForRead(db, picked);
  if (entity == nullptr) return picked;
  const double reach = PickDistance(entity, pick) + 1e-6;
  entity->close();
  std::uint64_t best = 0;
  double bestDistance = HUGE_VAL;
  host.Workspace().drawing().ForEachPart([&](const Part& part) {
    if (part.typeId != kPipeType || part.ends.size() != 2) return;
    // No point of a path lies farther from its start in the plan than the path is long: a pipe
    // that starts farther from the point than its length and the reach cannot be near enough,
    // and is not opened (a large drawing has many such). The margin covers rounding.
    const double fromStart = std::hypot(pick.x - part.ends[0].x, pick.y - part.ends[0].y);
    if (fromStart - part.length > reach + 1e-9 * (fromStart + part.length) + 1e-6) return;
    AcDbEntity* pipe = OpenForRead(db, part.handle);
    if (pipe == nullptr) return;
    PipePath path;
    bool closed = false;
    PipePoint at;
    double distance = HUGE_VAL;
    const bool usable = ReadPipePath(pipe, path, closed) && !closed && NearestOnPipe(path, pick, at, &distance) &&
                        distance <= reach && InsideSpan(at);
    pipe->close();
    if (!usable || best == picked) return;
    if (part.handle == picked || distance <= bestDistance) {
      best = part.handle;
      bestDistance = distance;
    }
  });
  return best != 0 ? best : picked;
}

std::string Failed(const char* what, Acad::ErrorStatus status) {
  return std::string("The drawing refused ") + what + " (error " + std::to_string(static_cast<int>(status)) + ").";
}

// Everything that placing changes, inside the transaction that the caller ends or aborts.
class Placement {
 public:
  Placement(ZentivoHost& host, AcDbDatabase* db, AcDbTransactionManager* tm) : m_host(host), m_db(db), m_tm(tm) {}

  // The pipe the component went on and, when it was split, the new piece to its end (else 0).
  std::uint64_t pipeHandle() const { return m_pipe; }
  std::uint64_t pieceHandle() const { return m_piece; }

  bool Run(std::uint64_t pipeHandleGiven, const Point3& pick, const PlacementRequest& request,
           const ProjectProduct& product, const ProductSize& size, std::string& error) {
    AcDbObjectId pipeId;
    AcDbObject* object = nullptr;
    Acad::ErrorStatus es = m_db->getAcDbObjectId(pipeId, false, AcDbHandle(static_cast<Adesk::UInt64>(pipeHandleGiven)));
    if (es == Acad::eOk) es = m_tm->getObject(object, pipeId, AcDb::kForWrite);
    AcDbEntity* pipe = es == Acad::eOk ? AcDbEntity::cast(object) : nullptr;
    if (pipe == nullptr) {
      error = Failed("to open the picked entity", es);
      return false;
    }
    const std::uint64_t pipeHandle = HandleOf(pipe);
    m_pipe = pipeHandle;
    const Part* part = m_host.Workspace().drawing().FindPart(pipeHandle);
    PipePath path;
    bool closed = false;
    const bool shaped = ReadPipePath(pipe, path, closed);
    if (!CheckPipe(part, pipeHandle, closed, error)) return false;
    if (!shaped) {
      error = "The pipe " + FormatHandle(pipeHandle) + " is neither a line nor a polyline, so it cannot be split.";
      return false;
    }
    PipePoint at;
    if (!NearestOnPipe(path, pick, at) || !InsideSpan(at)) {
      error = "The point " + FormatNumber(pick.x) + "," + FormatNumber(pick.y) + " lies outside the span of the pipe " +
              FormatHandle(pipeHandle) + ": the pipe's nearest point to it is its " +
              (at.along * 2 < at.length ? "start" : "end") + ", and a component goes between its ends.";
      return false;
    }

    ACHAR* layer = pipe->layer();
    const std::basic_string<ACHAR> layerName = layer != nullptr ? layer : ACRX_T("0");
    if (layer != nullptr) acutDelString(layer);
    AcDbObject* spaceObject = nullptr;
    es = m_tm->getObject(spaceObject, m_db->currentSpaceId(), AcDb::kForWrite);
    m_space = es == Acad::eOk ? AcDbBlockTableRecord::cast(spaceObject) : nullptr;
    if (m_space == nullptr) {
      error = Failed("to open model space", es);
      return false;
    }

    // The component: its symbol's circles, the first carrying the part's data; a point when
    // the symbol draws nothing.
    std::vector<PlacedCircle> circles;
    if (product.hasSymbol)
      circles = PlaceSymbol(product.symbol, SymbolScale(product.symbol, size.diameter), at.point, at.direction,
                            request.rotationDegrees);
    AcDbEntity* component = nullptr;
    for (const PlacedCircle& circle : circles) {
      if (!(circle.radius > 0.0) || !std::isfinite(circle.radius)) continue;
      auto* drawn = new AcDbCircle(Ge(circle.centre), AcGeVector3d(circle.normal.x, circle.normal.y, circle.normal.z),
                                   circle.radius);
      if (!Append(drawn, layerName, error)) return false;
      if (component == nullptr) component = drawn;
    }
    if (component == nullptr) {
      component = new AcDbPoint(Ge(at.point));
      if (!Append(component, layerName, error)) return false;
    }
    const std::uint64_t componentHandle = HandleOf(component);

    std::vector<std::uint64_t> componentConnections;
    if (request.connect) {
      PipePath first, second;
      SplitPipe(path, at, first, second);
      AcDbEntity* piece = AcDbEntity::cast(pipe->clone());
      if (piece == nullptr) {
        error = "The pipe " + FormatHandle(pipeHandle) + " cannot be copied.";
        return false;
      }
      if ((es = SetPath(piece, second)) != Acad::eOk) {
        delete piece;
        error = Failed("the second piece of the pipe", es);
        return false;
      }
      if (!Append(piece, layerName, error)) return false;
      const std::uint64_t pieceHandle = HandleOf(piece);
      m_piece = pieceHandle;
      if ((es = SetPath(pipe, first)) != Acad::eOk) {
        error = Failed("to shorten the pipe", es);
        return false;
      }
      const std::uint64_t atEnd = part->connections.size() > 1 ? part->connections[1] : 0;
      std::vector<std::uint64_t> kept = part->connections;
      if (kept.size() < 2) kept.resize(2, 0);
      kept[1] = componentHandle;
      std::vector<XDataItem> pipeData = ReadXData(pipe);
      SetConnections(pipeData, kept);
      std::vector<XDataItem> pieceData = ReadXData(piece);
      SetConnections(pieceData, {componentHandle, atEnd});
      if (!Write(pipe, pipeData, error) || !Write(piece, pieceData, error)) return false;
      // The part at the moved end now meets the second piece.
      if (atEnd != 0 && atEnd != pipeHandle && !Reconnect(atEnd, pipeHandle, pieceHandle, path.vertices.back(), error))
        return false;
      componentConnections = {pipeHandle, pieceHandle};
    }
    return Write(component, ComponentXData(*part, product, size, componentConnections), error);
  }

 private:
  bool Append(AcDbEntity* entity, const std::basic_string<ACHAR>& layer, std::string& error) {
    entity->setLayer(layer.c_str());
    AcDbObjectId id;
    Acad::ErrorStatus es = m_space->appendAcDbEntity(id, entity);
    if (es != Acad::eOk) {
      delete entity;
      error = Failed("a new entity", es);
      return false;
    }
    if ((es = m_tm->addNewlyCreatedDBRObject(entity)) != Acad::eOk) {
      error = Failed("a new entity in the transaction", es);
      return false;
    }
    return true;
  }

  bool Write(AcDbObject* object, const std::vector<XDataItem>& items, std::string& error) {
    const Acad::ErrorStatus es = WriteXData(object, items);
    if (es == Acad::eOk) return true;
    error = Failed(("the part data of " + FormatHandle(HandleOf(object))).c_str(), es);
    return false;
  }

  bool Reconnect(std::uint64_t neighbourHandle, std::uint64_t from, std::uint64_t to, const Point3& end,
                 std::string& error) {
    const Part* neighbour = m_host.Workspace().drawing().FindPart(neighbourHandle);
    if (neighbour == nullptr) return true;  // names no part: nothing to keep consistent
    const int index = ConnectionAtEnd(*neighbour, from, end);
    if (index < 0) return true;
    AcDbObjectId id;
    if (m_db->getAcDbObjectId(id, false, AcDbHandle(static_cast<Adesk::UInt64>(neighbourHandle))) != Acad::eOk)
      return true;
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus es = m_tm->getObject(object, id, AcDb::kForWrite);
    if (es != Acad::eOk) {
      error = Failed(("to open the part " + FormatHandle(neighbourHandle)).c_str(), es);
      return false;
    }
    std::vector<std::uint64_t> connections = neighbour->connections;
    connections[static_cast<size_t>(index)] = to;
    std::vector<XDataItem> data = ReadXData(object);
    SetConnections(data, connections);
    return Write(object, data, error);
  }

  ZentivoHost& m_host;
  AcDbDatabase* m_db;
  AcDbTransactionManager* m_tm;
  AcDbBlockTableRecord* m_space = nullptr;
  std::uint64_t m_pipe = 0;
  std::uint64_t m_piece = 0;
};

// "EV-N 35, 35 l": the size as people know it, what the database gives of it.
std::string SizeDescription(const ProductSize& size) {
  std::string text = size.designation;
  if (std::isfinite(size.nominalVolume))
    text += (text.empty() ? "" : ", ") + FormatNumber(size.nominalVolume) + " l";
  return text.empty() ? "" : ": " + text;
}

}  // namespace

void PlaceComponent(ZentivoHost& host) {
  PlacementRequest request;
  if (!AskText(ACRX_T("\nProduct family key: "), "product family key", request.familyKey) ||
      !AskText(ACRX_T("\nUser code of the product in the project: "), "user code", request.userCode) ||
      !AskSizeIndex(request.sizeIndex) || !AskConnect(request.connect) || !AskRotation(request.rotationDegrees)) {
    Say("*Cancel*");
    return;
  }
  // The drawing may have changed since the model was read.
  host.RefreshDrawing();
  const ProjectProduct* product = nullptr;
  const ProductSize* size = nullptr;
  std::string error;
  if (!FindProductToPlace(host.Workspace().project(), request, product, size, error)) {
    Refuse(error);
    return;
  }

  ads_name name;
  ads_point point;
  const int rc = acedEntSel(ACRX_T("\nPoint on the pipe where the component goes (x,y or the pipe's handle): "), name, point);
  if (rc == RTCAN) {
    Say("*Cancel*");
    // The product was registered before it was placed: it stays, and the next run of the plug-in
    // would propose the next user code, so the designer is told how to place this one.
    Say("ZENTOTPX: The product " + request.userCode + " (" + request.familyKey + ", size " +
        std::to_string(request.sizeIndex) + ") stays in the project without being placed. To place it later, run "
        "ZENTOTPX and answer " + request.familyKey + ", " + request.userCode + ", " +
        std::to_string(request.sizeIndex) + ", " + (request.connect ? "1" : "0") + " and " +
        FormatNumber(request.rotationDegrees) + ", then pick the pipe.");
    return;
  }
  AcDbObjectId pickedId;
  AcDbObject* picked = nullptr;
  if (rc != RTNORM || acdbGetObjectId(pickedId, name) != Acad::eOk ||
      acdbOpenAcDbObject(picked, pickedId, AcDb::kForRead) != Acad::eOk) {
    Refuse("No pipe was picked.");
    return;
  }
  const std::uint64_t pickedHandle = HandleOf(picked);
  picked->close();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbTransactionManager* tm = db != nullptr ? db->transactionManager() : nullptr;
  if (tm == nullptr || acdbRegApp(XDataAppName()) != RTNORM) {
    Refuse("The drawing cannot be changed now.");
    return;
  }
  const Point3 pick{point[0], point[1], point[2]};
  const std::uint64_t pipe = ChoosePipe(host, db, pickedHandle, pick);
  tm->startTransaction();
  Placement placement(host, db, tm);
  if (!placement.Run(pipe, pick, request, *product, *size, error)) {
    tm->abortTransaction();
    Refuse(error);
    return;
  }
  tm->endTransaction();
  host.RefreshDrawing();
  const std::string placed = "ZENTOTPX: The product " + request.userCode + " (" + request.familyKey + ", size " +
                             std::to_string(request.sizeIndex) + SizeDescription(*size) + ") is placed";
  const std::string pipeName = FormatHandle(placement.pipeHandle());
  if (request.connect)
    Say(placed + " and connected: the pipe " + pipeName + " is split into " + pipeName + " and " +
        FormatHandle(placement.pieceHandle()) + ".");
  else
    Say(placed + " on the pipe " + pipeName + ".");
}

}  // namespace zent
