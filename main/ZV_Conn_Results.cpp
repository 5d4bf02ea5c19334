// Configurator results: the result file, the chosen product and its database files.
#include "ZV_Conn.h"

#include <windows.h>

#include <aced.h>

#include <io.h>
#include <string.h>

#include <string>

#include "ReportException.h"
#include "ResultFile.h"
#include "Util/DecompressFile.h"
#include "Util/DownloadFile.h"
#include "Util/FileUtils.h"
#include "Util/TextConv.h"
#include "Util/TextUtils.h"
#include "Util/TransferLimits.h"
#include "VornTitle.h"

namespace {

const char kResultName[] = "output.xml";
const char kDatabaseName[] = "output.qpd";
const char kDictionaryName[] = "output.ddq";

// An address without the blanks and line breaks that a pretty-printed result puts around it.
std::string Trimmed(const std::string& text) {
  const char* const blanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Whether the file at `path` is larger than `limit` bytes (0: no limit); a file whose size
// cannot be told is left to the reader.
bool LargerThan(const std::string& path, ULONGLONG limit) {
  if (limit == 0) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  const bool larger = GetFileSizeEx(file, &size) && static_cast<ULONGLONG>(size.QuadPart) > limit;
  CloseHandle(file);
  return larger;
}

// What the product files begin with: a record database its magic bytes, a data dictionary its
// first line.
const char kDatabaseMagic[] = "RBDB\r\n\x1a\n";
const char kDictionaryMagic[] = "RECBASE DICTIONARY 1";

// What a product file must begin with, and what to call it when it does not.
struct ProductFileKind {
  const char* packedMark;  // in the address of a gzip download
  const char* magic;
  size_t magicSize;
  const char* failureFormat;  // the download failed: the title, the address
  const char* what;           // "record database", "data dictionary"
};

const ProductFileKind kDatabaseFile = {".qpdz", kDatabaseMagic, sizeof kDatabaseMagic - 1,
                                       "\n%s: Can not download product database '%s'", "record database"};
const ProductFileKind kDictionaryFile = {".ddqz", kDictionaryMagic, sizeof kDictionaryMagic - 1,
                                         "\n%s: Can not download product database data dictionary '%s'",
                                         "data dictionary"};

// Whether the file at `path` begins as `kind` does; `empty` tells a file of no bytes.
bool BeginsAs(const std::string& path, const ProductFileKind& kind, bool* empty) {
  *empty = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[32] = {};
  DWORD got = 0;
  const bool read = ReadFile(file, head, static_cast<DWORD>(kind.magicSize), &got, nullptr) != FALSE;
  CloseHandle(file);
  *empty = read && got == 0;
  return read && got == kind.magicSize && memcmp(head, kind.magic, kind.magicSize) == 0;
}

// A downloaded product file that is not of its kind (an empty answer, an error page sent as
// success) is refused here, so the host never reads it: said, removed, false.
bool IsOfItsKind(const std::string& url, const std::string& target, const ProductFileKind& kind) {
  bool empty = false;
  if (BeginsAs(target, kind, &empty)) return true;
  CmdPrintf(empty ? "\n%s: The file downloaded from '%s' is empty, not a %s."
                  : "\n%s: The file downloaded from '%s' is not a %s.",
            VORN_TITLE, VisibleText(url).c_str(), kind.what);
  DeleteFileA(target.c_str());
  return false;
}

// Removes the temporary file at `path`; what stays is said.
void RemoveTemporaryFile(const std::string& path) {
  if (DeleteFileRetrying(path.c_str())) return;
  CmdPrintf("%s: The temporary file %s could not be removed.\n", VORN_TITLE, path.c_str());
}

// Downloads `url` into `target` (an existing file replaced), through a temporary file and the
// gzip reader when the address contains the kind's packed mark, and checks that it is a file of
// its kind. False on failure, reported with the address on one line whatever it holds.
bool FetchDatabaseFile(const std::string& url, const ProductFileKind& kind, const std::string& target) {
  DeleteFileA(target.c_str());
  const char* const packedMark = kind.packedMark;
  const char* const failureFormat = kind.failureFormat;
  if (url.find(packedMark) == std::string::npos) {
    if (DownloadFile(url.c_str(), target.c_str()) > 0) return IsOfItsKind(url, target, kind);
    CmdPrintf(failureFormat, VORN_TITLE, VisibleText(url).c_str());
    return false;
  }
  char tempFolder[MAX_PATH];
  char packed[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, tempFolder);
  // Number 0: the system picks a free name and creates the file exclusively, so neither a link
  // planted under a known name nor another session's download can take its place.
  if (length == 0 || length >= MAX_PATH || GetTempFileNameA(tempFolder, VORN_TITLE, 0, packed) == 0) {
    CmdPrintf(failureFormat, VORN_TITLE, VisibleText(url).c_str());
    return false;
  }
  bool fetched = true;
  if (DownloadFile(url.c_str(), packed) > 0) {
    fetched = DecompressFile(packed, target.c_str()) >= 0;
  } else {
    CmdPrintf(failureFormat, VORN_TITLE, VisibleText(url).c_str());
    fetched = false;
  }
  RemoveTemporaryFile(packed);
  return fetched && IsOfItsKind(url, target, kind);
}

}  // namespace

bool ZvConn::HasLocalResult() const {
  return workFolder[0] != '\0' && WorksInLocalDataFolder() &&
         _access((std::string(workFolder) + "/" + kResultName).c_str(), 0) == 0;
}

int ZvConn::GetResultsFromConfigurator(const char* resultUrl) {
  int status = 0;
  // The steps below catch what they expect; this is the last guard (a failed allocation).
  try {
    // Without a working folder the files would land in the root of the drive.
    if (workFolder[0] == '\0') {
      CmdPrintf("\n%s: There is no working folder for the configurator's result.\n", VORN_TITLE);
      return -1;
    }
    const std::string folder = workFolder;
    const TransferLimits limits = ReadTransferLimits();
    const std::string resultPath = folder + "/" + kResultName;

    if (HasLocalResult()) {
      CmdPrintf("%s: Local data used.\n", VORN_TITLE);
    } else if (resultUrl != nullptr) {
      DeleteFileA(resultPath.c_str());
      // A result cut short is no result, and one larger than any result would take the memory.
      if (DownloadFile(resultUrl, resultPath.c_str(), limits.resultSize) <= 0) return -1;
    }
    if (LargerThan(resultPath, limits.resultSize)) {
      CmdPrintf("%s: The result file %s is larger than %s (the setting ResultSizeLimitKiB raises it).\n",
                VORN_TITLE, resultPath.c_str(), SizeText(limits.resultSize).c_str());
      return -2;
    }

    ticpp::Document result;
    std::string errorText;
    std::string warningText;
    try {
      ReadResultFile(resultPath, result, errorText, warningText);
    } catch (const ResultShapeError& e) {
      CmdPrintf("%s: The result file %s %s, more than any result holds.\n", VORN_TITLE, resultPath.c_str(), e.what());
      status = -2;
    } catch (const ticpp::Exception&) {
      status = -2;
    } catch (...) {
      ReportException("Failed to get results from webserver.", "ZV_Conn", 242, "ZvConn::GetResultsFromConfigurator");
    }

    if (!errorText.empty()) {
      MessageBoxA(adsw_acadMainWnd(), errorText.c_str(), VORN_TITLE, MB_OK | MB_ICONERROR);
      status = -6;
    }
    if (!warningText.empty()) {
      const std::string question = warningText + "\nContinue?";
      if (MessageBoxA(adsw_acadMainWnd(), question.c_str(), VORN_TITLE, MB_YESNO | MB_ICONWARNING) != IDYES) {
        status = -5;
      }
    }
    if (status != 0) return status;

    try {
      // The result replaces the session's document: the project lists and the pipe are gone.
      device = nullptr;
      const ticpp::Element* resultRoot = result.FirstChildElement();
      ticpp::Element* oldRoot = document.FirstChildElement("", false);
      ticpp::Element* root =
          oldRoot != nullptr ? document.ReplaceChild(oldRoot, *resultRoot) : document.InsertEndChild(*resultRoot);
      device = root->FirstChildElement("device", false);
      if (device == nullptr) {
        CmdPrintf("\n%s: Can not find product data in output.xml", VORN_TITLE);
        return -1;
      }
      const std::string databaseUrl = Trimmed(device->FirstChildElement("ZVProductDatabaseUrl")->GetText());
      if (!FetchDatabaseFile(databaseUrl, kDatabaseFile, folder + "/" + kDatabaseName)) {
        status = -1;
      }
      // The dictionary is fetched whatever became of the database.
      const std::string dictionaryUrl =
          Trimmed(device->FirstChildElement("ZVProductDatabaseDictionaryUrl")->GetText());
      if (!FetchDatabaseFile(dictionaryUrl, kDictionaryFile, folder + "/" + kDictionaryName)) {
        status = -1;
      }
    } catch (const ticpp::Exception& e) {
      CmdPrintf("%s: Can't parse xml data %s.\n", VORN_TITLE, VisibleText(e.what()).c_str());
      status = -2;
    } catch (...) {
      ReportException("Failed to get results from configurator.", "ZV_Conn", 335, "ZvConn::GetResultsFromConfigurator");
    }
    return status;
  } catch (...) {
    ReportException("Failed to get results from configurator.", "ZV_Conn", 335, "ZvConn::GetResultsFromConfigurator");
    return status != 0 ? status : -1;
  }
}
