// Writing a family's product database through the record-database library, as the HVAC
// application's own tools do: the dictionary text first, then one record a size.
#include "productdb.h"

#include <windows.h>

#include <win32personality.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gzipfile.h"
#include "recbase.h"

namespace productdb {

namespace {

// The product database's attributes: number, type, element size, name.
const char kDictionary[] =
    "RECBASE DICTIONARY 1\n"
    "# Product database: one record a size of a product family.\n"
    "attribute 2001 text   1 family_key        # the same in every size of the family\n"
    "attribute 2002 text   1 family_name\n"
    "attribute 2003 text   1 qpd_class         # the HVAC application's product class\n"
    "attribute 2004 int32  4 size_index        # 1, 2, 3, ... within the family\n"
    "attribute 2005 text   1 product_key\n"
    "attribute 2006 text   1 designation\n"
    "attribute 2007 double 8 nominal_volume_l\n"
    "attribute 2008 double 8 diameter_mm\n"
    "attribute 2009 double 8 height_mm\n"
    "attribute 2010 double 8 max_pressure_bar\n"
    "attribute 2011 text   1 connection        # connection thread\n"
    "attribute 2012 double 8 connection_dn_mm\n"
    "attribute 2013 double 8 precharge_bar     # factory pre-charge\n";

// The enumerators count on from 2001, so their order must follow the numbers in kDictionary;
// kPrecharge comes to 2013. One put in the middle would shift all that follow it.
enum Attribute {
  kFamilyKey = 2001,
  kFamilyName,
  kQpdClass,
  kSizeIndex,
  kProductKey,
  kDesignation,
  kNominalVolume,
  kDiameter,
  kHeight,
  kMaxPressure,
  kConnection,
  kConnectionDn,
  kPrecharge,
};

// A size's texts, ready for the database.
struct AnsiTexts {
  std::string familyKey, familyName, qpdClass, productKey, designation, connection;
};

// Stops at the first text that does not fit, so on false `texts` may be partly filled.
bool Convert(const Family& family, const Size& size, AnsiTexts& texts, std::string& error) {
  // The table holds references: writing to `field.ansi` fills `texts` itself. Family texts carry
  // the family's line and size texts the size's, so a message points at the right element.
  const struct {
    const char* what;
    const std::string& utf8;
    std::string& ansi;
    int line;
  } fields[] = {
      {"family key", family.key, texts.familyKey, family.line},
      {"family name", family.name, texts.familyName, family.line},
      {"QPD class", family.qpdClass, texts.qpdClass, family.line},
      {"product key", size.key, texts.productKey, size.line},
      {"designation", size.designation, texts.designation, size.line},
      {"connection", size.connection, texts.connection, size.line},
  };
  for (const auto& field : fields) {
    // The database's readers take the ANSI code page; a character without a place in it is refused.
    if (!win32p::Utf8ToAnsiExactly(field.utf8, field.ansi)) {
      error = "The " + std::string(field.what) + " \"" + field.utf8 + "\" (line " + std::to_string(field.line) +
              ") has a character that the Windows-1252 code page lacks.";
      return false;
    }
  }
  return true;
}

std::string LastRecbaseError() {
  char text[1024];
  rblasterror(text, sizeof text);
  return text;
}

// Binary mode keeps the line ends as they are in `text`. The explicit close brings out a write
// error that the destructor would swallow.
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (out) out.close();
  if (!out) {
    error = "The file " + path + " cannot be written: " + std::strerror(errno) + ".";
    return false;
  }
  return true;
}

// Owns one database handle and at most one record. Copying is barred because two copies would
// release the same handle and record.
class Database {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() {
    // The record goes before the database it was made from. A handle of 0 is valid; only a
    // negative one means that nothing is open.
    if (record_) rbreleaserec(record_);
    if (handle_ >= 0) rbclosedatabase(handle_);
  }

