// Writing a database as an ASCII DXF file: the objects that the database models from their
// data, everything else as it was read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbinternal.h"

namespace {

template <class T>
T* ObjectOf(AcDbObjectId id) {
  AcDbStub* stub = ArxDb::Stub(id);
  return stub && arxi::IsLiveStub(stub) && !stub->gone ? T::cast(stub->object) : nullptr;
}

class Writer {
 public:
  Writer(const AcDbDatabase* db, int precision)
      : d_(ArxDb::Data(db)), utf8_(arxi::DxfIsUtf8(db)), precision_(precision) {}

  // The file's text, or false with the sentence in error.
  bool Run(std::string& text, std::string& error) {
    Header();
    for (const DxfSection& s : d_.before) Section(s);
    Tables();
    Blocks();
    Begin("ENTITIES");
    for (AcDbObjectId space : {d_.modelSpace, d_.paperSpace}) EntitiesOf(space);
    Group(0, "ENDSEC");
    if (d_.hasObjects) Section({"OBJECTS", d_.objects});
    for (const DxfSection& s : d_.after) Section(s);
    Group(0, "EOF");
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    text = std::move(out_);
    return true;
  }

 private:
  void Group(int code, const std::string& value) {
    if (const char* fault = arxi::DxfValueFault(value); fault && error_.empty()) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(handle_));
      error_ = "group " + std::to_string(code) +
               (handle_ ? std::string(" of the object ") + hex : std::string()) +
               " cannot be written: " + fault + ".";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%3d\n", code);
    out_ += text;
    out_ += value;
    out_ += '\n';
  }
  void Raw(const DxfGroups& groups) {
    for (const DxfGroup& g : groups) Group(g.code, g.value);
  }
  void Text(int code, const std::u16string& text) { Group(code, arxi::DxfEncode(text, utf8_)); }
  void Int(int code, long long value) { Group(code, std::to_string(value)); }
  void Real(int code, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision_, value);
    if (!std::strpbrk(text, ".eE")) std::strcat(text, ".0");
    Group(code, text);
  }
  void Hex(int code, Adesk::UInt64 value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    Group(code, text);
  }
  void Point(int code, double x, double y, double z) {
    Real(code, x);
    Real(code + 10, y);
    Real(code + 20, z);
  }
  void Point(int code, const AcGePoint3d& p) { Point(code, p.x, p.y, p.z); }
  void Begin(const char* name) {
    Group(0, "SECTION");
    Group(2, name);
  }
  void Section(const DxfSection& s) {
    Begin(s.name.c_str());
    Raw(s.groups);
    Group(0, "ENDSEC");
  }

  // Groups kept as read in which some codes mirror what the object models: each written as read
  // while its value is still the modelled one, else with the modelled value. `flags` are bits of
  // a whole number (the bits given replace the file's); a true colour of -1 drops group 420, one
  // the groups lack is added when `addColour`.
  void Mirrored(const DxfGroups& groups, std::initializer_list<std::pair<int, long>> whole,
                std::initializer_list<std::pair<int, long>> flags, long trueColour, bool addColour) {
    bool sawColour = false;
    for (const DxfGroup& g : groups) {
      long long value = 0;
      bool number = g.code != 102 && arxi::DxfTrim(g.value).size() > 0;
      if (number) {
        char* end = nullptr;
        value = std::strtoll(g.value.c_str(), &end, 10);
        number = end && *end == 0;
      }
      bool written = false;
      for (const auto& w : whole)
        if (g.code == w.first) {
          if (!number || value != w.second) Int(g.code, w.second), written = true;
        }
      for (const auto& f : flags)
        if (g.code == f.first) {
          const long long merged = (value & ~1LL) | f.second;
          if (!number || merged != value) Int(g.code, merged), written = true;
        }
      if (g.code == 420) {
        sawColour = true;
        if (trueColour < 0) continue;
        if (!number || (value & 0xFFFFFF) != trueColour) Int(420, trueColour), written = true;
      }
      if (!written) Group(g.code, g.value);
    }
    if (!sawColour && addColour && trueColour >= 0) Int(420, trueColour);
  }

  // A circle's or arc's centre, radius and normal. The file holds the centre in the entity's own
  // plane: as read while the entity keeps the centre and normal it was read with, else from the
  // world centre.
  void Round(const ArxDb::ObjectData& d, const AcGePoint3d& c, const AcGeVector3d& n, double radius) {
    const ArxDb::ObjectData::PlanePoint& kept = d.planeCentre;
    AcGePoint3d own = c;
    if (kept.kept && kept.world == c && kept.normal == n)
      own = kept.own;
    else if (AcGePoint3d converted; !arxi::IsWorldPlane(n) && arxi::WcsToOcs(c, n, converted))
      own = converted;
    Point(10, own);
    Real(40, radius);
    if (n != AcGeVector3d::kZAxis) Point(210, n.x, n.y, n.z);
  }

  // An angle of the object (radians, slot of ObjectData::angles) in the file's degrees: as the
  // file held it while the object keeps the radians it was read as, else converted to 15 figures
  // (a whole or short figure stays one).
  static double Degrees(const ArxDb::ObjectData& d, int slot, double radians) {
    const ArxDb::ObjectData::KeptAngle& kept = d.angles[slot];
    if (kept.kept && kept.radians == radians) return kept.degrees;
    const double degrees = radians * (180 / 3.14159265358979323846);
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", degrees);
    const double shown = std::strtod(text, nullptr);
    return std::isfinite(shown) ? shown : degrees;
  }

  // A text's class groups with its alignment (72, 73, 11/21/31) as the text has it now: the
  // file's groups in place while they hold it, the second AcDbText part for 73 when missing.
  void TextModes(AcDbText* text, const DxfGroups& extras) {
    const long h = text->horizontalMode(), v = text->verticalMode();
    const AcGePoint3d a = text->alignmentPoint();
    const bool aligned = h != 0 || v != 0;
    bool saw72 = false, saw73 = false, saw11 = false, sawMarker = false;
    for (const DxfGroup& g : extras) {
      double value = 0;
      char* end = nullptr;
      value = std::strtod(g.value.c_str(), &end);
      const bool number = end && end != g.value.c_str();
      auto keep = [&](double now) { return number && value == now; };
      if (g.code == 100 && arxi::DxfTrim(g.value) == "AcDbText") {
        // 72 and the alignment point belong before the second part.
        if (!saw72 && h != 0) Int(72, h), saw72 = true;
        if (!saw11 && aligned) Point(11, a), saw11 = true;
        sawMarker = true;
        Group(g.code, g.value);
      } else if (g.code == 72) {
        saw72 = true;
        keep(h) ? Group(g.code, g.value) : Int(72, h);
      } else if (g.code == 73) {
        saw73 = true;
        keep(v) ? Group(g.code, g.value) : Int(73, v);
      } else if (g.code == 11 || g.code == 21 || g.code == 31) {
        saw11 = true;
        const double now = g.code == 11 ? a.x : g.code == 21 ? a.y : a.z;
        keep(now) ? Group(g.code, g.value) : Real(g.code, now);
      } else {
        Group(g.code, g.value);
      }
    }
    if (!saw72 && h != 0) Int(72, h);
    if (!saw11 && aligned) Point(11, a);
    if (!saw73 && v != 0) {
      if (!sawMarker) Group(100, "AcDbText");
      Int(73, v);
    }
  }

  void XData(const std::vector<XDataItem>& items) {
    for (const XDataItem& item : items) {
      switch (item.code) {
        case 1002: Group(1002, arxi::ToUtf8(item.text)); break;
        case 1004: {
          std::string hex;
          char two[3];
          for (unsigned char b : item.bytes) {
            std::snprintf(two, sizeof two, "%02X", b);
            hex += two;
          }
          Group(1004, hex);
          break;
        }
        case 1010: case 1011: case 1012: case 1013:
          Point(item.code, item.values[0], item.values[1], item.values[2]);
          break;
        case 1040: case 1041: case 1042: Real(item.code, item.values[0]); break;
        case 1070: case 1071: Int(item.code, item.integer); break;
        default: Text(item.code, item.text); break;
      }
    }
  }

  // 0 TYPE, the handle, the 102 groups, the owner, then the other groups before the first
  // subclass marker: the owner is the first 330 outside the 102 groups.
  void Start(const std::string& type, const AcDbObject* object) {
    handle_ = object->handle();
    Group(0, type);
    Hex(5, object->handle());
    const DxfGroups& head = ArxDb::Data(object).head;
    DxfGroups rest;
    // A 102 block opens with a value that starts with { and ends at 102 }, as the reader has it.
    bool inBraces = false;
    for (const DxfGroup& g : head) {
      const std::string value = g.code == 102 ? arxi::DxfTrim(g.value) : std::string();
      if (inBraces) {
        Group(g.code, g.value);
        inBraces = value != "}";
      } else if (g.code == 102) {
        Group(g.code, g.value);
        inBraces = value.compare(0, 1, "{") == 0;
      } else {
        rest.push_back(g);
      }
    }
    Hex(330, object->ownerId().handle());
    Raw(rest);
  }

  void Header() {
    Begin("HEADER");
    bool version = false, seed = false;
    for (const DxfHeaderVar& var : d_.header) {
      version = version || var.name == "$ACADVER";
      seed = seed || var.name == "$HANDSEED";
    }
    if (!version) {
      Group(9, "$ACADVER");
      Group(1, "AC1015");
    }
    for (const DxfHeaderVar& var : d_.header) {
      Group(9, var.name);
      if (var.name == "$HANDSEED")
        Hex(5, d_.handseed);
      else
        Raw(var.groups);
    }
    if (!seed) {
      Group(9, "$HANDSEED");
      Hex(5, d_.handseed);
    }
    Group(0, "ENDSEC");
  }

  void Tables() {
    Begin("TABLES");
    for (const DxfTableSlot& slot : d_.tables) {
      AcDbSymbolTable* table = ObjectOf<AcDbSymbolTable>(slot.table);
      if (!table) {
        Raw(slot.verbatim);
        continue;
      }
      const ArxDb::ObjectData& t = ArxDb::Data(table);
      std::vector<AcDbObjectId> records = table->recordIds();
      Group(0, "TABLE");
      Group(2, slot.name);
      handle_ = table->handle();
      Hex(5, table->handle());
      Raw(t.head);
      Group(330, "0");
      Group(100, "AcDbSymbolTable");
      Int(70, static_cast<long long>(records.size()));
      Raw(t.classExtras);
      XData(t.xdata);
      const char* marker = slot.name == "LAYER"   ? "AcDbLayerTableRecord"
                           : slot.name == "APPID" ? "AcDbRegAppTableRecord"
                                                  : "AcDbBlockTableRecord";
      for (AcDbObjectId id : records) {
        AcDbSymbolTableRecord* record = ObjectOf<AcDbSymbolTableRecord>(id);
        if (!record) continue;
        const ArxDb::ObjectData& r = ArxDb::Data(record);
        Start(slot.name, record);
        Group(100, "AcDbSymbolTableRecord");
        Group(100, marker);
        Text(2, ArxDb::Name(record));
        AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(record);
        if (r.fromFile && layer) {
          // The file's groups in place; colour, state and true colour as the layer has them now.
          const long colour = layer->isOff() ? -static_cast<long>(layer->colorIndex()) : layer->colorIndex();
          Mirrored(r.classExtras, {{62, colour}}, {{70, layer->isFrozen() ? 1 : 0}}, r.trueColour, true);
        } else if (r.fromFile) {
          Raw(r.classExtras);
        } else if (slot.name == "LAYER") {
          Int(70, layer && layer->isFrozen() ? 1 : 0);
          Int(62, layer ? (layer->isOff() ? -layer->colorIndex() : layer->colorIndex()) : 7);
          if (r.trueColour >= 0) Int(420, r.trueColour);
          Group(6, "Continuous");
        } else if (slot.name == "APPID") {
          Int(70, 0);
        }
        XData(r.xdata);
      }
      Group(0, "ENDTAB");
    }
    Group(0, "ENDSEC");
  }

  void Blocks() {
    Begin("BLOCKS");
    AcDbBlockTable* blocks = ObjectOf<AcDbBlockTable>(d_.blockTable);
    // A block's entities go with the first of its definitions (a file may hold two of one name).
    std::vector<AcDbObjectId> written;
    for (const DxfBlockChunk& chunk : d_.blocks) {
      Raw(chunk.body);
      AcDbObjectId id;
      if (blocks && blocks->getAt(chunk.name.c_str(), id) == Acad::eOk && id != d_.modelSpace &&
          id != d_.paperSpace && std::find(written.begin(), written.end(), id) == written.end()) {
        written.push_back(id);
        EntitiesOf(id);
      }
      Raw(chunk.end);
    }
    Group(0, "ENDSEC");
  }

  void EntitiesOf(AcDbObjectId recordId) {
    AcDbBlockTableRecord* record = ObjectOf<AcDbBlockTableRecord>(recordId);
    if (!record) return;
    for (AcDbObjectId id : ArxDb::Entities(record)) {
      AcDbEntity* entity = ObjectOf<AcDbEntity>(id);
      if (entity && !entity->isErased()) Entity(entity);
    }
  }

  void Entity(AcDbEntity* e) {
    const ArxDb::ObjectData& d = ArxDb::Data(e);
    if (AcDbProxyEntity* proxy = AcDbProxyEntity::cast(e)) {
      Start(arxi::DxfEncode(proxy->originalDxfName(), utf8_), e);
      Raw(d.classExtras);
      XData(d.xdata);
      return;
    }
    const char* type = nullptr;
    const char* marker = nullptr;
    if (AcDbLine::cast(e)) type = "LINE", marker = "AcDbLine";
    else if (AcDbCircle::cast(e)) type = "CIRCLE", marker = "AcDbCircle";
    else if (AcDbArc::cast(e)) type = "ARC", marker = "AcDbCircle";
    else if (AcDbPoint::cast(e)) type = "POINT", marker = "AcDbPoint";
    else if (AcDbText::cast(e)) type = "TEXT", marker = "AcDbText";
    else if (AcDbMText::cast(e)) type = "MTEXT", marker = "AcDbMText";
    else if (AcDbPolyline::cast(e)) type = "LWPOLYLINE", marker = "AcDbPolyline";
    else if (AcDbBlockReference::cast(e)) type = "INSERT", marker = "AcDbBlockReference";
    else return;  // an entity class of a module: not a type of the file
    Start(type, e);
    Group(100, "AcDbEntity");
    Text(8, ArxDb::Layer(e));
    if (e->colorIndex() != AcDb::kByLayer) Int(62, e->colorIndex());
    Mirrored(d.entityExtras, {}, {}, d.trueColour, true);
    Group(100, marker);
    if (AcDbLine* line = AcDbLine::cast(e)) {
      Point(10, line->startPoint());
      Point(11, line->endPoint());
    } else if (AcDbCircle* circle = AcDbCircle::cast(e)) {
      Round(d, circle->center(), circle->normal(), circle->radius());
    } else if (AcDbArc* arc = AcDbArc::cast(e)) {
      Round(d, arc->center(), arc->normal(), arc->radius());
      Group(100, "AcDbArc");
      Real(50, Degrees(d, 0, arc->startAngle()));
      Real(51, Degrees(d, 1, arc->endAngle()));
    } else if (AcDbPoint* point = AcDbPoint::cast(e)) {
      Point(10, point->position());
    } else if (AcDbText* text = AcDbText::cast(e)) {
      Point(10, text->position());
      Real(40, text->height());
      Text(1, text->textStringConst());
      if (text->rotation() != 0) Real(50, Degrees(d, 0, text->rotation()));
    } else if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
      Int(90, pl->numVerts());
      Int(70, ArxDb::Flags(pl));
      if (pl->elevation() != 0) Real(38, pl->elevation());
    } else if (AcDbBlockReference* ref = AcDbBlockReference::cast(e)) {
      Text(2, ref->blockName());
      Point(10, ref->position());
      const AcGeScale3d scale = ref->scaleFactors();
      if (scale.sx != 1) Real(41, scale.sx);
      if (scale.sy != 1) Real(42, scale.sy);
      if (scale.sz != 1) Real(43, scale.sz);
      if (ref->rotation() != 0) Real(50, Degrees(d, 0, ref->rotation()));
    }
    if (AcDbText* text = AcDbText::cast(e)) {
      TextModes(text, d.classExtras);
    } else {
      Raw(d.classExtras);
    }
    if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
      for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint2d p;
        double bulge = 0, w0 = 0, w1 = 0;
        pl->getPointAt(i, p);
        pl->getBulgeAt(i, bulge);
        pl->getWidthsAt(i, w0, w1);
        Real(10, p.x);
        Real(20, p.y);
        if (w0 != 0 || w1 != 0) {
          Real(40, w0);
          Real(41, w1);
        }
        if (bulge != 0) Real(42, bulge);
      }
    }
    XData(d.xdata);
  }

  const ArxDb::DatabaseData& d_;
  bool utf8_;
  int precision_;
  std::string out_;
  std::string error_;        // the first value that cannot stand in the file
  Adesk::UInt64 handle_ = 0;  // of the object being written, for that sentence
};

}  // namespace

namespace arxi {

bool WriteDxf(const AcDbDatabase* db, int precision, std::string& text, std::string& error) {
  return Writer(db, precision).Run(text, error);
}

}  // namespace arxi
