// The host-model class: the connection to the HVAC application, its call log, attribute access,
// bin variables, and the part and project operations.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Lib/ticpp.h"

class AcDbHandle;
class AcDbObjectId;
class ZentComSrvFront;

// A point or vector as the host gives it: three real numbers.
struct ZVPoint {
  double x;
  double y;
  double z;
};

// Part identifiers in ascending text order without duplicates.
typedef std::set<std::string> PartSet;

class ZVComUtils {
 public:
  ZVComUtils();
  virtual ~ZVComUtils();
  ZVComUtils(const ZVComUtils&) = delete;
  ZVComUtils& operator=(const ZVComUtils&) = delete;

  // 0 bound to the host, -1 when binding failed (the reason is dropped).
  virtual int Connect();
  // Releases the host's interfaces. 0.
  virtual int Disconnect();

  bool IsConnected() const { return front != nullptr; }

  // The call-log flags of the connection; neither does anything while not connected.
  void SetLogFlags(bool keepLastCall, bool printFailures, bool printAll);
  void GetLogFlags(bool& keepLastCall, bool& printFailures, bool& printAll) const;

  // The last call-log line, or the server's error text when there is none; "" while not
  // connected.
  std::string GetLastErrorText() const;

  // One attribute converted to T (std::string, int, double, ZVPoint). A failed read or
  // conversion throws std::string when `raiseOnFailure` is true, else gives the empty value
  // ("", 0, 0.0, (0, 0, 0)).
  template <class T>
  T GetPartAtt(const std::string& part, const char* path, bool raiseOnFailure = true);

  // One attribute converted to T (int, double), or `defaultValue` on any failure; never throws.
  template <class T>
  T GetPartAttOrDefault(const std::string& part, const char* path, const T& defaultValue);

  // The status form: 0 with `value` stored, or the wrapper's nonzero result (thrown as
  // std::string when `raiseOnFailure` is true), `value` then as the wrapper left it.
  int GetPartAtt(const std::string& part, const char* path, std::string& value, bool raiseOnFailure);

  // Reads every element of the project list at `parentPath` into a new child of `element` named
  // after the path's last segment, with the named attributes ("/" in a name becomes "_").
  // 0, or -1 after a reported failure (elements appended before it stay).
  int GetAttributes(const char* parentPath, const std::vector<std::string>& attributeNames,
                    ticpp::Element* element);

  // Sizes bin variable `number` and fills it in hexadecimal chunks of 10240 bytes. -1 not
  // connected, -4 no data, the first nonzero chunk result; throws std::string when the size is
  // refused.
  int BinVariableSetData(int number, const void* data, int size);
  int FreeBinVariable(int number);

  // Checks the host version and that a project is open; tells the person when not.
  bool IsProjectOpen(int minimumVersion);

  // Registers a product in the project (the ManageProductData request). Null file name, data,
  // product key or symbol leave their parts out; a null scaling method is "Nonuniform".
  int AddDeviceToZentivoProject(const char* fileName, const void* data, int dataSize, const char* className,
                                const char* userCode, const char* familyKey, const char* productKey,
                                const void* symbol, int symbolSize, int symbolLength, const char* scalingMethod);
  int ManageCalculationDatabase(const char* request, std::string& reply);
  int SelectPart(const char* request, std::string& reply);

  // The part identifier of a drawing entity: its database handle in hexadecimal.
  static std::string GetPartId(const AcDbObjectId& id);
  static std::string GetPartId(const AcDbHandle& handle);
  // False for "" and "0".
  static bool IsValidPart(const std::string& part);
  bool IsPartOfType(const std::string& part, int typeId);
  void GetTwoConnectedParts(const std::string& part, std::string& first, std::string& second, bool validOnly);
  // filter 0 inserts every connected part, 1 only valid ones, anything else none.
  void GetAllConnectedParts(const std::string& part, PartSet& parts, int filter);
  int GetPackageList(const std::string& part, PartSet& parts);

 protected:
  ZentComSrvFront* Front() const { return front; }

 private:
  ZentComSrvFront* front;
};

// Sets the call-log flags for the extent of a block and restores the previous ones on leaving
// it, also by an exception.
class LogFlagsGuard {
 public:
  LogFlagsGuard(ZVComUtils& utils, bool keepLastCall, bool printFailures, bool printAll);
  ~LogFlagsGuard();
  LogFlagsGuard(const LogFlagsGuard&) = delete;
  LogFlagsGuard& operator=(const LogFlagsGuard&) = delete;

 private:
  bool savedKeepLastCall;
  bool savedPrintFailures;
  bool savedPrintAll;
  ZVComUtils* utils;
};
