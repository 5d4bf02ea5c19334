/*
 * Fills the settings record in two steps: the built-in addresses first, then whatever the registry
 * holds over them.
 */
#include "configurator/ConfiguratorSettings.h"

#include <stdio.h>

#include <memory>

#include "Lib/ORegistry.h"
#include "Util/TextConv.h"
#include "VornTitle.h"

// The defaults have to be in place before the registry is read, because a value that is not found
// leaves its field untouched.
ConfiguratorSettings::ConfiguratorSettings(ZvConn* session)
    : session(session),
      configuratorUrl(kDefaultConfiguratorUrl),
      configuratorResponseUrl(kDefaultConfiguratorResponseUrl) {
  LoadConfiguratorSettings(this);
}

int LoadConfiguratorSettings(ConfiguratorSettings* settings) {
  if (settings == nullptr) return 0;
  char keyPath[256];
  snprintf(keyPath, sizeof keyPath, "Software\\%s\\%s\\%s", "Vornhale", "Vornweb", "General\\Settings");

  std::unique_ptr<ORegistryApp> registry(CreateRegistryApp());
  // Without the key both addresses stay as they were.
  if (!registry || registry->Open(keyPath) < 0) return 0;

  // No default is passed: a value found in neither key leaves the field as it is.
  if (registry->GetStringValue("ConfiguratorUrl", settings->configuratorUrl, nullptr) < 0)
    CmdPrintf("%s: Registry settings is missing: %s\\ConfiguratorUrl", VORN_TITLE, keyPath);
  // Read whether or not the first address was found.
  if (registry->GetStringValue("ConfiguratorResponseUrl", settings->configuratorResponseUrl, nullptr) < 0)
    CmdPrintf("%s: Registry settings is missing: %s\\ConfiguratorResponseUrl", VORN_TITLE, keyPath);
  return 0;
}
