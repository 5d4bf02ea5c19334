// The session of one run of the expansion-vessel command.
#pragma once

#include <windows.h>

#include <string>

class ZvConn {
 public:
  ZvConn();
  virtual ~ZvConn();
  ZvConn(const ZvConn&) = delete;
  ZvConn& operator=(const ZvConn&) = delete;

  virtual int Disconnect();

  const char* WorkFolder() const { return workFolder; }
  const char* LocalDataFolder() const { return localDataFolder; }
  const std::string& SessionId() const { return sessionId; }
  const std::string& CommandName() const { return commandName; }

 private:
  char workFolder[MAX_PATH];
  std::string sessionId;
  std::string commandName;
  char localDataFolder[MAX_PATH];
};
