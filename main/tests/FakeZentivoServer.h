// A stand-in for the HVAC application's automation server in the tests: the drawing and the
// application object with scripted answers per attribute path, interfaces and version that a
// test can switch, and a record of every call and reference.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZentComSrv.h"

class FakeZentivoServer {
 public:
  // What one call answers: the out-text, the server's status and the call's own result. A
  // nonzero status makes `error` the server's error text.
  struct Answer {
    std::string value;
    LONG status = 0;
    HRESULT hr = S_OK;
    std::string error;
  };
  struct BinData {
    LONG number;
    LONG offset;
    std::string hex;
  };

  FakeZentivoServer();
  ~FakeZentivoServer();  // unpublishes
  FakeZentivoServer(const FakeZentivoServer&) = delete;
  FakeZentivoServer& operator=(const FakeZentivoServer&) = delete;

  // Registers both programmatic ids under HKEY_CURRENT_USER\Software\Classes with class ids of
  // the fake's own and publishes both objects in the running object table (weakly: the table
  // holds no reference, so the counts below are the clients' alone).
  void Publish();
  void Unpublish();
  // Removes both programmatic ids from HKEY_CURRENT_USER\Software\Classes, as if never registered.
  static void Unregister();

  // An attribute answer; paths that were not scripted answer status 5, "no attribute <path>".
  void SetAttribute(const std::string& part, const std::string& path, const std::string& value);
  void SetAttribute(const std::string& part, const std::string& path, const Answer& answer);
  // A project that passes the start-up check: a recent version and an open project file.
  void SetOpenProject();

  // References handed out and not yet released, over both objects.
  LONG OutstandingReferences() const;

  // Switches; everything is registered, running and offered by default.
  bool registerZentivo = true;
  bool runZentivo = true;
  bool offerDrawing = true;
  bool offer200805 = true;
  bool offer201011 = true;
  bool offerLatest = true;
  LONG version = 20130501;
  HRESULT versionResult = S_OK;

  Answer selectPartAnswer;
  Answer productAnswer;
  Answer calculationAnswer;
  Answer binSizeAnswer;
  Answer binDataAnswer;
  Answer binFreeAnswer;

  // What was called, in order.
  std::vector<std::string> attributeReads;  // part + "|" + path
  std::vector<std::string> productRequests;
  std::vector<std::string> selectRequests;
  std::vector<std::string> calculationRequests;
  // Called with each calculation-database request before it is answered: writes the database
  // that the request names, or notes what the client had done by then.
  std::function<void(const std::string& request)> onCalculationRequest;
  std::vector<std::pair<LONG, LONG>> binSizes;
  std::vector<BinData> binData;
  std::vector<LONG> binFrees;
  std::string lastError;

  class DrawingObject;
  class ApplicationObject;

 private:
  friend class DrawingObject;
  friend class ApplicationObject;
  HRESULT Answered(const Answer& answer, BSTR* out, LONG* status);

  std::map<std::string, Answer> attributes;
  std::unique_ptr<DrawingObject> drawing;
  std::unique_ptr<ApplicationObject> application;
  DWORD drawingRegistration = 0;
  DWORD applicationRegistration = 0;
};

// Narrow test text (Windows-1252) to a server-made BSTR (length without terminator) and back.
BSTR FakeBstr(const std::string& text);
std::string FakeText(BSTR text);
