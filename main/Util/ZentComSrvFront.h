// The connection to the host's automation server as the host-model class holds it: owns one
// bound ZentComSrvImpl and forwards every operation to it unchanged.
#pragma once

#include <string>

class ZentComSrvImpl;

class ZentComSrvFront {
 public:
  // Binds; throws std::string with the reason when binding fails.
  ZentComSrvFront();
  ~ZentComSrvFront();
  ZentComSrvFront(const ZentComSrvFront&) = delete;
  ZentComSrvFront& operator=(const ZentComSrvFront&) = delete;

  long getVersion();
  void getErrorText(std::string& text);
  int getPartAtt(const char* part, const char* path, std::string& value);
  int selectPart(const char* request, std::string& reply);
  int setBinVariableSize(long number, long size);
  int setBinVariableData(long number, long offset, const char* hexData);
  int freeBinVariable(long number);
  int manageProductData(const char* request);
  int manageCalculationDatabase(const char* request, std::string& reply);
  void setLogFlags(bool keepLastCall, bool printFailures, bool printAll);
  void getLogFlags(bool& keepLastCall, bool& printFailures, bool& printAll) const;
  void getLastLogLine(std::string& line) const;

 private:
  ZentComSrvImpl* impl;
};
