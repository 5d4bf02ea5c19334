// Selection sets: acedSSGet asks for entities on the command line, and the sets it makes live in
// a table, so that a name that was freed or never made is refused rather than followed.
// acedEntSel asks for one entity with the same picks.
//
// Picking by point. A point picks the nearest entity whose figures, as the view shows them, come
// within PICKBOX pixels of where the point shows; of entities at the same distance the one drawn
// last (on top) wins. The figures are those the drawing code draws (geometry.cpp): lines, arcs
// and circles in their own planes, polylines with their bulges, texts by their boxes, block
// references through their blocks. Where the drawing window shows the drawing, its view and
// pixels hold; the console has no screen, so it keeps a virtual view: the current view (VIEW) of
// model space fitting the drawing's extents onto 1920 x 1080 pixels. Entities kept as read
// (hatches, ...) have no figures and can be picked only by their handles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "dbinternal.h"
#include "drawingview.h"
#include "geometry.h"

namespace {

const Adesk::LongPtr kSetMark = 0x5353;  // the second half of a set's name; an entity's is 0
const size_t kMaxOpenSets = 128;
const double kViewWidth = 1920;
const double kViewHeight = 1080;

struct SelectionSets {
  std::map<Adesk::LongPtr, std::vector<AcDbObjectId>> sets;
  // Starts at 1 and only grows, so the name of a freed set cannot come to mean a newer one.
  Adesk::LongPtr next = 1;  // names are never used again
};

SelectionSets& Sets() {
  static SelectionSets* sets = new SelectionSets;
  return *sets;
}

// Turns a name into its members, or null for a name that is null, freed or not a set's. The
// pointer leads into the map and holds until that set is erased; making other sets does not move
// it.
std::vector<AcDbObjectId>* FindSet(const ads_name ss) {
  if (ss == NULL || ss[1] != kSetMark) return nullptr;
  auto known = Sets().sets.find(ss[0]);
  return known == Sets().sets.end() ? nullptr : &known->second;
}

// Stores the members under a new name. At the limit it returns RTERROR and leaves ss as it was.
int MakeSet(std::vector<AcDbObjectId> members, ads_name ss) {
  SelectionSets& s = Sets();
  if (s.sets.size() >= kMaxOpenSets) return RTERROR;
  Adesk::LongPtr name = s.next++;
  s.sets[name] = std::move(members);
  ss[0] = name;
  ss[1] = kSetMark;
  return RTNORM;
}

void Say(const std::u16string& sentence) { arxi::Output(sentence + u"\n"); }

// Ten significant digits hide rounding noise: 0.1 + 0.2 prints as 0.3.
std::u16string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return arxi::FromUtf8(text);
}

// ---- Entities of model space

using arxi::LiveEntity;

std::vector<AcDbObjectId> ModelSpace(AcDbDatabase* db) {
  const std::vector<AcDbObjectId>* space = arxi::ModelSpaceEntities(db);
  return space ? *space : std::vector<AcDbObjectId>();
}

// Keeps an entity that was found by its handle from being selected when it belongs to another
// space, such as the inside of a block definition.
bool InModelSpace(AcDbDatabase* db, AcDbEntity* entity) {
  return entity->database() == db && entity->ownerId() == db->currentSpaceId();
}

std::u16string DxfNameOf(AcDbEntity* e) {
  if (AcDbProxyEntity* proxy = AcDbProxyEntity::cast(e))
    return arxi::Wide(proxy->originalDxfName());
  if (AcDbLine::cast(e)) return u"LINE";
  if (AcDbCircle::cast(e)) return u"CIRCLE";
  if (AcDbArc::cast(e)) return u"ARC";
  if (AcDbPoint::cast(e)) return u"POINT";
  if (AcDbPolyline::cast(e)) return u"LWPOLYLINE";
  if (AcDbText::cast(e)) return u"TEXT";
  if (AcDbMText::cast(e)) return u"MTEXT";
  if (AcDbBlockReference::cast(e)) return u"INSERT";
  return u"";
}

// ---- Filters: groups 0 and 8, each a list of names separated by commas

struct FilterItem {
  int code;
  std::vector<std::u16string> names;
};

