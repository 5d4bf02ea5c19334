// The plug-in's commands and their registration.
#pragma once

void RegisterCommands();
void InsertExpansionVessel();
void InsertDeaerationSystem();

// Narrow names of the command group and the service; made wide for each ObjectARX call.
extern const char kCommandGroup[];
extern const char kServiceName[];
