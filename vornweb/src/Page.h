// The configurator's page FamilySelection.aspx, rendered on the server: it works without script.
#pragma once

#include <string>
#include <vector>

#include "Query.h"
#include "Sizing.h"

namespace vornweb {

struct PageModel {
  const PageRequest* request = nullptr;
  const sizing::Sizing* sizing = nullptr;  // null when the figures are not all good
  std::string formAction;                  // the page's own path
  std::string chosen;                      // after a choice: what was chosen
  std::vector<std::string> chosenWarnings;
  std::string failure;                     // a sentence when the choice could not be made
  std::string reportUrl;                   // after a choice: the sizing report's address, when there is one
};

std::string RenderPage(const PageModel& model);

// The pressure diagram: pst, p0, pa, pe and psv on one scale, and the vessel's gas and water
// volumes at p0, pa and pe (for `vesselL`, filled at `fillBar`).
std::string PressureDiagram(const sizing::Figures& figures, double safetyValveBar, double vesselL, double fillBar);

}  // namespace vornweb
