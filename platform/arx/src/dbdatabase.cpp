// Drawing databases: handles and the objects they name, the header variables that the API
// reads, reading and writing DXF files, the working database and registered applications.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "acutmem.h"
#include "dbinternal.h"
#include "win32personality.h"

namespace {

// What every new drawing holds: the tables and blocks of an empty drawing.
const char kTemplate[] =
    "0\nSECTION\n2\nHEADER\n"
    "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n9\n$INSUNITS\n70\n4\n"
    "9\n$HANDSEED\n5\n30\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nVPORT\n5\n8\n330\n0\n100\nAcDbSymbolTable\n70\n0\n0\nENDTAB\n"
    "0\nTABLE\n2\nLTYPE\n5\n5\n330\n0\n100\nAcDbSymbolTable\n70\n3\n"
    "0\nLTYPE\n5\n14\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
    "2\nByBlock\n70\n0\n3\n\n72\n65\n73\n0\n40\n0.0\n"
    "0\nLTYPE\n5\n15\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
    "2\nByLayer\n70\n0\n3\n\n72\n65\n73\n0\n40\n0.0\n"
    "0\nLTYPE\n5\n16\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
    "2\nContinuous\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
    "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
    "2\n0\n70\n0\n62\n7\n6\nContinuous\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n5\n3\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
    "0\nSTYLE\n5\n11\n330\n3\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n"
    "2\nStandard\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\ntxt\n4\n\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nVIEW\n5\n6\n330\n0\n100\nAcDbSymbolTable\n70\n0\n0\nENDTAB\n"
    "0\nTABLE\n2\nUCS\n5\n7\n330\n0\n100\nAcDbSymbolTable\n70\n0\n0\nENDTAB\n"
    "0\nTABLE\n2\nAPPID\n5\n9\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
    "0\nAPPID\n5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
    "2\nACAD\n70\n0\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nDIMSTYLE\n5\nA\n330\n0\n100\nAcDbSymbolTable\n70\n1\n100\nAcDbDimStyleTable\n"
    "0\nDIMSTYLE\n105\n27\n330\nA\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n"
    "2\nStandard\n70\n0\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
    "0\nBLOCK_RECORD\n5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
    "2\n*Model_Space\n"
    "0\nBLOCK_RECORD\n5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
    "2\n*Paper_Space\n"
    "0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n5\n20\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n*Model_Space\n"
    "70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*Model_Space\n1\n\n"
    "0\nENDBLK\n5\n21\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
    "0\nBLOCK\n5\n1C\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockBegin\n"
    "2\n*Paper_Space\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*Paper_Space\n1\n\n"
    "0\nENDBLK\n5\n1D\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockEnd\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"
    "0\nSECTION\n2\nOBJECTS\n"
    "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n3\nACAD_GROUP\n350\nD\n"
    "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n281\n1\n"
    "0\nENDSEC\n"
    "0\nEOF\n";

AcDbDatabase* g_workingDatabase = nullptr;

DxfHeaderVar* FindVar(ArxDb::DatabaseData& d, const char* name) {
  for (DxfHeaderVar& var : d.header)
    if (var.name == name) return &var;
  return nullptr;
}

const DxfGroup* VarValue(const ArxDb::DatabaseData& d, const char* name, int code) {
  for (const DxfHeaderVar& var : d.header)
    if (var.name == name)
      for (const DxfGroup& g : var.groups)
        if (g.code == code) return &g;
  return nullptr;
}

void SetVar(ArxDb::DatabaseData& d, const char* name, int code, const std::string& value) {
  DxfHeaderVar* var = FindVar(d, name);
  if (!var) {
    d.header.push_back({name, {}});
    var = &d.header.back();
  }
  var->groups = {{code, value, 0}};
}

template <class T>
T* ObjectOf(AcDbObjectId id) {
  AcDbStub* stub = ArxDb::Stub(id);
  return stub && arxi::IsLiveStub(stub) && !stub->gone ? T::cast(stub->object) : nullptr;
}

// A table of the database, made when the drawing has none.
template <class Table>
AcDbObjectId EnsureTable(AcDbDatabase* db, AcDbObjectId& slotId, const char* dxfName) {
  if (!slotId.isNull()) return slotId;
  Table* table = new Table;
  ArxDb::Add(db, table, 0);
  slotId = table->objectId();
  ArxDb::Data(db).tables.push_back({dxfName, slotId, {}});
  return slotId;
}

template <class Record>
AcDbObjectId EnsureRecord(AcDbDatabase* db, AcDbObjectId tableId, const ACHAR* name) {
  AcDbSymbolTable* table = ObjectOf<AcDbSymbolTable>(tableId);
  AcDbObjectId id;
  if (!table || table->getAt(name, id) == Acad::eOk) return id;
  Record* record = new Record;
  ArxDb::Name(record) = name;
  ArxDb::Add(db, record, 0);
  ArxDb::Data(record).owner = tableId;
  ArxDb::Records(table).push_back(record->objectId());
  return record->objectId();
}

std::string Hex(Adesk::UInt64 value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// The BLOCK and ENDBLK groups of a space that the drawing file lacks.
void EnsureBlockChunk(AcDbDatabase* db, AcDbObjectId recordId, const std::u16string& name) {
  ArxDb::DatabaseData& d = ArxDb::Data(db);
  for (const DxfBlockChunk& chunk : d.blocks)
    if (arxi::EqualNoCase(chunk.name, name)) return;
  const std::string owner = Hex(recordId.handle());
  const std::string utf8 = arxi::DxfEncode(name, arxi::DxfIsUtf8(db));
  const std::string space = name == u"*Paper_Space" ? "1" : "";
  DxfBlockChunk chunk;
  chunk.name = name;
  chunk.body = {{0, "BLOCK", 0}, {5, Hex(d.handseed++), 0}, {330, owner, 0}, {100, "AcDbEntity", 0}};
  if (!space.empty()) chunk.body.push_back({67, space, 0});
  chunk.body.insert(chunk.body.end(),
                    {{8, "0", 0}, {100, "AcDbBlockBegin", 0}, {2, utf8, 0}, {70, "0", 0},
                     {10, "0.0", 0}, {20, "0.0", 0}, {30, "0.0", 0}, {3, utf8, 0}, {1, "", 0}});
  chunk.end = {{0, "ENDBLK", 0}, {5, Hex(d.handseed++), 0}, {330, owner, 0}, {100, "AcDbEntity", 0}};
  if (!space.empty()) chunk.end.push_back({67, space, 0});
  chunk.end.insert(chunk.end.end(), {{8, "0", 0}, {100, "AcDbBlockEnd", 0}});
  d.blocks.push_back(chunk);
}

bool AnyObjectOpen(const ArxDb::DatabaseData& d) {
  for (const AcDbStub* stub : d.stubs) {
    if (!stub->object) continue;
    const ArxDb::ObjectData& o = ArxDb::Data(stub->object);
    if (o.readers || o.writer || o.notifiers || o.txnMode) return true;
  }
  return false;
}

}  // namespace

AcDbStub* ArxDb::Add(AcDbDatabase* db, AcDbObject* object, Adesk::UInt64 handle) {
  ArxDb::DatabaseData& d = Data(db);
  if (handle == 0) {
    while (d.byHandle.count(d.handseed)) ++d.handseed;
    handle = d.handseed++;
  }
  AcDbStub* stub = nullptr;
  auto known = d.byHandle.find(handle);
  if (known != d.byHandle.end()) {
    if (known->second->object) return nullptr;
    stub = known->second;
  } else {
    stub = arxi::NewStub(db, AcDbHandle(handle));
    d.stubs.push_back(stub);
    d.byHandle[handle] = stub;
  }
  if (handle >= d.handseed) d.handseed = handle + 1;
  stub->object = object;
  Data(object).stub = stub;
  return stub;
}

namespace arxi {

AcDbDatabase* NewEmptyDatabase() { return new AcDbDatabase(false, true); }

void EnsureBasicContent(AcDbDatabase* db) {
  ArxDb::DatabaseData& d = ArxDb::Data(db);
  EnsureTable<AcDbBlockTable>(db, d.blockTable, "BLOCK_RECORD");
  d.modelSpace = EnsureRecord<AcDbBlockTableRecord>(db, d.blockTable, ACDB_MODEL_SPACE);
  d.paperSpace = EnsureRecord<AcDbBlockTableRecord>(db, d.blockTable, ACDB_PAPER_SPACE);
  EnsureTable<AcDbLayerTable>(db, d.layerTable, "LAYER");
  EnsureRecord<AcDbLayerTableRecord>(db, d.layerTable, u"0");
  EnsureTable<AcDbRegAppTable>(db, d.regAppTable, "APPID");
  EnsureRecord<AcDbRegAppTableRecord>(db, d.regAppTable, u"ACAD");
  // Every block needs its BLOCK and ENDBLK in the file.
  if (AcDbSymbolTable* blocks = ObjectOf<AcDbSymbolTable>(d.blockTable))
    for (AcDbObjectId id : blocks->recordIds())
      if (AcDbBlockTableRecord* record = ObjectOf<AcDbBlockTableRecord>(id))
        EnsureBlockChunk(db, id, ArxDb::Name(record));
}

std::u16string DbFileName(const AcDbDatabase* db) { return ArxDb::Data(db).fileName; }

void SetDbFileName(AcDbDatabase* db, const std::u16string& windowsPath) {
  ArxDb::Data(db).fileName = windowsPath;
}

void SetDbTransactions(AcDbDatabase* db, AcDbTransactionManager* manager) {
  ArxDb::DatabaseData& d = ArxDb::Data(db);
  if (d.ownsTransactions) delete d.transactions;
  d.transactions = manager;
  d.ownsTransactions = false;
}

bool HeaderValue(const AcDbDatabase* db, const char* name, int code, std::string& value) {
  const DxfGroup* group = VarValue(ArxDb::Data(db), name, code);
  if (!group) return false;
  value = group->value;
  return true;
}

void SetHeaderValue(AcDbDatabase* db, const char* name, int code, const std::string& value) {
  SetVar(ArxDb::Data(db), name, code, value);
}

void MoveContent(AcDbDatabase* to, AcDbDatabase* from) {
  ArxDb::DatabaseData& t = ArxDb::Data(to);
  ArxDb::DatabaseData& f = ArxDb::Data(from);
  // The old objects go for good; their ids stay valid and say so.
  for (AcDbStub* stub : t.stubs) {
    delete stub->object;
    stub->object = nullptr;
    stub->gone = true;
  }
  for (AcDbStub* stub : f.stubs) {
    stub->db = to;
    t.stubs.push_back(stub);
  }
  // The fresh database's handle index is taken over whole: rebuilding it node by node and
  // freeing the old one would leave a hole in the heap beside every entity of the drawing.
  t.byHandle = std::move(f.byHandle);
  f.stubs.clear();
  f.byHandle.clear();
  t.header = std::move(f.header);
  t.before = std::move(f.before);
  t.tables = std::move(f.tables);
  t.blocks = std::move(f.blocks);
  t.hasObjects = f.hasObjects;
  t.objects = std::move(f.objects);
  t.after = std::move(f.after);
  t.handseed = f.handseed;
  t.blockTable = f.blockTable;
  t.layerTable = f.layerTable;
  t.regAppTable = f.regAppTable;
  t.modelSpace = f.modelSpace;
  t.paperSpace = f.paperSpace;
}

bool IsValidSymbolName(const std::u16string& name) {
  if (name.empty() || name.size() > 255) return false;
  return name.find_first_of(u"<>/\\\":;?*|,=`") == std::u16string::npos && name[0] != u' ' &&
         name.back() != u' ';
}

std::string& LastDrawingError() {
  thread_local std::string error;
  return error;
}

bool ApiPathToUnix(const std::u16string& path, std::string& unixPath) {
  if (path.empty()) return false;
  if (path[0] == u'/') {
    unixPath = ToUtf8(path);
    return true;
  }
  DWORD error = 0;
  return win32p::ToUnixPath(ToAnsi(path).c_str(), unixPath, &error);
}

}  // namespace arxi

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabaseReactor, AcRxObject)
AcDbDatabaseReactor::AcDbDatabaseReactor() = default;
AcDbDatabaseReactor::~AcDbDatabaseReactor() = default;
void AcDbDatabaseReactor::objectAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectOpenedForModify(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectErased(const AcDbDatabase*, const AcDbObject*, bool) {}
void AcDbDatabaseReactor::goodbye(const AcDbDatabase*) {}

namespace arxi {

void NotifyReactors(const AcDbObject* object, ObjectEvent event) {
  const AcDbDatabase* db = object->database();
  if (db == nullptr || ArxDb::Data(db).reactors.empty()) return;
  // A copy: a reactor may remove itself (or another) while it is told; one removed meanwhile is
  // not told any more.
  const std::vector<AcDbDatabaseReactor*> reactors = ArxDb::Data(db).reactors;
  for (AcDbDatabaseReactor* reactor : reactors) {
    const std::vector<AcDbDatabaseReactor*>& now = ArxDb::Data(db).reactors;
    if (std::find(now.begin(), now.end(), reactor) == now.end()) continue;
    switch (event) {
      case ObjectEvent::kAppended:
        reactor->objectAppended(db, object);
        break;
      case ObjectEvent::kOpenedForModify:
        reactor->objectOpenedForModify(db, object);
        break;
      case ObjectEvent::kErased:
      case ObjectEvent::kUnerased:
        reactor->objectErased(db, object, event == ObjectEvent::kErased);
        break;
    }
  }
}

}  // namespace arxi

void AcDbDatabase::addReactor(AcDbDatabaseReactor* pReactor) const {
  std::vector<AcDbDatabaseReactor*>& list = m_impl->reactors;
  if (pReactor != nullptr && std::find(list.begin(), list.end(), pReactor) == list.end()) list.push_back(pReactor);
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* pReactor) const {
  std::vector<AcDbDatabaseReactor*>& list = m_impl->reactors;
  list.erase(std::remove(list.begin(), list.end(), pReactor), list.end());
}

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabase, AcRxObject)

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool) : m_impl(new Impl) {
  m_impl->transactions = ArxDb::NewTransactions();
  m_impl->ownsTransactions = true;
  if (buildDefaultDrawing) {
    std::string error;
    arxi::ReadDxf(this, kTemplate, error);
    arxi::EnsureBasicContent(this);
  }
}

