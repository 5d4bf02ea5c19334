// Writing the project back to its file: the products registered since it was read go into its
// <Products>, drawings saved under another name into <Drawings>; everything else of the file
// (what the model reads and what it leaves out) stays.
#pragma once

#include <string>

#include "ProjectModel.h"

namespace zent {

// The file's text (UTF-8) with the changed products and drawings written in.
bool ProjectText(const ProjectModel& project, std::string& text, std::string& error);

// Writes the file that the project was read from when something has changed (in its own
// encoding, replacing the file as a whole); the project is then unchanged. False with a
// sentence fragment.
bool SaveProject(ProjectModel& project, std::string& error);

}  // namespace zent