// Turns the chain into items and refuses it as a whole if one link has another group or no string.
// A null filter gives no items, and Passes then lets everything through.
bool ParseFilter(const resbuf* filter, std::vector<FilterItem>& items) {
  for (const resbuf* rb = filter; rb != NULL; rb = rb->rbnext) {
    if ((rb->restype != 0 && rb->restype != 8) || rb->resval.rstring == NULL) return false;
    FilterItem item{rb->restype, {}};
    std::u16string list = rb->resval.rstring;
    size_t begin = 0;
    for (;;) {
      size_t comma = list.find(u',', begin);
      // For "LINE,CIRCLE" the first name starts at 0 with length 4. No comma follows the second,
      // so its length is npos, which takes the rest. Blanks are not trimmed and belong to the
      // name.
      const size_t length = comma == std::u16string::npos ? comma : comma - begin;
      item.names.push_back(list.substr(begin, length));
      if (comma == std::u16string::npos) break;
      begin = comma + 1;
    }
    items.push_back(item);
  }
  return true;
}

// Within one item a single matching name is enough, but each item must match: groups 0
// "LINE,CIRCLE" and 8 "WALLS" let through the lines and circles on layer WALLS.
bool Passes(const std::vector<FilterItem>& filter, AcDbEntity* e) {
  for (const FilterItem& item : filter) {
    const std::u16string value = item.code == 0 ? DxfNameOf(e) : ArxDb::Layer(e);
    bool any = false;
    for (const std::u16string& name : item.names) any = any || arxi::EqualNoCase(name, value);
    if (!any) return false;
  }
  return true;
}

// ---- Picking in the view

struct Point2 {
  double x, y;
};

// The view picks are made in: the drawing window's, or the console's virtual one.
arxi::ViewFrame PickView(AcDbDatabase* db) {
  if (const arxi::ViewFrame* shown = arxi::WindowPickView()) return *shown;
  return arxi::ViewOfDrawing(db, arxi::CurrentViewKind(), static_cast<int>(kViewWidth),
                             static_cast<int>(kViewHeight), nullptr);
}

// The nearest shown entity within `reach` of the view point (u, v), or the null id.
AcDbObjectId NearestInView(AcDbDatabase* db, const arxi::Projection& projection, double u, double v, double reach,
                           double unitsPerPixel) {
  AcDbObjectId best;
  double bestDistance = HUGE_VAL;
  std::map<std::u16string, bool> shown;
  for (AcDbObjectId id : ModelSpace(db)) {
    AcDbEntity* e = LiveEntity(id);
    if (!e) continue;
    const std::u16string& layer = ArxDb::Layer(e);
    auto known = shown.find(layer);
    if (known == shown.end()) known = shown.emplace(layer, arxi::LookOfLayer(db, layer).shown).first;
    if (!known->second) continue;
    const double d = arxi::ViewDistance(e, projection, u, v, unitsPerPixel);
    if (d <= reach && d <= bestDistance) {
      best = id;
      bestDistance = d;
    }
  }
  return best;
}

short PickBoxPixels() {
  resbuf pickbox;
  return acedGetVar(u"PICKBOX", &pickbox) == RTNORM ? pickbox.resval.rint : 3;
}

// The nearest shown entity within the pick box of where the world point shows, or the null id.
AcDbObjectId PickAt(AcDbDatabase* db, const AcGePoint3d& p) {
  arxi::ViewFrame view = PickView(db);
  // The virtual view's pixel: the extents' larger side over the picture's (one unit for none).
  double unitsPerPixel = view.unitsPerPixel;
  if (!arxi::WindowPickView()) {
    const arxi::Extents box = arxi::DrawingExtents(db, view.projection);
    unitsPerPixel = box.empty ? 0
                              : std::max((box.maxX - box.minX) / kViewWidth, (box.maxY - box.minY) / kViewHeight);
    if (!(unitsPerPixel > 0)) unitsPerPixel = 1;
  }
  double u, v;
  view.projection.Apply(p, u, v);
  return NearestInView(db, view.projection, u, v, PickBoxPixels() * unitsPerPixel, unitsPerPixel);
}

