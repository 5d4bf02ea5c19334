// What the parts of the drawing database share with each other (not exported to modules).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "arxruntime.h"
#include "dbtrans.h"

// One group of a DXF file: its code, its value as the file holds it, and the line of the code.
struct DxfGroup {
  int code;
  std::string value;
  long long line;
};
using DxfGroups = std::vector<DxfGroup>;

// One item of extended data.
// Laid out small, since a drawing holds many of them: 64 bytes.
struct XDataItem {
  short code = 0;
  Adesk::Int32 integer = 0;      // 1070, 1071
  std::u16string text;           // 1000-1003, 1005; 1004: its bytes, one to a character
  double values[3] = {0, 0, 0};  // 1010-1013 (a point), 1040-1042 (values[0])
};

// What an object id points to: lives as long as its database, whatever happens to the object.
class AcDbStub {
 public:
  AcDbDatabase* db = nullptr;
  AcDbHandle handle;
  AcDbObject* object = nullptr;  // owned by the database; NULL for a handle that names nothing yet
  bool gone = false;             // removed for good: its creation was undone, or the file replaced
};

struct AcDbObject::Impl {
  AcDbStub* stub = nullptr;
  AcDbObjectId owner;
  bool erased = false;
  bool fromFile = false;  // read from a drawing file (its groups below are the file's)
  int readers = 0;
  bool writer = false;
  int notifiers = 0;
  int txnMode = 0;  // the open that the transactions hold: 0 none, 1 read, 2 write
  std::vector<XDataItem> xdata;
  // An entity's or layer's true colour (0xRRGGBB, group 420), -1 for none; an entity's is
  // dropped when its colour index is set.
  long trueColour = -1;
  // Groups of the file that the object does not model, kept in place: before the first
  // subclass marker (102 groups), in the entity part, and in the class's own part.
  DxfGroups head;
  DxfGroups entityExtras;
  DxfGroups classExtras;
  // A centre in the entity's own plane as the file held it, with the world centre and normal it
  // was read as: written back as it stood while the entity keeps both, so that going through the
  // world's axes and back does not move it by a rounding at each save.
  struct PlanePoint {
    bool kept = false;
    AcGePoint3d own, world;
    AcGeVector3d normal;
  } planeCentre;
  // Angles as the file held them (degrees) with the radians they were read as: written back as
  // they stood while the object keeps those radians, so that the way through radians and back
  // changes no figure. Slot 0 an arc's start or a text's or block reference's rotation, 1 an
  // arc's end.
  struct KeptAngle {
    bool kept = false;
    double radians = 0, degrees = 0;
  } angles[2];
};

struct DxfHeaderVar {
  std::string name;  // "$ACADVER"
  DxfGroups groups;
};

// A table of the TABLES section: one that the database models (table set), or the file's
// groups from "0 TABLE" to "0 ENDTAB".
struct DxfTableSlot {
  std::string name;
  AcDbObjectId table;
  DxfGroups verbatim;
};

// A block definition of the BLOCKS section, from "0 BLOCK" up to (not including) "0 ENDBLK",
// and the ENDBLK groups.
struct DxfBlockChunk {
  std::u16string name;
  DxfGroups body;
  DxfGroups end;
};

struct DxfSection {
  std::string name;
  DxfGroups groups;
};

struct AcDbDatabase::Impl {
  std::u16string fileName;  // Windows path, "" for a new drawing
  std::vector<DxfHeaderVar> header;
  std::vector<DxfSection> before;  // sections before TABLES (CLASSES), kept as read
  std::vector<DxfTableSlot> tables;
  std::vector<DxfBlockChunk> blocks;
  bool hasObjects = false;
  DxfGroups objects;
  std::vector<DxfSection> after;  // sections after OBJECTS (THUMBNAILIMAGE, ...), kept as read
  std::vector<AcDbStub*> stubs;   // in creation order
  std::map<Adesk::UInt64, AcDbStub*> byHandle;
  Adesk::UInt64 handseed = 1;
  AcDbObjectId blockTable, layerTable, regAppTable, modelSpace, paperSpace;
  AcDbTransactionManager* transactions = nullptr;
  bool ownsTransactions = false;
  std::vector<AcDbDatabaseReactor*> reactors;  // in the order they were added
};

