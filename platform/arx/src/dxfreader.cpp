// Reading ASCII DXF files into a database. Tables of layers, applications and blocks, and the
// entities of the ENTITIES section, become objects; everything else is kept as the file holds
// it. Any fault of the file is a sentence naming the line and what was expected there.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "dbinternal.h"

namespace {

enum class ValueType { kString, kReal, kInteger, kInvalid };

ValueType TypeOfCode(int c) {
  if ((c >= -5 && c <= 9) || (c >= 100 && c <= 105) || (c >= 300 && c <= 369) ||
      (c >= 390 && c <= 399) || (c >= 410 && c <= 419) || (c >= 430 && c <= 439) ||
      (c >= 470 && c <= 481) || c == 999 || (c >= 1000 && c <= 1009))
    return ValueType::kString;
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
    return ValueType::kReal;
  if ((c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 299) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 420 && c <= 429) ||
      (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071))
    return ValueType::kInteger;
  return ValueType::kInvalid;
}

std::string Trim(const std::string& s) { return arxi::DxfTrim(s); }

// A line as it can be shown in a sentence.
std::string Shown(const std::string& line) {
  std::string out;
  for (char c : line.substr(0, 40)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += u >= 0x20 && u < 0x7F ? c : '?';
  }
  if (line.size() > 40) out += "...";
  return "\"" + out + "\"";
}

bool ParseInteger(const std::string& text, long long& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(t.c_str(), &end, 10);
  return errno == 0 && end && *end == 0;
}

bool ParseReal(const std::string& text, double& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end && *end == 0 && std::isfinite(value);
}

bool ParseHex(const std::string& text, Adesk::UInt64& value) {
  std::string t = Trim(text);
  if (t.empty() || t.size() > 16) return false;
  value = 0;
  for (char c : t) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
          : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    value = (value << 4) | static_cast<unsigned>(d);
  }
  return true;
}

double Real(const DxfGroup& g) {
  double v = 0;
  ParseReal(g.value, v);
  return v;
}

long long Integer(const DxfGroup& g) {
  long long v = 0;
  ParseInteger(g.value, v);
  return v;
}

std::string Line(long long line) { return "line " + std::to_string(line) + ": "; }

// Splits the file into groups up to 0 EOF, checking codes, numbers and what a value may hold.
bool Tokenize(const std::string& bytes, DxfGroups& groups, bool& sawEof, long long& lastLine,
              std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty.";
    return false;
  }
  if (bytes.compare(0, 18, "AutoCAD Binary DXF") == 0) {
    error = "it is a binary DXF file; only ASCII DXF files can be read.";
    return false;
  }
  arxi::DxfLines lines(bytes);
  // Two lines make a group: one block for the list instead of a trail of grown ones.
  groups.reserve(groups.size() + lines.CountLines() / 2 + 1);
  auto tooLong = [&]() {
    error = Line(lines.Line()) + "the line is longer than " + std::to_string(arxi::kDxfMaxValue) +
            " bytes, more than a DXF value may hold.";
    return false;
  };
  std::string codeText, value;
  sawEof = false;
  for (;;) {
    const arxi::DxfLines::Status read = lines.Next(codeText);
    if (read == arxi::DxfLines::kEnd) break;
    if (read == arxi::DxfLines::kTooLong) return tooLong();
    const long long codeLine = lines.Line();
    if (codeText.find('\0') != std::string::npos) {
      error = Line(codeLine) + "the line holds a NUL byte; this is not a DXF text file.";
      return false;
    }
    long long code = 0;
    if (!ParseInteger(codeText, code)) {
      if (Trim(codeText).empty() && lines.AtEnd()) break;  // a blank last line
      error = Line(codeLine) + "a group code (a number) was expected, but the line holds " +
              Shown(codeText) + ".";
      return false;
    }
    ValueType type = code < -5 || code > 1071 ? ValueType::kInvalid : TypeOfCode(static_cast<int>(code));
    if (type == ValueType::kInvalid) {
      error = Line(codeLine) + Trim(codeText) + " is not a DXF group code.";
      return false;
    }
    const arxi::DxfLines::Status got = lines.Next(value);
    if (got == arxi::DxfLines::kEnd) {
      error = Line(codeLine) + "the file ends after group code " + Trim(codeText) +
              ", before its value.";
      return false;
    }
    if (got == arxi::DxfLines::kTooLong) return tooLong();
    if (const char* fault = arxi::DxfValueFault(value)) {
      error = Line(lines.Line()) + "the value of group " + std::to_string(code) + " cannot be read: " +
              fault + ".";
      return false;
    }
    if (type == ValueType::kReal) {
      double v;
      if (!ParseReal(value, v)) {
        error = Line(lines.Line()) + "group " + std::to_string(code) +
                " needs a number, but the line holds " + Shown(value) + ".";
        return false;
      }
    } else if (type == ValueType::kInteger) {
      long long v;
      if (!ParseInteger(value, v)) {
        error = Line(lines.Line()) + "group " + std::to_string(code) +
                " needs a whole number, but the line holds " + Shown(value) + ".";
        return false;
      }
    }
    lastLine = lines.Line();
    if (code == 0 && Trim(value) == "EOF") {
      sawEof = true;
      return true;
    }
    groups.push_back({static_cast<int>(code), value, codeLine});
  }
  return true;
}

