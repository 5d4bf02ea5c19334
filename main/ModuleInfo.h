// What differs between the builds of the main module for the two CAD releases.
#pragma once

// The main module's own file name ("Vornhale_R19_x64.arx" in the R19 build).
const char* MainModuleFileName();
