// The attribute command.
#include "PrintCommand.h"

#include <windows.h>

#include <acedads.h>
#include <acutads.h>
#include <adscodes.h>

#include <string>

#include "ComText.h"
#include "ZentivoHost.h"

namespace zent {

namespace {
bool Ask(const ACHAR* prompt, std::string& answer) {
  ACHAR buffer[4200];
  buffer[0] = 0;
  if (acedGetString(1, prompt, buffer, sizeof buffer / sizeof buffer[0]) != RTNORM) return false;
  answer = WideToAnsi(buffer);
  return true;
}
}  // namespace

void PrintAttribute(ZentivoHost& host) {
  std::string part, path;
  if (!Ask(ACRX_T("\nPart handle <project>: "), part)) return;
  if (!Ask(ACRX_T("\nAttribute path: "), path)) return;
  std::string value;
  const long status = host.GetPartAtt(part, path, value);
  if (status == 0)
    acutPrintf(ACRX_T("\n%hs = %hs\n"), path.c_str(), value.c_str());
  else
    acutPrintf(ACRX_T("\nError %ld: %hs\n"), status, host.LastError().c_str());
}

}  // namespace zent
