// The session of one run of the expansion-vessel command: the host-model class extended by the
// session document, the working folder, the session id and the command's name.
#pragma once

#include <windows.h>

#include <string>

#include "Lib/ticpp.h"
#include "Util/ZVComUtils.h"

class ZvConn : public ZVComUtils {
 public:
  ZvConn();
  ~ZvConn() override;
  ZvConn(const ZvConn&) = delete;
  ZvConn& operator=(const ZvConn&) = delete;

  // Binds to the host, checks it, makes the session id, the working folder and the document's
  // root. 0 ready; negative: the run must stop (the cause has been reported).
  int Initialize(const char* commandName);
  // Releases the host and removes a temporary working folder (never the local data folder). 0.
  int Disconnect() override;

  // The project lists, each appended to `root` as one element. 0, or -1 (reported).
  int ExportHeatingSystems(ticpp::Element* root);
  int ExportTransferMedias(ticpp::Element* root);
  int ExportFloors(ticpp::Element* root);
  // "VORN" and the smallest positive number that no part of the class uses as its user code.
  // Throws when a user code cannot be read.
  std::string GenerateUserCode(const char* className);
  bool IsUserCodeInUse(const char* className, const char* userCode);

  // Fetches the configurator's result (`resultUrl`, or null for an "output.xml" already in the
  // working folder), takes it over as the document's root and downloads the product database
  // and its dictionary. 0; -1 fetch or download failed; -2 unreadable result; -5 the user
  // declined after a warning; -6 the result carries an error.
  int GetResultsFromConfigurator(const char* resultUrl);
  // Registers the chosen product in the project and queues the host's insertion command. 0 or -1.
  int InstallOtherPipeComponent();

  ticpp::Document& XmlDocument() { return document; }
  ticpp::Element* Device() const { return device; }
  void SetDevice(ticpp::Element* element) { device = element; }
  const char* WorkFolder() const { return workFolder; }
  const char* LocalDataFolder() const { return localDataFolder; }
  // The working folder is the local data folder (byte-wise), which the session never removes.
  bool WorksInLocalDataFolder() const;
  // Local-data mode: working in the local data folder with an "output.xml" in it, so the result
  // is read from there and the configurator is not asked.
  bool HasLocalResult() const;
  const std::string& SessionId() const { return sessionId; }
  const std::string& CommandName() const { return commandName; }

 private:
  // 0, or -1 when the system's random source fails.
  int MakeSessionId();
  void ChooseWorkFolder();

  ticpp::Document document;
  ticpp::Element* device;
  char workFolder[MAX_PATH];
  std::string sessionId;
  std::string commandName;
  char localDataFolder[MAX_PATH];
  bool oleInitialized;
};
