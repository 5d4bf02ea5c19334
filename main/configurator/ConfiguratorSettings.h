// The configurator's two addresses, with their built-in defaults, read from the registry each
// time the configurator dialog is about to be shown; the record also carries the running session.
#pragma once

#include <string>

class ZvConn;

// The page the dialog shows (the query is appended) and the prefix of the result file's
// address (the session id and ".xml" are appended).
constexpr char kDefaultConfiguratorUrl[] = "http://localhost:8460/vh/Dialogs/FamilySelection.aspx";
constexpr char kDefaultConfiguratorResponseUrl[] = "http://localhost:8460/vh/TempFiles/";

struct ConfiguratorSettings {
  // Keeps the session (not owned, may be null), sets the defaults and reads the registry.
  explicit ConfiguratorSettings(ZvConn* session);

  ZvConn* session;
  std::string configuratorUrl;
  std::string configuratorResponseUrl;
};

// Takes each address from the per-user key (created when missing), else from the machine's key;
// an address found in neither keeps its value and is reported on the command line. Always 0.
int LoadConfiguratorSettings(ConfiguratorSettings* settings);