// The parts of an object's groups: handle, owner, leading 102 groups, the rest, extended data.
struct ObjectParts {
  Adesk::UInt64 handle = 0;
  bool hasHandle = false;
  Adesk::UInt64 owner = 0;
  bool hasOwner = false;
  DxfGroups head;
  DxfGroups body;
  std::vector<XDataItem> xdata;

  // Empty again, with the lists' room kept for the next object.
  void Clear() {
    handle = owner = 0;
    hasHandle = hasOwner = false;
    head.clear();
    body.clear();
    xdata.clear();
  }
};

// The items of `from` moved into `to`, which gets a block of just their size.
template <class T>
void MoveInto(std::vector<T>& from, std::vector<T>& to) {
  to.assign(std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// The text of an MTEXT without its formatting: \P ends a line, \~ is a blank, \\ \{ \} are
// those characters, codes with an argument (\fArial|b0;, \H2.5x;, \C1;, \S1^2; ...) and
// switches (\L, \o, ...) and the braces of groups are dropped.
std::u16string PlainMText(const std::u16string& raw) {
  std::u16string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char16_t c = raw[i];
    if (c == u'{' || c == u'}') continue;
    if (c != u'\\' || i + 1 >= raw.size()) {
      out += c;
      continue;
    }
    const char16_t code = raw[++i];
    if (code == u'P' || code == u'p') out += u'\n';
    else if (code == u'~') out += u' ';
    else if (code == u'\\' || code == u'{' || code == u'}') out += code;
    else if (code == u'S') {
      // A stack "1^2;": its two parts side by side.
      const size_t end = raw.find(u';', i + 1);
      std::u16string stacked = raw.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
      for (char16_t& s : stacked)
        if (s == u'^' || s == u'#') s = u'/';
      out += stacked;
      i = end == std::u16string::npos ? raw.size() : end;
    } else if (std::u16string(u"fFHhCcTtQqWwAa").find(code) != std::u16string::npos) {
      const size_t end = raw.find(u';', i + 1);
      i = end == std::u16string::npos ? raw.size() : end;
    }
    // Switches without an argument (\L \l \O \o \K \k ...) are dropped.
  }
  return out;
}

bool IsEntityCode(int code) {
  switch (code) {
    case 6: case 48: case 60: case 67: case 92: case 160: case 284: case 310: case 347:
    case 348: case 370: case 380: case 390: case 410: case 420: case 430: case 440:
      return true;
    default:
      return false;
  }
}

class Reader {
 public:
  Reader(AcDbDatabase* db, const DxfGroups& groups) : db_(db), d_(ArxDb::Data(db)), g_(groups) {}

  bool Run(long long lastLine, bool sawEof, std::string& error);

 private:
  bool Fail(long long line, const std::string& sentence) {
    error_ = Line(line) + sentence;
    return false;
  }
  // A text as the database holds it. Written back, a text can be longer than it was read (an
  // invalid UTF-8 byte becomes three, a character outside the code page \\U+XXXX): one that would
  // no longer fit in a value is refused here, with its line, rather than when saved.
  std::u16string Decode(const DxfGroup& g) {
    std::u16string text = arxi::DxfDecode(g.value, utf8_);
    if (g.value.size() * 7 > arxi::kDxfMaxValue && tooLongText_ == 0 &&
        arxi::DxfEncode(text, utf8_).size() > arxi::kDxfMaxValue)
      tooLongText_ = g.line + 1;
    return text;
  }
  void Scan(size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k)
      if (g_[k].code == 5 || g_[k].code == 105) {
        Adesk::UInt64 h;
        if (ParseHex(g_[k].value, h) && h > maxHandle_) maxHandle_ = h;
      }
  }
  DxfGroups Copy(size_t begin, size_t end) const {
    return DxfGroups(g_.begin() + static_cast<std::ptrdiff_t>(begin),
                     g_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  bool Header(size_t begin, size_t end);
  bool Tables(size_t begin, size_t end);
  bool Table(size_t begin, size_t end);
  bool Blocks(size_t begin, size_t end);
  bool Entities(size_t begin, size_t end);
  bool Entity(size_t begin, size_t end);
  bool Split(size_t begin, size_t end, int handleCode, ObjectParts& parts);
  bool XData(size_t begin, size_t end, std::vector<XDataItem>& items);
  // Adds the object to the database under its handle and gives it the file's extended data
  // (moved out of `parts`) and leading groups: `head`, or those of `parts` when null.
  bool AddObject(AcDbObject* object, ObjectParts& parts, long long line, DxfGroups* head = nullptr);
  bool Typed(const std::string& type, const ObjectParts& parts, AcDbEntity*& entity);

  AcDbDatabase* db_;
  ArxDb::DatabaseData& d_;
  const DxfGroups& g_;
  std::string error_;
  long long tooLongText_ = 0;  // the line of the first text too long to write back
  bool utf8_ = false;
  Adesk::UInt64 maxHandle_ = 0;
  Adesk::UInt64 headerSeed_ = 0;
  struct Pending {
    AcDbEntity* entity;
    Adesk::UInt64 owner;
    bool paper;
    AcDbObjectId block;  // the block definition that holds it; null in the ENTITIES section
  };
  AcDbObjectId block_;  // the block whose entities are read
  std::vector<Pending> pending_;
  // The working lists of one entity, reused for every entity of the file: they grow once to the
  // largest entity instead of being made and freed again for each of many thousands, and what an
  // entity keeps is moved out of them into blocks of just its size.
  struct Vertex {
    double x, y, w0, w1, bulge;
  };
  ObjectParts entityParts_;
  DxfGroups head_, entityExtras_, classExtras_;
  std::vector<Vertex> vertices_;
};

bool Reader::Run(long long lastLine, bool sawEof, std::string& error) {
  struct Span {
    std::string name;
    size_t begin, end;
  };
  std::vector<Span> sections;
  size_t i = 0;
  const size_t n = g_.size();
  bool ok = true;
  while (ok && i < n) {
    const DxfGroup& start = g_[i];
    if (start.code != 0 || Trim(start.value) != "SECTION") {
      ok = Fail(start.line, "0 SECTION or 0 EOF was expected, but the file holds group " +
                                std::to_string(start.code) + " " + Shown(start.value) + ".");
      break;
    }
    if (i + 1 >= n || g_[i + 1].code != 2) {
      ok = Fail(i + 1 < n ? g_[i + 1].line : lastLine,
                "the section's name (group 2) was expected after 0 SECTION.");
      break;
    }
    const std::string name = Trim(g_[i + 1].value);
    if (name.empty()) {
      ok = Fail(g_[i + 1].line, "the section's name (group 2) is empty.");
      break;
    }
    size_t begin = i + 2, end = begin;
    while (end < n && !(g_[end].code == 0 && Trim(g_[end].value) == "ENDSEC")) ++end;
    if (end >= n) {
      ok = Fail(lastLine, "the file ends inside the " + name + " section, where 0 ENDSEC was expected.");
      break;
    }
    sections.push_back({name, begin, end});
    i = end + 1;
  }
  // The header says how the texts of the other sections are written.
  for (const Span& s : sections)
    if (ok && s.name == "HEADER") ok = Header(s.begin, s.end);
  utf8_ = arxi::DxfIsUtf8(db_);
  for (const Span& s : sections) {
    if (!ok) break;
    if (s.name == "HEADER") continue;
    if (s.name == "TABLES")
      ok = Tables(s.begin, s.end);
    else if (s.name == "BLOCKS")
      ok = Blocks(s.begin, s.end);
    else if (s.name == "ENTITIES")
      ok = Entities(s.begin, s.end);
    else if (s.name == "OBJECTS") {
      d_.hasObjects = true;
      DxfGroups groups = Copy(s.begin, s.end);
      d_.objects.insert(d_.objects.end(), groups.begin(), groups.end());
      Scan(s.begin, s.end);
    } else {
      (s.name == "CLASSES" ? d_.before : d_.after).push_back({s.name, Copy(s.begin, s.end)});
      Scan(s.begin, s.end);
    }
  }
  if (ok && !sawEof) ok = Fail(lastLine, "the file ends without 0 EOF after its last section.");
  if (ok && tooLongText_ != 0)
    ok = Fail(tooLongText_, "the text would be longer than " + std::to_string(arxi::kDxfMaxValue) +
                                " bytes written back in this file's encoding, more than a DXF value may hold.");
  if (!ok) {
    error = error_;
    return false;
  }
  Adesk::UInt64 seed = std::max(headerSeed_, maxHandle_ + 1);
  if (seed > d_.handseed) d_.handseed = seed;
  arxi::EnsureBasicContent(db_);
  for (const Pending& p : pending_) {
    if (!p.block.isNull()) {
      ArxDb::Data(p.entity).owner = p.block;
      ArxDb::Entities(AcDbBlockTableRecord::cast(ArxDb::Stub(p.block)->object)).push_back(p.entity->objectId());
      continue;
    }
    // The ENTITIES section holds the entities of model space and paper space.
    AcDbObjectId owner = p.paper ? d_.paperSpace : d_.modelSpace;
    auto known = d_.byHandle.find(p.owner);
    if (p.owner && known != d_.byHandle.end()) {
      AcDbObjectId named = ArxDb::Id(known->second);
      if (named == d_.modelSpace || named == d_.paperSpace) owner = named;
    }
    ArxDb::Data(p.entity).owner = owner;
    ArxDb::Entities(AcDbBlockTableRecord::cast(ArxDb::Stub(owner)->object))
        .push_back(p.entity->objectId());
  }
  return true;
}

bool Reader::Header(size_t begin, size_t end) {
  for (size_t k = begin; k < end; ++k) {
    const DxfGroup& g = g_[k];
    if (g.code == 9) {
      d_.header.push_back({Trim(g.value), {}});
      continue;
    }
    if (d_.header.empty() || (k == begin))
      return Fail(g.line, "a header variable (group 9) was expected, but the file holds group " +
                              std::to_string(g.code) + ".");
    d_.header.back().groups.push_back(g);
    if (d_.header.back().name == "$HANDSEED" && g.code == 5 && !ParseHex(g.value, headerSeed_))
      return Fail(g.line, "$HANDSEED needs a hexadecimal handle, but the line holds " +
                              Shown(g.value) + ".");
  }
  return true;
}

bool Reader::Tables(size_t begin, size_t end) {
  size_t k = begin;
  while (k < end) {
    if (g_[k].code != 0 || Trim(g_[k].value) != "TABLE")
      return Fail(g_[k].line, "0 TABLE was expected, but the file holds group " +
                                  std::to_string(g_[k].code) + " " + Shown(g_[k].value) + ".");
    size_t t = k + 1;
    while (t < end && !(g_[t].code == 0 && Trim(g_[t].value) == "ENDTAB")) ++t;
    if (t >= end) return Fail(g_[k].line, "the table that starts here has no 0 ENDTAB.");
    size_t after = t + 1;
    while (after < end && g_[after].code != 0) ++after;
    if (k + 1 >= t || g_[k + 1].code != 2)
      return Fail(g_[k].line, "the table's name (group 2) was expected after 0 TABLE.");
    const std::string name = Trim(g_[k + 1].value);
    if (name == "LAYER" || name == "APPID" || name == "BLOCK_RECORD") {
      if (!Table(k, t)) return false;
    } else {
      d_.tables.push_back({name, AcDbObjectId(), Copy(k, after)});
      Scan(k, after);
    }
    k = after;
  }
  return true;
}

bool Reader::Table(size_t begin, size_t end) {
  const std::string name = Trim(g_[begin + 1].value);
  AcDbSymbolTable* table = nullptr;
  AcDbObjectId* slot = nullptr;
  if (name == "LAYER") {
    table = new AcDbLayerTable;
    slot = &d_.layerTable;
  } else if (name == "APPID") {
    table = new AcDbRegAppTable;
    slot = &d_.regAppTable;
  } else {
    table = new AcDbBlockTable;
    slot = &d_.blockTable;
  }
  if (!slot->isNull()) {
    delete table;
    return Fail(g_[begin].line, "the drawing has a second " + name + " table.");
  }
  size_t k = begin + 2;
  size_t entries = k;
  while (entries < end && g_[entries].code != 0) ++entries;
  ObjectParts parts;
  if (!Split(k, entries, 5, parts)) {
    delete table;
    return false;
  }
  DxfGroups rest;
  for (const DxfGroup& g : parts.body)
    if (!(g.code == 100 && Trim(g.value) == "AcDbSymbolTable") && g.code != 70) rest.push_back(g);
  parts.body = rest;
  if (!AddObject(table, parts, g_[begin].line)) return false;
  *slot = table->objectId();
  d_.tables.push_back({name, *slot, {}});
  ArxDb::Data(table).classExtras = parts.body;

  const std::string marker = name == "LAYER" ? "AcDbLayerTableRecord"
                             : name == "APPID" ? "AcDbRegAppTableRecord"
                                               : "AcDbBlockTableRecord";
  k = entries;
  while (k < end) {
    size_t next = k + 1;
    while (next < end && g_[next].code != 0) ++next;
    if (Trim(g_[k].value) != name)
      return Fail(g_[k].line, "a " + name + " entry was expected in the " + name +
                                  " table, but the file holds " + Shown(g_[k].value) + ".");
    ObjectParts rp;
    if (!Split(k + 1, next, 5, rp)) return false;
    AcDbSymbolTableRecord* record = nullptr;
    if (name == "LAYER")
      record = new AcDbLayerTableRecord;
    else if (name == "APPID")
      record = new AcDbRegAppTableRecord;
    else
      record = new AcDbBlockTableRecord;
    bool named = false, sawBase = false, sawOwn = false;
    DxfGroups extras;
    for (const DxfGroup& g : rp.body) {
      if (g.code == 100 && !sawBase && Trim(g.value) == "AcDbSymbolTableRecord") {
        sawBase = true;
      } else if (g.code == 100 && !sawOwn && Trim(g.value) == marker) {
        sawOwn = true;
      } else if (g.code == 2 && !named) {
        ArxDb::Name(record) = Decode(g);
        named = true;
      } else {
        extras.push_back(g);
      }
    }
    if (!named || ArxDb::Name(record).empty()) {
      delete record;
      return Fail(g_[k].line, "the " + name + " entry has no name (group 2).");
    }
    // A layer's colour (negative: off), frozen flag and true colour, kept in place as well.
    long trueColour = -1;
    if (AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(record)) {
      for (const DxfGroup& g : extras) {
        const long long v = Integer(g);
        if (g.code == 62) {
          if (std::llabs(v) >= 1 && std::llabs(v) <= 255) layer->setColorIndex(static_cast<Adesk::UInt16>(std::llabs(v)));
          layer->setIsOff(v < 0);
        } else if (g.code == 70) {
          layer->setIsFrozen((v & 1) != 0);
        } else if (g.code == 420) {
          trueColour = static_cast<long>(v & 0xFFFFFF);
        }
      }
    }
    if (!AddObject(record, rp, g_[k].line)) return false;
    ArxDb::Data(record).trueColour = trueColour;
    ArxDb::Data(record).classExtras = extras;
    ArxDb::Data(record).owner = *slot;
    ArxDb::Records(table).push_back(record->objectId());
    k = next;
  }
  return true;
}

bool Reader::Blocks(size_t begin, size_t end) {
  size_t k = begin;
  while (k < end) {
    if (g_[k].code != 0 || Trim(g_[k].value) != "BLOCK")
      return Fail(g_[k].line, "0 BLOCK was expected, but the file holds group " +
                                  std::to_string(g_[k].code) + " " + Shown(g_[k].value) + ".");
    size_t t = k + 1;
    while (t < end && !(g_[t].code == 0 && Trim(g_[t].value) == "ENDBLK")) ++t;
    if (t >= end) return Fail(g_[k].line, "the block that starts here has no 0 ENDBLK.");
    size_t after = t + 1;
    while (after < end && g_[after].code != 0) ++after;
    DxfBlockChunk chunk;
    size_t first = k + 1;  // the block's first entity
    while (first < t && g_[first].code != 0) ++first;
    AcGePoint3d base;
    for (size_t j = k + 1; j < first; ++j) {
      if (g_[j].code == 2 && chunk.name.empty()) chunk.name = Decode(g_[j]);
      if (g_[j].code == 10) base.x = Real(g_[j]);
      if (g_[j].code == 20) base.y = Real(g_[j]);
      if (g_[j].code == 30) base.z = Real(g_[j]);
    }
    // The entities of a block the block table holds become its entities (what a block
    // reference draws), written back through it; model and paper space, and blocks the table
    // lacks, keep theirs as read.
    AcDbObjectId record;
    AcDbSymbolTable* table = d_.blockTable.isNull() ? nullptr : AcDbSymbolTable::cast(ArxDb::Stub(d_.blockTable)->object);
    if (table && !chunk.name.empty() && table->getAt(chunk.name.c_str(), record) == Acad::eOk &&
        !arxi::EqualNoCase(chunk.name, u"*Model_Space") && !arxi::EqualNoCase(chunk.name, u"*Paper_Space") &&
        AcDbBlockTableRecord::cast(ArxDb::Stub(record)->object) &&
        ArxDb::Entities(AcDbBlockTableRecord::cast(ArxDb::Stub(record)->object)).empty()) {
      AcDbBlockTableRecord* owner = AcDbBlockTableRecord::cast(ArxDb::Stub(record)->object);
      ArxDb::Origin(owner) = base;
      chunk.body = Copy(k, first);
      Scan(k, first);
      block_ = record;
      const bool read = Entities(first, t);
      block_ = AcDbObjectId();
      if (!read) return false;
    } else {
      chunk.body = Copy(k, t);
      Scan(k, t);
    }
    chunk.end = Copy(t, after);
    d_.blocks.push_back(chunk);
    Scan(t, after);
    k = after;
  }
  return true;
}

bool Reader::Entities(size_t begin, size_t end) {
  size_t entities = 0;
  for (size_t k = begin; k < end; ++k)
    if (g_[k].code == 0) ++entities;
  pending_.reserve(pending_.size() + entities);
  size_t k = begin;
  while (k < end) {
    if (g_[k].code != 0)
      return Fail(g_[k].line, "an entity (group 0) was expected, but the file holds group " +
                                  std::to_string(g_[k].code) + ".");
    size_t next = k + 1;
    while (next < end && g_[next].code != 0) ++next;
    if (!Entity(k, next)) return false;
    k = next;
  }
  return true;
}

bool Reader::Split(size_t begin, size_t end, int handleCode, ObjectParts& parts) {
  for (size_t k = begin; k < end; ++k) {
    const DxfGroup& g = g_[k];
    if (g.code == 1001) return XData(k, end, parts.xdata);
    if (g.code == 102 && Trim(g.value).compare(0, 1, "{") == 0) {
      size_t close = k + 1;
      while (close < end && !(g_[close].code == 102 && Trim(g_[close].value) == "}")) ++close;
      if (close >= end) return Fail(g.line, "the group 102 " + Shown(g.value) + " is never closed.");
      DxfGroups& to = parts.body.empty() ? parts.head : parts.body;
      to.insert(to.end(), g_.begin() + static_cast<std::ptrdiff_t>(k),
                g_.begin() + static_cast<std::ptrdiff_t>(close + 1));
      k = close;
    } else if (g.code == handleCode && !parts.hasHandle) {
      if (!ParseHex(g.value, parts.handle) || parts.handle == 0)
        return Fail(g.line, "a handle (hexadecimal) was expected, but the line holds " +
                                Shown(g.value) + ".");
      parts.hasHandle = true;
    } else if (g.code == 330 && !parts.hasOwner) {
      ParseHex(g.value, parts.owner);
      parts.hasOwner = true;
    } else {
      parts.body.push_back(g);
    }
  }
  return true;
}

bool Reader::XData(size_t begin, size_t end, std::vector<XDataItem>& items) {
  for (size_t k = begin; k < end; ++k) {
    const DxfGroup& g = g_[k];
    XDataItem item;
    item.code = static_cast<short>(g.code);
    switch (g.code) {
      case 1001:
        item.text = Decode(g);
        if (Trim(g.value).empty()) return Fail(g.line, "the application name (group 1001) is empty.");
        break;
      case 1000: case 1003: case 1005:
        item.text = Decode(g);
        break;
      case 1002:
        item.text = arxi::FromUtf8(Trim(g.value));
        if (item.text != u"{" && item.text != u"}")
          return Fail(g.line, "group 1002 must hold { or }, but the line holds " + Shown(g.value) + ".");
        break;
      case 1004: {
        std::string hex = Trim(g.value);
        if (hex.size() % 2 != 0) return Fail(g.line, "group 1004 needs an even number of hexadecimal digits.");
        for (size_t j = 0; j < hex.size(); j += 2) {
          Adesk::UInt64 byte;
          if (!ParseHex(hex.substr(j, 2), byte))
            return Fail(g.line, "group 1004 needs hexadecimal digits, but the line holds " + Shown(g.value) + ".");
          item.bytes.push_back(static_cast<unsigned char>(byte));
        }
        break;
      }
      case 1010: case 1011: case 1012: case 1013:
        item.values[0] = Real(g);
        if (k + 1 < end && g_[k + 1].code == g.code + 10) item.values[1] = Real(g_[++k]);
        if (k + 1 < end && g_[k + 1].code == g.code + 20) item.values[2] = Real(g_[++k]);
        break;
      case 1040: case 1041: case 1042:
        item.values[0] = Real(g);
        break;
      case 1070: case 1071:
        item.integer = static_cast<Adesk::Int32>(Integer(g));
        break;
      default:
        return Fail(g.line, "group " + std::to_string(g.code) +
                                " is not allowed in extended data, which ends the object.");
    }
    if (items.empty() && item.code != 1001)
      return Fail(g.line, "extended data must start with an application name (group 1001).");
    items.push_back(std::move(item));
  }
  return true;
}

bool Reader::AddObject(AcDbObject* object, ObjectParts& parts, long long line, DxfGroups* head) {
  if (!ArxDb::Add(db_, object, parts.hasHandle ? parts.handle : 0)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(parts.handle));
    delete object;
    return Fail(line, std::string("the handle ") + hex + " names another object already.");
  }
  ArxDb::ObjectData& data = ArxDb::Data(object);
  data.fromFile = true;
  MoveInto(head != nullptr ? *head : parts.head, data.head);
  MoveInto(parts.xdata, data.xdata);
  return true;
}

// The entity of a modelled type, from its groups; false (nothing made) when the groups do not
// make a valid one, so that it is kept as read instead.
bool Reader::Typed(const std::string& type, const ObjectParts& parts, AcDbEntity*& entity) {
  entity = nullptr;
  const char* marker = type == "LINE"         ? "AcDbLine"
                       : type == "CIRCLE"     ? "AcDbCircle"
                       : type == "ARC"        ? "AcDbCircle"
                       : type == "POINT"      ? "AcDbPoint"
                       : type == "TEXT"       ? "AcDbText"
                       : type == "MTEXT"      ? "AcDbMText"
                       : type == "LWPOLYLINE" ? "AcDbPolyline"
                       : type == "INSERT"     ? "AcDbBlockReference"
                                              : nullptr;
  if (!marker) return false;
  AcGePoint3d p10, p11;
  AcGeVector3d normal(0, 0, 1);
  double r40 = 0, r50 = 0, r38 = 0, r51 = 0, s41 = 1, s42 = 1, s43 = 1;
  long long flags = 0, h72 = 0, v73 = 0, true420 = -1;
  bool mtextDirection = false;
  std::u16string mtextLast;
  std::u16string text, layer = u"0";
  long long color = AcDb::kByLayer;
  std::vector<Vertex>& vertices = vertices_;
  DxfGroups &head = head_, &entityExtras = entityExtras_, &classExtras = classExtras_;
  vertices.clear();
  head.assign(parts.head.begin(), parts.head.end());
  entityExtras.clear();
  classExtras.clear();
  // The groups of a 102 block are the block's, whatever their codes: kept in place as they are.
  bool inBlock = false;
  auto inBraces = [&inBlock](const DxfGroup& g) {
    if (!inBlock && !(g.code == 102 && Trim(g.value).compare(0, 1, "{") == 0)) return false;
    inBlock = !(inBlock && g.code == 102 && Trim(g.value) == "}");
    return true;
  };
  bool markers = false;
  for (const DxfGroup& g : parts.body) {
    if (inBraces(g)) continue;
    if (g.code == 100 && Trim(g.value) == "AcDbEntity") markers = true;
    if (g.code == 210) normal.x = Real(g);
    if (g.code == 220) normal.y = Real(g);
    if (g.code == 230) normal.z = Real(g);
  }
  // A text, block reference or polyline in a plane of its own has its points in that plane's
  // axes, which the database does not model for these types: it is kept as read rather than
  // placed where its figures would be in the world's axes.
  if ((type == "TEXT" || type == "MTEXT" || type == "INSERT" || type == "LWPOLYLINE") && !arxi::IsWorldPlane(normal))
    return false;
  enum { kHead, kEntity, kClass } part = kHead;
  bool sawArcMarker = false;
  for (const DxfGroup& g : parts.body) {
    if (inBraces(g)) {
      (!markers ? classExtras : part == kHead ? head : part == kEntity ? entityExtras : classExtras).push_back(g);
      continue;
    }
    if (g.code == 100) {
      std::string v = Trim(g.value);
      if (part == kHead && v == "AcDbEntity") {
        part = kEntity;
        continue;
      }
      if (part != kClass && v == marker) {
        part = kClass;
        continue;
      }
      // An arc's own part follows its circle's: its first marker is the writer's to write.
      if (type == "ARC" && !sawArcMarker && v == "AcDbArc" && (part == kClass || !markers)) {
        sawArcMarker = true;
        continue;
      }
    }
    // Read, and kept in place as the file holds them: the writer gives them their new values
    // only when they change.
    if (type == "TEXT") {
      if (g.code == 72) h72 = Integer(g);
      else if (g.code == 73) v73 = Integer(g);
      else if (g.code == 11) p11.x = Real(g);
      else if (g.code == 21) p11.y = Real(g);
      else if (g.code == 31) p11.z = Real(g);
    }
    if (g.code == 420) true420 = Integer(g) & 0xFFFFFF;
    // A multiline text keeps all its groups as read; its figures are read beside them.
    bool mtextKept = false;
    if (type == "MTEXT") {
      mtextKept = g.code != 8 && g.code != 62;
      if (g.code == 10) p10.x = Real(g);
      else if (g.code == 20) p10.y = Real(g);
      else if (g.code == 30) p10.z = Real(g);
      else if (g.code == 11) p11.x = Real(g), mtextDirection = true;
      else if (g.code == 21) p11.y = Real(g), mtextDirection = true;
      else if (g.code == 31) p11.z = Real(g), mtextDirection = true;
      else if (g.code == 40) r40 = Real(g);
      else if (g.code == 50) r50 = Real(g);
      else if (g.code == 71) h72 = Integer(g);
      else if (g.code == 3) text += Decode(g);
      else if (g.code == 1) mtextLast = Decode(g);
    }
    bool taken = true;
    if (mtextKept) taken = false;
    else if (g.code == 8) layer = Decode(g);
    else if (g.code == 62) color = Integer(g);
    else if (type == "LWPOLYLINE") {
      if (g.code == 90) {}
      else if (g.code == 70) flags = Integer(g);
      else if (g.code == 38) r38 = Real(g);
      else if (g.code == 10) vertices.push_back({Real(g), 0, 0, 0, 0});
      else if (g.code == 20 && !vertices.empty()) vertices.back().y = Real(g);
      else if (g.code == 40 && !vertices.empty()) vertices.back().w0 = Real(g);
      else if (g.code == 41 && !vertices.empty()) vertices.back().w1 = Real(g);
      else if (g.code == 42 && !vertices.empty()) vertices.back().bulge = Real(g);
      else if (g.code == 91 && !vertices.empty()) {}
      else taken = false;
    } else if (g.code == 10) p10.x = Real(g);
    else if (g.code == 20) p10.y = Real(g);
    else if (g.code == 30) p10.z = Real(g);
    else if (type == "LINE" && g.code == 11) p11.x = Real(g);
    else if (type == "LINE" && g.code == 21) p11.y = Real(g);
    else if (type == "LINE" && g.code == 31) p11.z = Real(g);
    else if ((type == "CIRCLE" || type == "TEXT") && g.code == 40) r40 = Real(g);
    else if (type == "ARC" && g.code == 40) r40 = Real(g);
    else if ((type == "CIRCLE" || type == "ARC") && (g.code == 210 || g.code == 220 || g.code == 230)) {}
    else if (type == "ARC" && g.code == 50) r50 = Real(g);
    else if (type == "ARC" && g.code == 51) r51 = Real(g);
    else if (type == "INSERT" && g.code == 41) s41 = Real(g);
    else if (type == "INSERT" && g.code == 42) s42 = Real(g);
    else if (type == "INSERT" && g.code == 43) s43 = Real(g);
    else if ((type == "TEXT" || type == "INSERT") && g.code == 50) r50 = Real(g);
    else if (type == "TEXT" && g.code == 1) text = Decode(g);
    else if (type == "INSERT" && g.code == 2) text = Decode(g);
    else taken = false;
    if (taken) continue;
    // A text's alignment groups go with its own part wherever the file has them: the writer
    // writes them there, from the text's figures, and would write them twice otherwise.
    if (type == "TEXT" && (g.code == 72 || g.code == 73 || g.code == 11 || g.code == 21 || g.code == 31)) {
      classExtras.push_back(g);
      continue;
    }
    if (markers)
      (part == kHead ? head : part == kEntity ? entityExtras : classExtras).push_back(g);
    else
      (IsEntityCode(g.code) ? entityExtras : classExtras).push_back(g);
  }
  if (color < 0 || color > 256) return false;
  Acad::ErrorStatus es = Acad::eOk;
  if (type == "LINE") {
    entity = new AcDbLine(p10, p11);
  } else if (type == "CIRCLE") {
    // The file gives the centre in the circle's own plane, the database holds it in the world.
    AcGePoint3d centre = p10;
    if (!arxi::IsWorldPlane(normal) && !arxi::OcsToWcs(p10, normal, centre)) return false;
    AcDbCircle* circle = new AcDbCircle;
    entity = circle;
    if (circle->setCenter(centre) || circle->setRadius(r40) || circle->setNormal(normal))
      es = Acad::eInvalidInput;
    else if (!arxi::IsWorldPlane(normal))
      ArxDb::Data(circle).planeCentre = {true, p10, centre, normal};
  } else if (type == "ARC") {
    AcGePoint3d centre = p10;
    if (!arxi::IsWorldPlane(normal) && !arxi::OcsToWcs(p10, normal, centre)) return false;
    const double kDegree = 3.14159265358979323846 / 180;
    AcDbArc* arc = new AcDbArc;
    entity = arc;
    if (arc->setCenter(centre) || arc->setRadius(r40) || arc->setNormal(normal) ||
        arc->setStartAngle(r50 * kDegree) || arc->setEndAngle(r51 * kDegree))
      es = Acad::eInvalidInput;
    else if (!arxi::IsWorldPlane(normal))
      ArxDb::Data(arc).planeCentre = {true, p10, centre, normal};
    if (es == Acad::eOk) {
      ArxDb::Data(arc).angles[0] = {true, arc->startAngle(), r50};
      ArxDb::Data(arc).angles[1] = {true, arc->endAngle(), r51};
    }
  } else if (type == "MTEXT") {
    AcGeVector3d direction(std::cos(r50), std::sin(r50), 0);  // group 50 of MTEXT is in radians
    if (mtextDirection && (p11 - AcGePoint3d::kOrigin).length() > 0 && std::isfinite((p11 - AcGePoint3d::kOrigin).length()))
      direction = (p11 - AcGePoint3d::kOrigin);
    const double length = direction.length();
    if (!(r40 >= 0) || !(length > 0) || !std::isfinite(length)) return false;
    AcDbMText* t = new AcDbMText;
    entity = t;
    ArxDb::SetMText(t, p10, r40, direction * (1 / length), h72 >= 1 && h72 <= 9 ? static_cast<int>(h72) : 1,
                    PlainMText(text + mtextLast));
  } else if (type == "POINT") {
    entity = new AcDbPoint(p10);
  } else if (type == "TEXT") {
    AcDbText* t = new AcDbText;
    entity = t;
    if (t->setPosition(p10) || t->setHeight(r40) || t->setRotation(r50 * 3.14159265358979323846 / 180) ||
        t->setTextString(text.c_str()))
      es = Acad::eInvalidInput;
    else
      ArxDb::Data(t).angles[0] = {true, t->rotation(), r50};
    // Modes the database does not know leave the text at its position.
    if (h72 >= AcDb::kTextLeft && h72 <= AcDb::kTextFit && v73 >= AcDb::kTextBase && v73 <= AcDb::kTextTop &&
        (h72 != 0 || v73 != 0)) {
      t->setHorizontalMode(static_cast<AcDb::TextHorzMode>(h72));
      t->setVerticalMode(static_cast<AcDb::TextVertMode>(v73));
      t->setAlignmentPoint(p11);
    }
  } else if (type == "LWPOLYLINE") {
    AcDbPolyline* pl = new AcDbPolyline;
    entity = pl;
    for (const Vertex& v : vertices)
      if (pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge, v.w0, v.w1))
        es = Acad::eInvalidInput;
    if (pl->setElevation(r38)) es = Acad::eInvalidInput;
    ArxDb::Flags(pl) = static_cast<Adesk::Int16>(flags);
  } else {
    AcDbBlockReference* ref = new AcDbBlockReference;
    entity = ref;
    ArxDb::BlockName(ref) = std::move(text);
    if (ref->setPosition(p10) || ref->setRotation(r50 * 3.14159265358979323846 / 180) ||
        ref->setScaleFactors(AcGeScale3d(s41, s42, s43)))
      es = Acad::eInvalidInput;
    else
      ArxDb::Data(ref).angles[0] = {true, ref->rotation(), r50};
  }
  if (es != Acad::eOk || entity->setColorIndex(static_cast<Adesk::UInt16>(color)) != Acad::eOk) {
    delete entity;
    entity = nullptr;
    return false;
  }
  ArxDb::ObjectData& data = ArxDb::Data(entity);
  data.trueColour = true420;
  MoveInto(entityExtras, data.entityExtras);
  MoveInto(classExtras, data.classExtras);
  // The layer as the file names it, whether or not the table has it.
  if (layer.empty()) layer.assign(1, u'0');
  ArxDb::Layer(entity) = std::move(layer);
  return true;
}

