// The plug-in's title: caption of every message box, first argument of every command-line report.
#pragma once

#define VORN_TITLE "Vornhale Zentivo plugin"