// The runtime's side door into the database classes.
struct ArxDb {
  using ObjectData = AcDbObject::Impl;
  using DatabaseData = AcDbDatabase::Impl;
  static AcDbObject::Impl& Data(const AcDbObject* object) { return *object->m_impl; }
  static AcDbDatabase::Impl& Data(const AcDbDatabase* db) { return *db->m_impl; }
  static AcDbStub* Stub(const AcDbObjectId& id) { return id.m_id; }
  static AcDbObjectId Id(AcDbStub* stub) {
    AcDbObjectId id;
    id.m_id = stub;
    return id;
  }
  static std::vector<AcDbObjectId>& Records(AcDbSymbolTable* table) { return table->m_records; }
  static std::vector<AcDbObjectId>& Entities(AcDbBlockTableRecord* record) {
    return record->m_entities;
  }
  static std::u16string& DxfName(AcDbProxyEntity* proxy) { return proxy->m_dxfName; }
  static std::u16string& Name(AcDbSymbolTableRecord* record) { return record->m_name; }
  static std::u16string& Layer(AcDbEntity* entity) { return entity->m_layer; }
  static std::u16string& BlockName(AcDbBlockReference* ref) { return ref->m_blockName; }
  static AcGePoint3d& Origin(AcDbBlockTableRecord* record) { return record->m_origin; }
  // A multiline text's figures as the reader finds them.
  static void SetMText(AcDbMText* t, const AcGePoint3d& location, double height, const AcGeVector3d& direction,
                       int attachment, std::u16string text) {
    t->m_location = location;
    t->m_height = height;
    t->m_direction = direction;
    t->m_attachment = attachment;
    t->m_text = std::move(text);
  }
  static Adesk::Int16& Flags(AcDbPolyline* polyline) { return polyline->m_flags; }
  static void CopyState(AcDbObject* to, const AcDbObject& from) { to->copyState(from); }
  static AcRxClass* RecordClass(const AcDbSymbolTable* table) { return table->recordClass(); }
  static AcDbTransactionManager* NewTransactions() { return new AcDbTransactionManager; }
  static AcTransaction::Impl* TransactionData(AcTransaction* t) { return t->m_impl; }

  // Makes the object (in no database) an object of the database under that handle (0: the
  // next handle). NULL when the handle names another object already.
  static AcDbStub* Add(AcDbDatabase* db, AcDbObject* object, Adesk::UInt64 handle);
  // An open of the object for mode: the checks of acdbOpenAcDbObject; byTransaction for an open
  // that the transactions hold.
  static Acad::ErrorStatus Open(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                bool openErased, bool byTransaction);
};