  bool Create(const std::string& dictionary, const std::string& database) {
    // The library takes Windows paths, while the rest of the code works with Unix paths.
    handle_ = rbcreatedatabase(win32p::ToWindowsPath(dictionary).c_str(), win32p::ToWindowsPath(database).c_str());
    return handle_ >= 0;
  }
  bool NewRecord() {
    // The previous record is released first, so a loop over many sizes holds only one at a time.
    if (record_) rbreleaserec(record_);
    record_ = rbnewrec(handle_);
    return record_ != nullptr;
  }
  bool Set(int attribute, const std::string& text) {
    // The count is in elements, which for a text are single bytes; no closing NUL is counted.
    return rbsetatt(handle_, record_, attribute, int(text.size()), text.data()) == 0;
  }
  bool Set(int attribute, double value) { return rbsetatt(handle_, record_, attribute, 1, &value) == 0; }
  bool Set(int attribute, int32_t value) { return rbsetatt(handle_, record_, attribute, 1, &value) == 0; }
  bool Append() { return rbappendrec(handle_, record_) == 0; }
  // Both members are cleared even when closing fails, so the destructor does not release them a
  // second time.
  bool Close() {
    if (record_) rbreleaserec(record_);
    record_ = nullptr;
    const int result = rbclosedatabase(handle_);
    handle_ = -1;
    return result == 0;
  }

 private:
  short handle_ = -1;
  rbrecord* record_ = nullptr;
};

// All texts are converted before the first file is opened, so a text that does not fit leaves
// nothing half written. The dictionary must be on disk before Create, which reads its path.
bool WriteDatabase(const Family& family, const std::string& dictionary, const std::string& path, std::string& error) {
  std::vector<AnsiTexts> texts(family.sizes.size());
  for (size_t i = 0; i < family.sizes.size(); ++i) {
    if (!Convert(family, family.sizes[i], texts[i], error)) return false;
  }
  if (!WriteText(dictionary, kDictionary, error)) return false;

  Database db;
  bool ok = db.Create(dictionary, path);
  // The first failing call clears `ok`, which skips the rest of the chain and ends the loop; a
  // record is appended only with all thirteen attributes set.
  for (size_t i = 0; ok && i < family.sizes.size(); ++i) {
    const Size& size = family.sizes[i];
    const AnsiTexts& t = texts[i];
    ok = db.NewRecord() && db.Set(kFamilyKey, t.familyKey) && db.Set(kFamilyName, t.familyName) &&
         db.Set(kQpdClass, t.qpdClass) && db.Set(kSizeIndex, int32_t(size.index)) &&
         db.Set(kProductKey, t.productKey) && db.Set(kDesignation, t.designation) &&
         db.Set(kNominalVolume, size.volumeL) && db.Set(kDiameter, size.diameterMm) &&
         db.Set(kHeight, size.heightMm) && db.Set(kMaxPressure, size.maxPressureBar) &&
         db.Set(kConnection, t.connection) && db.Set(kConnectionDn, size.connectionDnMm) &&
         db.Set(kPrecharge, size.prechargeBar) && db.Append();
  }
  // Closed here and not left to the destructor, which drops the result.
  ok = ok && db.Close();
  // The library's error is fetched while `db` still exists, before its destructor makes further
  // library calls.
  if (!ok) error = "The product database " + path + " cannot be written: " + LastRecbaseError();
  return ok;
}

}  // namespace

// Runs the same conversion as WriteDatabase and drops the result, so both accept the same texts.
// The family's texts are converted along with each size.
bool CheckTexts(const Family& family, std::string& error) {
  AnsiTexts texts;
  for (const Size& size : family.sizes) {
    if (!Convert(family, size, texts, error)) return false;
  }
  return true;
}

// WriteProductFiles picks its paths by position from this list, so the order must stay.
std::vector<std::string> ProductFileNames(const std::string& familyKey) {
  return {familyKey + ".ddq", familyKey + ".qpd", familyKey + ".ddqz", familyKey + ".qpdz"};
}

bool WriteProductFiles(const Family& family, const std::string& folder, std::string& error) {
  const std::vector<std::string> names = ProductFileNames(family.key);
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back((std::filesystem::path(folder) / name).string());
  // WriteDatabase has closed the database by the time it returns, so GzipFile reads the finished
  // file.
  const bool ok = WriteDatabase(family, paths[0], paths[1], error) && GzipFile(paths[0], paths[2], error) &&
                  GzipFile(paths[1], paths[3], error);
  if (!ok) {
    std::error_code ignored;
    for (const std::string& path : paths) {
      // Only regular files are removed, because remove would also delete an empty folder that
      // stands at one of the paths. Files of an earlier run under these names go too.
      if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    }
  }
  return ok;
}

}  // namespace productdb
