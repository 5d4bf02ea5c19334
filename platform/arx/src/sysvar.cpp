// System variables: acedGetVar and acedSetVar over the variables that modules read and set.
//
// | Name        | Type    | Range      | Initial | Kept                                        |
// |-------------|---------|------------|---------|---------------------------------------------|
// | ACADVER     | RTSTR   | read-only  | "19.1s" | the runtime's release                       |
// | ATTDIA      | RTSHORT | 0-1        | 0       | document                                    |
// | ATTREQ      | RTSHORT | 0-1        | 1       | document                                    |
// | CLAYER      | RTSTR   | a layer    | "0"     | drawing ($CLAYER); the layer must exist     |
// | CMDDIA      | RTSHORT | 0-1        | 1       | document                                    |
// | CMDECHO     | RTSHORT | 0-1        | 1       | document                                    |
// | DWGNAME     | RTSTR   | read-only  |         | the document's title                        |
// | DWGPREFIX   | RTSTR   | read-only  |         | the drawing's folder, ending in "\"         |
// | EXPERT      | RTSHORT | 0-5        | 0       | document                                    |
// | FILEDIA     | RTSHORT | 0-1        | 1       | document                                    |
// | OSMODE      | RTSHORT | 0-32767    | 4133    | document                                    |
// | PICKBOX     | RTSHORT | 0-50       | 3       | document                                    |
// | PROJECTNAME | RTSTR   | one line   | ""      | drawing ($PROJECTNAME, the database's)      |
// | TILEMODE    | RTSHORT | 0-1        | 1       | drawing ($TILEMODE)                         |
//
// The application keeps some of the "document" ones in the user's profile; here each document
// starts with the initial values, and opening a drawing starts them again. The drawing's own
// variables are saved with it.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>

#include "acutmem.h"
#include "dbinternal.h"
#include "win32personality.h"

namespace {

struct ShortVariable {
  const char16_t* name;
  short low;
  short high;
  short initial;
  const char* header;  // the drawing's variable that keeps it, or NULL
};

const ShortVariable kShorts[] = {
    {u"ATTDIA", 0, 1, 0, nullptr},         {u"ATTREQ", 0, 1, 1, nullptr},
    {u"CMDDIA", 0, 1, 1, nullptr},         {u"CMDECHO", 0, 1, 1, nullptr},
    {u"EXPERT", 0, 5, 0, nullptr},         {u"FILEDIA", 0, 1, 1, nullptr},
    {u"OSMODE", 0, 32767, 4133, nullptr},  {u"PICKBOX", 0, 50, 3, nullptr},
    {u"TILEMODE", 0, 1, 1, "$TILEMODE"},
};

enum class TextVariable { kAcadVer, kClayer, kDwgName, kDwgPrefix, kProjectName };

struct TextEntry {
  const char16_t* name;
  TextVariable which;
  bool readOnly;
};

const TextEntry kTexts[] = {
    {u"ACADVER", TextVariable::kAcadVer, true},
    {u"CLAYER", TextVariable::kClayer, false},
    {u"DWGNAME", TextVariable::kDwgName, true},
    {u"DWGPREFIX", TextVariable::kDwgPrefix, true},
    {u"PROJECTNAME", TextVariable::kProjectName, false},
};

// The values set in the current document; a variable not in the map has its initial value.
std::map<std::u16string, short>& DocumentValues() {
  static std::map<std::u16string, short>* values = new std::map<std::u16string, short>;
  return *values;
}

const ShortVariable* FindShort(const std::u16string& upper) {
  for (const ShortVariable& v : kShorts)
    if (upper == v.name) return &v;
  return nullptr;
}

const TextEntry* FindText(const std::u16string& upper) {
  for (const TextEntry& t : kTexts)
    if (upper == t.name) return &t;
  return nullptr;
}

AcDbDatabase* DocumentDatabase() {
  AcApDocument* doc = curDoc();
  return doc ? doc->database() : nullptr;
}

short ShortValue(const ShortVariable& v) {
  if (v.header) {
    AcDbDatabase* db = DocumentDatabase();
    std::string text;
    if (db && arxi::HeaderValue(db, v.header, 70, text)) {
      char* end = nullptr;
      long n = std::strtol(text.c_str(), &end, 10);
      if (end != text.c_str() && n >= v.low && n <= v.high) return static_cast<short>(n);
    }
    return v.initial;
  }
  auto known = DocumentValues().find(v.name);
  return known == DocumentValues().end() ? v.initial : known->second;
}

void SetShortValue(const ShortVariable& v, short value) {
  if (v.header) {
    if (AcDbDatabase* db = DocumentDatabase())
      arxi::SetHeaderValue(db, v.header, 70, std::to_string(value));
    return;
  }
  DocumentValues()[v.name] = value;
}

// The record of that layer in the drawing (any letter case), or NULL.
AcDbLayerTableRecord* FindLayer(AcDbDatabase* db, const std::u16string& name) {
  AcDbStub* tableStub = ArxDb::Stub(db->layerTableId());
  if (!tableStub || !arxi::IsLiveStub(tableStub)) return nullptr;
  AcDbLayerTable* table = AcDbLayerTable::cast(tableStub->object);
  AcDbObjectId id;
  if (!table || table->getAt(name.c_str(), id) != Acad::eOk) return nullptr;
  AcDbStub* stub = ArxDb::Stub(id);
  return stub && !stub->gone ? AcDbLayerTableRecord::cast(stub->object) : nullptr;
}

std::u16string CurrentLayer(AcDbDatabase* db) {
  std::string raw;
  if (db && arxi::HeaderValue(db, "$CLAYER", 8, raw)) {
    std::u16string name = arxi::DxfDecode(raw, arxi::DxfIsUtf8(db));
    if (AcDbLayerTableRecord* layer = FindLayer(db, name)) return ArxDb::Name(layer);
  }
  return u"0";
}

std::u16string WorkingFolder() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return u"Z:\\";
  return arxi::FromAnsi(win32p::ToWindowsPath(cwd));
}

