// The configurator's result file as the session reads it, before anything is shown or fetched.
#pragma once

#include <string>

#include "Lib/ticpp.h"

// Loads the result at `path` into `result` and gives the texts of the root's first `error` and
// `warning` children (empty when a child or its text is absent). Throws ticpp::Exception when the
// file is missing, is not well-formed XML or has no root element.
void ReadResultFile(const std::string& path, ticpp::Document& result, std::string& errorText,
                    std::string& warningText);