// Where a point picked on a line lies on it, seen in a view other than from above: the point of the
// line nearest the line of sight through the point (a click there gives a point of the ground
// plane, which lies below a pipe that runs higher up). From above, and for other entities, the
// point as given.
AcGePoint3d OnPickedLine(AcDbDatabase* db, AcDbEntity* e, const AcGePoint3d& p) {
  AcDbLine* line = e ? AcDbLine::cast(e) : nullptr;
  const arxi::ViewFrame view = PickView(db);
  if (!line || view.kind == arxi::ViewKind::kTop) return p;
  const AcGeVector3d r = view.projection.right, u = view.projection.up;
  const AcGeVector3d eye(r.y * u.z - r.z * u.y, r.z * u.x - r.x * u.z, r.x * u.y - r.y * u.x);
  const AcGePoint3d a = line->startPoint();
  const AcGeVector3d d = line->endPoint() - a, w = a - p;
  // The line a + t d against the sight line p + s eye: the t of their closest points.
  const double dd = d.dotProduct(d), de = d.dotProduct(eye), ee = eye.dotProduct(eye);
  const double dw = d.dotProduct(w), ew = eye.dotProduct(w);
  const double denominator = dd * ee - de * de;
  if (!(dd > 0) || !(std::fabs(denominator) > 1e-12 * dd * ee)) return p;
  double t = (de * ew - ee * dw) / denominator;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return a + d * t;
}

// "Picked 2A (LINE on layer PIPES)." after a pick by a point, so that the person sees what was hit.
void SayPicked(AcDbObjectId id) {
  if (AcDbEntity* e = LiveEntity(id)) Say(u"Picked " + arxi::DescribeEntity(e) + u".");
}

// ---- Answers

std::u16string Trim(const std::u16string& text) {
  size_t begin = text.find_first_not_of(u" \t");
  if (begin == std::u16string::npos) return u"";
  size_t end = text.find_last_not_of(u" \t");
  return text.substr(begin, end - begin + 1);
}

// Accepts 1 to 16 hexadecimal digits. "12" is therefore a handle and not a number; a point cannot
// be mistaken for one because it contains a comma.
bool IsHandleText(const std::u16string& text) {
  if (text.empty() || text.size() > 16) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
      return false;
  return true;
}

// Takes the text only if all of it is one finite number: "2.5x", an empty text and "1e999" are
// refused. value may have been written even when the result is false.
bool ParseReal(const std::u16string& text, double& value) {
  std::string narrow;
  for (char16_t c : Trim(text)) {
    if (c > 0x7F) return false;
    narrow += static_cast<char>(c);
  }
  if (narrow.empty()) return false;
  char* end = nullptr;
  value = std::strtod(narrow.c_str(), &end);
  return *end == 0 && std::isfinite(value);
}

// "x,y" or "x,y,z" (z 0 when not given).
bool ParsePoint(const std::u16string& text, Point2& p, double* zOut = nullptr) {
  size_t first = text.find(u',');
  if (first == std::u16string::npos) return false;
  size_t second = text.find(u',', first + 1);
  double z = 0;
  if (second != std::u16string::npos && !ParseReal(text.substr(second + 1), z)) return false;
  if (zOut) *zOut = z;
  // In "1,2,3" the commas are at 1 and 3, so y has 3 - 1 - 1 = 1 character. With one comma the
  // length is npos and y takes the rest. A fourth number ends up in the text of z and makes that
  // fail.
  const size_t yLength = second == std::u16string::npos ? second : second - first - 1;
  return ParseReal(text.substr(0, first), p.x) && ParseReal(text.substr(first + 1, yLength), p.y);
}

std::u16string HandleText(const AcDbHandle& handle) {
  ACHAR text[AcDbHandle::kStrSiz];
  handle.getIntoAsciiBuffer(text, AcDbHandle::kStrSiz);
  return text;
}