bool TextValue(TextVariable which, std::u16string& value) {
  AcApDocument* doc = curDoc();
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  switch (which) {
    case TextVariable::kAcadVer:
      value = u"19.1s";
      return true;
    case TextVariable::kClayer:
      value = CurrentLayer(db);
      return db != nullptr;
    case TextVariable::kDwgName:
      if (!doc) return false;
      value = arxi::Wide(doc->docTitle());
      return true;
    case TextVariable::kDwgPrefix: {
      if (!doc) return false;
      std::u16string file = arxi::Wide(doc->fileName());
      size_t slash = file.find_last_of(u"\\/");
      // A drawing that was never saved belongs to the folder the application works in.
      value = slash == std::u16string::npos ? WorkingFolder() : file.substr(0, slash);
      if (value.empty() || value.back() != u'\\') value += u'\\';
      return true;
    }
    case TextVariable::kProjectName: {
      ACHAR* name = NULL;
      if (!db || db->getProjectName(name) != Acad::eOk) return false;
      value = name;
      acutDelString(name);
      return true;
    }
  }
  return false;
}

bool SetTextValue(TextVariable which, const std::u16string& value) {
  AcDbDatabase* db = DocumentDatabase();
  if (!db) return false;
  if (which == TextVariable::kProjectName) return db->setProjectName(value.c_str()) == Acad::eOk;
  if (which != TextVariable::kClayer) return false;
  AcDbLayerTableRecord* layer = FindLayer(db, value);
  if (!layer || layer->isErased()) return false;
  // The layer's own spelling, as the application stores it.
  arxi::SetHeaderValue(db, "$CLAYER", 8, arxi::DxfEncode(ArxDb::Name(layer), arxi::DxfIsUtf8(db)));
  return true;
}

}  // namespace

namespace arxi {
void ResetSystemVariables() { DocumentValues().clear(); }
}  // namespace arxi

int acedGetVar(const ACHAR* sym, struct resbuf* result) {
  if (sym == NULL || result == NULL) return RTERROR;
  const std::u16string name = arxi::Upper(sym);
  if (const ShortVariable* v = FindShort(name)) {
    result->restype = RTSHORT;
    result->resval.rint = ShortValue(*v);
    return RTNORM;
  }
  const TextEntry* t = FindText(name);
  std::u16string value;
  if (!t || !TextValue(t->which, value)) return RTERROR;
  ACHAR* copy = acutNewString(value.c_str());
  if (copy == NULL) return RTERROR;
  result->restype = RTSTR;
  result->resval.rstring = copy;
  return RTNORM;
}

int acedSetVar(const ACHAR* sym, const struct resbuf* val) {
  if (sym == NULL || val == NULL) return RTERROR;
  const std::u16string name = arxi::Upper(sym);
  if (const ShortVariable* v = FindShort(name)) {
    if (val->restype != RTSHORT) return RTERROR;
    const short value = val->resval.rint;
    if (value < v->low || value > v->high) return RTERROR;
    SetShortValue(*v, value);
    return RTNORM;
  }
  const TextEntry* t = FindText(name);
  if (!t || t->readOnly) return RTERROR;
  if (val->restype != RTSTR || val->resval.rstring == NULL) return RTERROR;
  return SetTextValue(t->which, val->resval.rstring) ? RTNORM : RTERROR;
}
