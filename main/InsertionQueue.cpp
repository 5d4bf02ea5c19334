#include "InsertionQueue.h"

#include <string>

#include <windows.h>

#include <acdocman.h>
#include <aced.h>

#include "Util/CadUtils.h"
#include "Util/DownloadFile.h"
#include "Util/TextConv.h"
#include "Util/TextUtils.h"
#include "VornTitle.h"

namespace {

const ACHAR kInsertionCommand[] = ACRX_T("ZENTOTPX");

// The text as keyboard input of the current drawing, without its echo.
bool Queue(const std::string& command) {
  short echo = 0;
  GetSysVarShort(ACRX_T("CMDECHO"), echo);
  SetSysVarShort(ACRX_T("CMDECHO"), 0);
  BSTR text = AnsiToBstr(command.c_str(), CP_ACP);
  const Acad::ErrorStatus queued =
      text == nullptr ? Acad::eOutOfMemory
                      : acDocManager->sendStringToExecute(acDocManager->curDocument(), text, true, false, false);
  SysFreeString(text);
  SetSysVarShort(ACRX_T("CMDECHO"), echo);
  return queued == Acad::eOk;
}

bool SameName(const ACHAR* a, const ACHAR* b) {
  for (; *a && *b; ++a, ++b) {
    const ACHAR x = *a >= 'a' && *a <= 'z' ? ACHAR(*a - 'a' + 'A') : *a;
    const ACHAR y = *b >= 'a' && *b <= 'z' ? ACHAR(*b - 'a' + 'A') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Watches the editor while insertions remain, and queues the next when one has ended.
class NextInsertion : public AcEditorReactor {
 public:
  void Begin(const std::string& command, int count, const std::string& reportUrl, const std::string& reportPath) {
    m_command = command;
    m_total = count;
    m_queued = 1;
    m_reportUrl = reportUrl;
    m_reportPath = reportPath;
    if ((m_total > 1 || !m_reportUrl.empty()) && !m_watching) {
      if (AcEditor* editor = acedEditor) {
        editor->addReactor(this);
        m_watching = true;
      }
    }
  }

  void End() {
    if (m_watching) {
      if (AcEditor* editor = acedEditor) editor->removeReactor(this);
      m_watching = false;
    }
    m_total = m_queued = 0;
    m_command.clear();
    m_reportUrl.clear();
    m_reportPath.clear();
  }

  void commandEnded(const ACHAR* cmdStr) override {
    if (cmdStr == nullptr || !SameName(cmdStr, kInsertionCommand) || m_total == 0) return;
    if (m_queued >= m_total) {
      // The last vessel's insertion has ended: the report beside the drawing.
      const std::string url = m_reportUrl, path = m_reportPath;
      End();
      if (DownloadFile(url.c_str(), path.c_str()) == 1)
        CmdPrintf("\n%s: The sizing report is saved as %s.\n", VORN_TITLE, path.c_str());
      else
        CmdPrintf("\n%s: Warning: the sizing report could not be saved as %s; the vessel is placed all the same.\n",
                  VORN_TITLE, path.c_str());
      return;
    }
    ++m_queued;
    CmdPrintf("\n%s: Vessel %d of %d.\n", VORN_TITLE, m_queued, m_total);
    const bool queued = Queue(m_command);
    if (!queued) CmdPrintf("\n%s: The insertion of vessel %d could not be queued.\n", VORN_TITLE, m_queued);
    if (!queued || (m_queued >= m_total && m_reportUrl.empty())) End();
  }

 private:
  std::string m_command;
  std::string m_reportUrl, m_reportPath;
  int m_total = 0;
  int m_queued = 0;
  bool m_watching = false;
};

NextInsertion g_next;

}  // namespace

namespace InsertionQueue {

bool Start(const char* command, int count, const std::string& reportUrl, const std::string& reportPath) {
  g_next.End();
  if (count > 1)
    CmdPrintf("\n%s: %d vessels: the insertion command places one after the other, each at a point of its own.\n",
              VORN_TITLE, count);
  if (!Queue(command)) return false;
  if (count > 1) CmdPrintf("\n%s: Vessel 1 of %d.\n", VORN_TITLE, count);
  if (count > 1 || !reportUrl.empty()) g_next.Begin(command, count, reportUrl, reportPath);
  return true;
}

void Stop() { g_next.End(); }

}  // namespace InsertionQueue