// The entity that the answer names, or the null id after saying why there is none.
AcDbObjectId Resolve(AcDbDatabase* db, const std::u16string& answer) {
  if (IsHandleText(answer)) {
    AcDbHandle handle(answer.c_str());
    AcDbObjectId id;
    if (!handle.isNull() && db->getAcDbObjectId(id, false, handle) == Acad::eOk) {
      AcDbEntity* e = LiveEntity(id);
      if (e && InModelSpace(db, e)) return id;
    }
    Say(u"No entity with handle " + HandleText(handle) + u".");
    return AcDbObjectId();
  }
  Point2 p;
  double z = 0;
  if (ParsePoint(answer, p, &z)) {
    AcDbObjectId id = PickAt(db, AcGePoint3d(p.x, p.y, z));
    if (id.isNull())
      Say(u"Nothing found at " + Number(p.x) + u"," + Number(p.y) + u".");
    else
      SayPicked(id);
    return id;
  }
  Say(u"\"" + answer + u"\" is neither an entity handle nor a point x,y.");
  return AcDbObjectId();
}

// A selection prompt: a click in the drawing window answers it.
bool ReadPick(const std::u16string& prompt, std::u16string& answer) {
  // The flag is up just while the answer is being read, so clicks at other times are not taken for
  // picks.
  arxi::PickPromptActive() = true;
  const bool read = arxi::ReadAnswer(&prompt, answer, false);
  arxi::PickPromptActive() = false;
  return read;
}

struct Mode {
  bool ownPrompts = false;
  bool single = false;
  bool all = false;
};

// Accepts X alone, or a run of :$ and :S; leading underscores are skipped. ":$:S" is read in steps
// of two characters and sets ownPrompts, then single. A null or empty text leaves the defaults,
// and anything else is refused.
bool ParseMode(const ACHAR* str, Mode& mode) {
  std::u16string text = arxi::Upper(arxi::Wide(str));
  size_t i = text.find_first_not_of(u'_');
  if (i == std::u16string::npos) return true;
  if (text.substr(i) == u"X") {
    mode.all = true;
    return true;
  }
  while (i < text.size()) {
    if (text.compare(i, 2, u":$") == 0)
      mode.ownPrompts = true;
    else if (text.compare(i, 2, u":S") == 0)
      mode.single = true;
    else
      return false;
    i += 2;
  }
  return true;
}

std::u16string Count(size_t n) { return arxi::FromUtf8(std::to_string(n)); }

// Asks until the selection ends; RTNORM with the members, or RTCAN.
int Ask(AcDbDatabase* db, const Mode& mode, const std::u16string prompts[2],
        const std::vector<FilterItem>& filter, std::vector<AcDbObjectId>& members) {
  bool removing = false;
  for (;;) {
    std::u16string answer;
    if (!ReadPick(prompts[removing ? 1 : 0], answer)) return RTCAN;
    answer = Trim(answer);
    // An empty answer ends the selection. With nothing selected it counts as a cancel, so RTNORM
    // comes with at least one member.
    if (answer.empty()) return members.empty() ? RTCAN : RTNORM;
    if (arxi::IsCancelAnswer(answer)) return RTCAN;
    const std::u16string upper = arxi::Upper(answer);
    // These words are tested before handles, so a plain "A" switches to adding although it is also
    // a hexadecimal digit.
    if (upper == u"R" || upper == u"REMOVE" || upper == u"A" || upper == u"ADD") {
      removing = upper[0] == u'R';
      continue;
    }
    AcDbObjectId id = Resolve(db, answer);
    if (id.isNull()) continue;
    // The filter applies in remove mode too, so an entity that does not pass is reported and not
    // taken out.
    if (!Passes(filter, LiveEntity(id))) {
      Say(u"1 was filtered out.");
      continue;
    }
    auto at = std::find(members.begin(), members.end(), id);
    if (removing) {
      // Remembered before the erase, which makes the iterator useless, because the message below
      // still needs it.
      bool member = at != members.end();
      if (member) members.erase(at);
      arxi::SetHighlighted(members);
      if (!mode.single)
        Say(u"1 found, " + Count(member ? 1 : 0) + u" removed, " + Count(members.size()) +
            u" total");
      continue;
    }
    if (at != members.end()) {
      if (!mode.single) Say(u"1 found (1 duplicate), " + Count(members.size()) + u" total");
      continue;
    }
    members.push_back(id);
    arxi::SetHighlighted(members);
    // In single mode the first entity added ends the selection without a message. Removing, a
    // duplicate or a miss asks again.
    if (mode.single) return RTNORM;
    Say(members.size() == 1 ? std::u16string(u"1 found")
                            : u"1 found, " + Count(members.size()) + u" total");
  }
}