namespace arxi {

// Object ids (dbobjectid.cpp): stubs of living databases.
AcDbStub* NewStub(AcDbDatabase* db, const AcDbHandle& handle);
void ForgetStub(AcDbStub* stub);  // and frees it
bool IsLiveStub(const void* stub);

// Result buffers (resbuf.cpp): what a type's value is.
enum class RbKind { kNone, kString, kPoint, kReal, kShort, kLong, kInt64, kName, kBinary, kUnknown };
RbKind KindOfType(int type);

// Extended data (dbobject.cpp).
// The items from begin up to end as a chain of result buffers.
resbuf* XDataToChain(const std::vector<XDataItem>& items, size_t begin, size_t end);

// Database reactors (dbdatabase.cpp): what they hear of an object of a database.
enum class ObjectEvent { kAppended, kOpenedForModify, kErased, kUnerased };
void NotifyReactors(const AcDbObject* object, ObjectEvent event);

// Transactions (dbtrans.cpp): an object about to change, an entity just appended.
void TransactionsBeforeModify(AcDbObject* object);
void TransactionsAppended(AcDbObject* owner, AcDbObject* appended);

// The database (dbdatabase.cpp).
AcDbDatabase* NewEmptyDatabase();
void EnsureBasicContent(AcDbDatabase* db);  // tables, spaces, layer 0, ACAD application
std::u16string DbFileName(const AcDbDatabase* db);
void SetDbFileName(AcDbDatabase* db, const std::u16string& windowsPath);
void SetDbTransactions(AcDbDatabase* db, AcDbTransactionManager* manager);
// A header variable's group of that code as the file holds it; false when the drawing has none.
bool HeaderValue(const AcDbDatabase* db, const char* name, int code, std::string& value);
// Sets the variable to that one group (added at the end of the header when it is new).
void SetHeaderValue(AcDbDatabase* db, const char* name, int code, const std::string& value);
// Takes over the content of the other database, which is left empty.
void MoveContent(AcDbDatabase* to, AcDbDatabase* from);
// A symbol name (layer, application, block): non-empty, none of <>/\":;?*|,=`.
bool IsValidSymbolName(const std::u16string& name);
// The last error sentence of readDxfFile/dxfOut of this thread.
std::string& LastDrawingError();
// A path of the API (Windows, or absolute Unix) as a Unix path; false when it is malformed.
bool ApiPathToUnix(const std::u16string& path, std::string& unixPath);

// The lines of a DXF file (dxfvalue.cpp), as the reader and the writer both see them. A line ends
// at a line feed, with every carriage return just before it; a value is at most kDxfMaxValue bytes
// and holds no NUL, CR or LF; blanks around codes, numbers, handles, names and keywords are not
// theirs (DxfTrim), blanks around a text are.
constexpr size_t kDxfMaxValue = 65536;
class DxfLines {
 public:
  enum Status { kLine, kEnd, kTooLong };
  explicit DxfLines(const std::string& bytes);  // skips a UTF-8 byte-order mark
  // The next line without its end; kTooLong (the line counted, nothing kept) past kDxfMaxValue.
  Status Next(std::string& text);
  long long Line() const { return line_; }  // the number of the line last read, from 1
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  size_t CountLines() const;  // of what is left

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
  long long line_ = 0;
};
std::string DxfTrim(const std::string& s);
// Why the value cannot stand in a file and read back the same (a phrase), or null when it can.
const char* DxfValueFault(const std::string& value);

// DXF texts: strings of files before AC1021 are in the ANSI code page with \U+XXXX for other
// characters; later files are UTF-8. Characters that a value cannot hold (NUL, CR, LF), lone
// surrogates and a backslash that would read as the start of \U+XXXX are written as \U+XXXX in
// both, so every text reads back as it was.
bool DxfIsUtf8(const AcDbDatabase* db);
std::u16string DxfDecode(const std::string& raw, bool utf8);
std::string DxfEncode(const std::u16string& text, bool utf8);

// The plane of an entity in a DXF file (dxfocs.cpp): the axes that its normal gives by the
// arbitrary-axis rule, and points between those axes and the world's. False for a zero or
// unbounded normal, or a point that does not convert to finite figures.
bool OcsAxes(const AcGeVector3d& normal, AcGeVector3d& x, AcGeVector3d& y, AcGeVector3d& z);
bool OcsToWcs(const AcGePoint3d& p, const AcGeVector3d& normal, AcGePoint3d& world);
bool WcsToOcs(const AcGePoint3d& p, const AcGeVector3d& normal, AcGePoint3d& own);
// The normal of the world's XY plane (in any length), whose axes are the world's.
bool IsWorldPlane(const AcGeVector3d& normal);

// The DXF reader (dxfreader.cpp): reads the file's bytes into the empty database. False with a
// sentence ("line 12: ...") in error.
bool ReadDxf(AcDbDatabase* db, const std::string& bytes, std::string& error);
// The same with bytes of its own, which it frees once they are split into groups.
bool ReadDxf(AcDbDatabase* db, std::string&& bytes, std::string& error);
// The DXF writer (dxfwriter.cpp): false with a sentence in error when a value of the database
// cannot stand in a file (too long).
bool WriteDxf(const AcDbDatabase* db, int precision, std::string& text, std::string& error);

}  // namespace arxi
