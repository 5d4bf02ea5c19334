// The configurator dialog's runner.
#include "configurator/ConfiguratorDialog.h"

#include <io.h>
#include <string.h>

#include <string>

#include "ZV_Conn.h"
#include "configurator/ConfiguratorSettings.h"

int RunConfiguratorDialog(HWND parent, ZvConn* session) {
  if (session == nullptr) return -1;
  const std::string resultPath = std::string(session->WorkFolder()) + "/" + "output.xml";
  // Local data: the result lies beside the module already, so the configurator is not asked.
  if (strcmp(session->WorkFolder(), session->LocalDataFolder()) == 0 && _access(resultPath.c_str(), 0) == 0)
    return session->GetResultsFromConfigurator(nullptr);
  // The addresses are read from the registry each time, so a changed setting counts at once.
  ConfiguratorSettings settings(session);
  // The dialog with the web configurator is not available in this build.
  return -1;
}
