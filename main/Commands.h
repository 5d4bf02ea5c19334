// The plug-in's commands and their registration.
#pragma once

void RegisterCommands();
void InsertExpansionVessel();
// The expansion-vessel command with the steps given: they run on a new session inside the
// command's transaction, which is committed when they end without a negative result and aborted
// otherwise, also when an exception escapes them (reported, never passed on).
class ZvConn;
void RunExpansionVesselCommand(int (*steps)(ZvConn& session));
void InsertDeaerationSystem();

// Narrow names of the command group and the service; made wide for each ObjectARX call.
extern const char kCommandGroup[];
extern const char kServiceName[];