// The entity an entity name names, when it is a live entity.
bool EntityOfName(const ads_name ename, AcDbObjectId& id) {
  return ename != NULL && acdbGetObjectId(id, ename) == Acad::eOk && LiveEntity(id) != nullptr;
}

}  // namespace

namespace arxi {
void ResetSelectionSets() { Sets().sets.clear(); }

std::u16string DescribeEntity(AcDbEntity* e) {
  std::u16string type = DxfNameOf(e);
  if (type.empty()) type = Wide(e->isA()->name());
  return HandleText(e->objectId().handle()) + u" (" + type + u" on layer " + ArxDb::Layer(e) + u")";
}

AcDbObjectId EntityAtPixel(AcDbDatabase* db, const ViewFrame& view, double px, double py) {
  if (!db) return AcDbObjectId();
  double u, v;
  view.ToWorld(px, py, u, v);
  return NearestInView(db, view.projection, u, v, PickBoxPixels() * view.unitsPerPixel, view.unitsPerPixel);
}
}  // namespace arxi

int acedSSGet(const ACHAR* str, const void* pt1, const void*, const struct resbuf* filter,
              ads_name ss) {
  if (ss == NULL) return RTERROR;
  // Cleared first, so that after a failure or a cancel the caller holds a name that the other
  // functions refuse.
  ss[0] = ss[1] = 0;
  Mode mode;
  std::vector<FilterItem> items;
  if (!ParseMode(str, mode) || !ParseFilter(filter, items)) return RTERROR;
  // With :$ pt1 carries the two prompts, so it must be there. In the other modes it is not used.
  if (mode.ownPrompts && pt1 == NULL) return RTERROR;
  AcApDocument* doc = curDoc();
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  // The limit is checked before the prompt, so that the user does not select entities for a set
  // that cannot be made.
  if (!db || Sets().sets.size() >= kMaxOpenSets) return RTERROR;

  std::vector<AcDbObjectId> members;
  // X asks nothing and takes each live entity of the space that passes the filter. No match is an
  // error and not an empty set.
  if (mode.all) {
    for (AcDbObjectId id : ModelSpace(db))
      if (AcDbEntity* e = LiveEntity(id))
        if (Passes(items, e)) members.push_back(id);
    return members.empty() ? RTERROR : MakeSet(members, ss);
  }
  std::u16string prompts[2] = {u"Select objects: ", u"Remove objects: "};
  if (mode.ownPrompts) {
    // pt1 is read as an array of two strings, first for adding and then for removing. A null
    // string keeps the default prompt.
    const ACHAR* const* given = static_cast<const ACHAR* const*>(pt1);
    for (int i = 0; i < 2; ++i)
      if (given[i] != NULL) prompts[i] = given[i];
  }
  int rc = Ask(db, mode, prompts, items, members);
  return rc == RTNORM ? MakeSet(members, ss) : rc;
}

int acedEntSel(const ACHAR* str, ads_name entres, ads_point ptres) {
  acedInitGet(0, NULL);
  if (entres == NULL || ptres == NULL) return RTERROR;
  AcApDocument* doc = curDoc();
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  if (!db) return RTERROR;
  const std::u16string prompt = str != NULL ? std::u16string(str) : std::u16string(u"Select object: ");
  auto pick = [&](AcDbObjectId id, const AcGePoint3d& at) {
    ptres[0] = at.x;
    ptres[1] = at.y;
    ptres[2] = at.z;
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) return RTERROR;
    entres[0] = name[0];
    entres[1] = name[1];
    arxi::SetHighlighted({id});
    return RTNORM;
  };
  for (;;) {
    std::u16string answer;
    if (!ReadPick(prompt, answer)) return RTCAN;
    answer = Trim(answer);
    if (answer.empty()) return RTERROR;
    if (arxi::IsCancelAnswer(answer)) return RTCAN;
    if (IsHandleText(answer)) {
      AcDbHandle handle(answer.c_str());
      AcDbObjectId id;
      if (!handle.isNull() && db->getAcDbObjectId(id, false, handle) == Acad::eOk) {
        AcDbEntity* e = LiveEntity(id);
        if (e && InModelSpace(db, e)) return pick(id, arxi::MiddleOf(e));
      }
      Say(u"No entity with handle " + HandleText(handle) + u".");
      return RTERROR;
    }
    Point2 p;
    double z = 0;
    if (ParsePoint(answer, p, &z)) {
      ptres[0] = p.x;
      ptres[1] = p.y;
      ptres[2] = z;
      AcDbObjectId id = PickAt(db, AcGePoint3d(p.x, p.y, z));
      if (!id.isNull()) {
        SayPicked(id);
        return pick(id, OnPickedLine(db, LiveEntity(id), AcGePoint3d(p.x, p.y, z)));
      }
      Say(u"Nothing found at " + Number(p.x) + u"," + Number(p.y) + u".");
      return RTERROR;
    }
    Say(u"\"" + answer + u"\" is neither an entity handle nor a point x,y.");
  }
}

