// The command functions.
#include <windows.h>

#include <aced.h>

#include "CommandTransaction.h"
#include "Commands.h"
#include "ReportException.h"
#include "VornTitle.h"
#include "ZV_Conn.h"
#include "ZV_Conn_PipeSelection.h"
#include "configurator/ConfiguratorDialog.h"

namespace {
// Runs the workflow steps on the session; the first negative result ends the run.
int RunWorkflow(ZvConn& session) {
  int result = session.Initialize("VORN_expves");
  if (result < 0) return result;
  // The root is looked up anew for each step; a document without one throws.
  result = session.ExportHeatingSystems(session.XmlDocument().FirstChildElement());
  if (result < 0) return result;
  result = session.ExportTransferMedias(session.XmlDocument().FirstChildElement());
  if (result < 0) return result;
  result = session.ExportFloors(session.XmlDocument().FirstChildElement());
  if (result < 0) return result;
  // A host that could not write the calculation database answers with its own status, which may
  // be positive: the network's height is then unknown, and no vessel is sized without it.
  result = SelectPipe(session);
  if (result != 0) return result < 0 ? result : -1;
  result = RunConfiguratorDialog(adsw_acadMainWnd(), &session);
  if (result < 0) return result;
  return session.InstallOtherPipeComponent();
}
}  // namespace

void InsertExpansionVessel() { RunExpansionVesselCommand(RunWorkflow); }

void RunExpansionVesselCommand(int (*steps)(ZvConn& session)) {
  try {
    CommandTransaction transaction(true);
    transaction.Start();
    transaction.SetAbortOnEnd(true);
    ZvConn session;
    if (steps(session) < 0) return;
    transaction.SetAbortOnEnd(false);
  } catch (...) {
    // The session and the guard are gone by now: the transaction has been aborted.
    ReportException("InsertExpansionVessel", "ZV_Conn_Tarsel", 535, "InsertExpansionVessel");
  }
}

void InsertDeaerationSystem() {
  MessageBoxA(adsw_acadMainWnd(), "Insert deaeration system is not implemented", VORN_TITLE,
              MB_ICONERROR);
}