bool Reader::Entity(size_t begin, size_t end) {
  const std::string type = Trim(g_[begin].value);
  if (type.empty()) return Fail(g_[begin].line, "the entity has no type.");
  ObjectParts& parts = entityParts_;
  parts.Clear();
  if (!Split(begin + 1, end, 5, parts)) return false;
  AcDbEntity* entity = nullptr;
  const bool typed = Typed(type, parts, entity);
  if (!typed) {
    AcDbProxyEntity* proxy = new AcDbProxyEntity;
    // The type is a text of the file like any other, so that it is written back as it was read.
    ArxDb::DxfName(proxy) = Decode(DxfGroup{0, type, g_[begin].line});
    ArxDb::Data(proxy).classExtras = parts.body;  // AddObject gives it the leading groups
    for (const DxfGroup& g : parts.body) {
      if (g.code == 8 && !Trim(g.value).empty()) ArxDb::Layer(proxy) = Decode(g);
      if (g.code == 62 && Integer(g) >= 0 && Integer(g) <= 256)
        proxy->setColorIndex(static_cast<Adesk::UInt16>(Integer(g)));
    }
    entity = proxy;
  }
  if (!AddObject(entity, parts, g_[begin].line, typed ? &head_ : nullptr)) return false;
  bool paper = false;
  for (const DxfGroup& g : parts.body)
    if (g.code == 67 && Integer(g) == 1) paper = true;
  pending_.push_back({entity, parts.hasOwner ? parts.owner : 0, paper, block_});
  return true;
}

}  // namespace

namespace arxi {

bool ReadDxf(AcDbDatabase* db, const std::string& bytes, std::string& error) {
  try {
    DxfGroups groups;
    bool sawEof = false;
    long long lastLine = 0;
    if (!Tokenize(bytes, groups, sawEof, lastLine, error)) return false;
    if (groups.empty() && !sawEof) {
      error = "the file holds no DXF groups.";
      return false;
    }
    Reader reader(db, groups);
    return reader.Run(lastLine, sawEof, error);
  } catch (const std::bad_alloc&) {
    error = "the drawing is too large to be read into memory.";
    return false;
  }
}

}  // namespace arxi