// Counts the ids as stored, without asking whether their entities are still live.
int acedSSLength(const ads_name ss, Adesk::Int32* len) {
  const std::vector<AcDbObjectId>* set = FindSet(ss);
  if (set == nullptr || len == NULL) return RTERROR;
  *len = static_cast<Adesk::Int32>(set->size());
  return RTNORM;
}

// i counts from 0, and an index outside the set gives RTERROR with entres unchanged, so a caller
// may walk the set until the first failure.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres) {
  const std::vector<AcDbObjectId>* set = FindSet(ss);
  if (set == nullptr || entres == NULL || i < 0 || static_cast<size_t>(i) >= set->size())
    return RTERROR;
  ads_name name;
  if (acdbGetAdsName(name, (*set)[static_cast<size_t>(i)]) != Acad::eOk) return RTERROR;
  entres[0] = name[0];
  entres[1] = name[1];
  return RTNORM;
}

int acedSSFree(const ads_name ss) {
  // Freeing the same set twice gives RTERROR the second time, because the name is no longer in the
  // table.
  if (FindSet(ss) == nullptr) return RTERROR;
  Sets().sets.erase(ss[0]);
  return RTNORM;
}

// Without sname it makes a new set, empty or with the one entity. With sname it adds to that set,
// and result repeats its name. An entity that is given must be live.
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result) {
  if (result == NULL) return RTERROR;
  AcDbObjectId id;
  if (ename != NULL && !EntityOfName(ename, id)) return RTERROR;
  if (sname == NULL) {
    std::vector<AcDbObjectId> members;
    if (ename != NULL) members.push_back(id);
    return MakeSet(members, result);
  }
  std::vector<AcDbObjectId>* set = FindSet(sname);
  // An existing set needs an entity to add; a null ename is accepted only when a set is being
  // made.
  if (set == nullptr || ename == NULL) return RTERROR;
  // An entity already in the set is not added twice, yet the call still succeeds.
  if (std::find(set->begin(), set->end(), id) == set->end()) set->push_back(id);
  result[0] = sname[0];
  result[1] = sname[1];
  return RTNORM;
}

// Does not ask for a live entity as acedSSAdd does; the id is enough. An entity that is not in the
// set gives RTERROR.
int acedSSDel(const ads_name ename, const ads_name ss) {
  std::vector<AcDbObjectId>* set = FindSet(ss);
  AcDbObjectId id;
  if (set == nullptr || ename == NULL || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
  auto at = std::find(set->begin(), set->end(), id);
  if (at == set->end()) return RTERROR;
  // Later members move down by one: after deleting index 2, the former index 3 is found at 2. A
  // loop that deletes as it goes has to allow for this.
  set->erase(at);
  return RTNORM;
}

// RTERROR stands both for "not a member" and for a bad name, so the result alone does not tell
// them apart.
int acedSSMemb(const ads_name ename, const ads_name ss) {
  const std::vector<AcDbObjectId>* set = FindSet(ss);
  AcDbObjectId id;
  if (set == nullptr || ename == NULL || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
  return std::find(set->begin(), set->end(), id) != set->end() ? RTNORM : RTERROR;
}