AcDbDatabase::~AcDbDatabase() {
  // Each reactor is told once and is gone from the list before it is told.
  while (!m_impl->reactors.empty()) {
    AcDbDatabaseReactor* reactor = m_impl->reactors.front();
    m_impl->reactors.erase(m_impl->reactors.begin());
    reactor->goodbye(this);
  }
  if (m_impl->ownsTransactions) delete m_impl->transactions;
  if (g_workingDatabase == this) g_workingDatabase = nullptr;
  for (AcDbStub* stub : m_impl->stubs) {
    delete stub->object;
    arxi::ForgetStub(stub);
  }
  delete m_impl;
}

Acad::ErrorStatus AcDbDatabase::readDxfFile(const ACHAR* fileName) {
  std::string& why = arxi::LastDrawingError();
  why.clear();
  std::string unixPath;
  if (fileName == NULL || !arxi::ApiPathToUnix(fileName, unixPath)) {
    why = "the path is not valid.";
    return Acad::eInvalidInput;
  }
  if (AnyObjectOpen(*m_impl) ||
      (m_impl->transactions && m_impl->transactions->numActiveTransactions() > 0)) {
    why = "objects of the drawing are open.";
    return Acad::eDatabaseObjectsOpen;
  }
  struct stat st;
  if (stat(unixPath.c_str(), &st) != 0) {
    why = errno == ENOENT || errno == ENOTDIR ? "the file was not found."
                                               : std::string(std::strerror(errno)) + ".";
    return errno == ENOENT || errno == ENOTDIR ? Acad::eFileNotFound : Acad::eFileAccessErr;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder, not a drawing file.";
    return Acad::eFileAccessErr;
  }
  std::FILE* file = std::fopen(unixPath.c_str(), "rb");
  if (!file) {
    why = std::string(std::strerror(errno)) + ".";
    return Acad::eFileAccessErr;
  }
  std::string bytes;
  // One block of the file's size, rather than a string grown to as much as twice that.
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    why = "the file cannot be read.";
    return Acad::eFileAccessErr;
  }
  AcDbDatabase* fresh = arxi::NewEmptyDatabase();
  std::string error;
  if (!arxi::ReadDxf(fresh, std::move(bytes), error)) {
    delete fresh;
    why = error;
    return Acad::eBadDxfFile;
  }
  arxi::EnsureBasicContent(fresh);
  arxi::MoveContent(this, fresh);
  delete fresh;
  char resolved[PATH_MAX];
  std::string canonical = realpath(unixPath.c_str(), resolved) ? resolved : unixPath;
  m_impl->fileName = arxi::FromAnsi(win32p::ToWindowsPath(canonical));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName, int precision,
                                       AcDb::AcDbDwgVersion dwgVer, bool) {
  std::string& why = arxi::LastDrawingError();
  why.clear();
  if (dwgVer != AcDb::kDHL_CURRENT) {
    why = "only the drawing's own version can be written.";
    return Acad::eNotImplementedYet;
  }
  std::string unixPath;
  if (fileName == NULL || !arxi::ApiPathToUnix(fileName, unixPath)) {
    why = "the path is not valid.";
    return Acad::eInvalidInput;
  }
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  arxi::EnsureBasicContent(this);
  std::string text, error;
  if (!arxi::WriteDxf(this, precision, text, error)) {
    why = error;
    return Acad::eInvalidInput;
  }
  std::FILE* file = std::fopen(unixPath.c_str(), "wb");
  if (!file) {
    why = std::string(std::strerror(errno)) + ".";
    return Acad::eFileAccessErr;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    why = "the file could not be written completely.";
    return Acad::eFileSystemErr;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getFilename(const ACHAR*& pOutput) const {
  pOutput = m_impl->fileName.c_str();
  return Acad::eOk;
}

const ACHAR* AcDbDatabase::originalFileName() const { return m_impl->fileName.c_str(); }

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                                const AcDbHandle& objHandle, Adesk::UInt32) {
  retId.setNull();
  if (objHandle.isNull()) return Acad::eNullHandle;
  auto known = m_impl->byHandle.find(objHandle);
  if (known != m_impl->byHandle.end()) {
    retId = ArxDb::Id(known->second);
    return Acad::eOk;
  }
  if (!createIfNotFound) return Acad::eUnknownHandle;
  AcDbStub* stub = arxi::NewStub(this, objHandle);
  m_impl->stubs.push_back(stub);
  m_impl->byHandle[objHandle] = stub;
  if (Adesk::UInt64(objHandle) >= m_impl->handseed) m_impl->handseed = Adesk::UInt64(objHandle) + 1;
  retId = ArxDb::Id(stub);
  return Acad::eOk;
}

AcDbHandle AcDbDatabase::handseed() const { return AcDbHandle(m_impl->handseed); }

Acad::ErrorStatus AcDbDatabase::getProjectName(ACHAR*& pOutput) const {
  const DxfGroup* value = VarValue(*m_impl, "$PROJECTNAME", 1);
  std::u16string name = value ? arxi::DxfDecode(value->value, arxi::DxfIsUtf8(this)) : u"";
  pOutput = acutNewString(name.c_str());
  return pOutput ? Acad::eOk : Acad::eOutOfMemory;
}

Acad::ErrorStatus AcDbDatabase::setProjectName(const ACHAR* pNewVal) {
  if (pNewVal == NULL) return Acad::eInvalidInput;
  std::u16string name = pNewVal;
  if (name.find_first_of(u"\r\n") != std::u16string::npos) return Acad::eInvalidInput;
  SetVar(*m_impl, "$PROJECTNAME", 1, arxi::DxfEncode(name, arxi::DxfIsUtf8(this)));
  return Acad::eOk;
}

AcDb::UnitsValue AcDbDatabase::insunits() const {
  const DxfGroup* value = VarValue(*m_impl, "$INSUNITS", 70);
  return static_cast<AcDb::UnitsValue>(value ? std::atoi(value->value.c_str()) : 0);
}

Acad::ErrorStatus AcDbDatabase::setInsunits(const AcDb::UnitsValue units) {
  const int value = static_cast<int>(units);
  if (value < 0 || value > 24) return Acad::eInvalidInput;
  SetVar(*m_impl, "$INSUNITS", 70, std::to_string(value));
  return Acad::eOk;
}

AcDbObjectId AcDbDatabase::blockTableId() const { return m_impl->blockTable; }
AcDbObjectId AcDbDatabase::layerTableId() const { return m_impl->layerTable; }
AcDbObjectId AcDbDatabase::regAppTableId() const { return m_impl->regAppTable; }
AcDbObjectId AcDbDatabase::currentSpaceId() const { return m_impl->modelSpace; }

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode) {
  return acdbOpenObject(pTable, m_impl->blockTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode) {
  return acdbOpenObject(pTable, m_impl->layerTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& pTable, AcDb::OpenMode mode) {
  return acdbOpenObject(pTable, m_impl->regAppTable, mode);
}

AcDbTransactionManager* AcDbDatabase::transactionManager() const {
  return m_impl->transactions;
}

// ---- The working database

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbHostApplicationServices, AcRxObject)

AcDbHostApplicationServices::AcDbHostApplicationServices() = default;
AcDbHostApplicationServices::~AcDbHostApplicationServices() = default;

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const {
  if (g_workingDatabase) return g_workingDatabase;
  AcApDocument* doc = curDoc();
  return doc ? doc->database() : NULL;
}

void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* pDatabase) {
  g_workingDatabase = pDatabase;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
  static AcDbHostApplicationServices* services = new AcDbHostApplicationServices;
  return services;
}

int acdbRegApp(const ACHAR* appname) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db == NULL || appname == NULL || !arxi::IsValidSymbolName(appname)) return RTERROR;
  AcDbObjectId tableId = db->regAppTableId();
  if (!ObjectOf<AcDbRegAppTable>(tableId)) return RTERROR;
  EnsureRecord<AcDbRegAppTableRecord>(db, tableId, std::u16string(appname).c_str());
  return RTNORM;
}
