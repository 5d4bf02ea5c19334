// The sizing report of a choice: a PDF of A4 pages, drawn with cairo and laid out with Pango: the
// inputs and where each came from, every figure with its rule, the pressure diagram, the chosen
// vessels with the catalogue's data, the pre-charge to set and the fill-pressure band, the date
// and the configurator's version.
#pragma once

#include <ctime>
#include <string>

#include "Query.h"
#include "Sizing.h"

namespace vornweb {

// The configurator's version, on every report.
extern const char kConfiguratorVersion[];

struct ReportModel {
  const PageRequest* request = nullptr;
  const sizing::Sizing* sizing = nullptr;
  const sizing::Candidate* chosen = nullptr;  // a fitting candidate of `sizing`
  std::time_t made = 0;
};

// The PDF document; false with a sentence when cairo could not make it.
bool RenderReport(const ReportModel& model, std::string& pdf, std::string& error);

// The report's address on this server for a choice, relative to the server's root: the page's
// inputs and the chosen size, form-encoded, so the report is sized again from the same figures.
std::string ReportPath(const PageRequest& request, const std::string& chosenValue);

}  // namespace vornweb
