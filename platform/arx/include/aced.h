// The editor: command stack, command-line functions, the application's main window and the
// editor's events.
#pragma once

#include "accmd.h"
#include "adslib.h"
#include "rxdict.h"
#include "rxevent.h"

// The CAD application's main window.
ACCORE_PORT HWND adsw_acadMainWnd();

class AcDbDatabase;

// What the editor announces. Saving: beginSave with the name the drawing is about to be written
// to, then saveComplete with the name it was written to (the drawing bears that name from then
// on, as after Save As), or abortSave when it could not be written. Commands: commandEnded with
// the command's global name once a command typed or queued at the "Command: " prompt has
// returned.
class ACCORE_PORT AcEditorReactor : public AcRxEventReactor {
 public:
  ACRX_DECLARE_MEMBERS(AcEditorReactor);
  ~AcEditorReactor() override;

  virtual void beginSave(AcDbDatabase* pDwg, const ACHAR* pIntendedName);
  virtual void saveComplete(AcDbDatabase* pDwg, const ACHAR* pActualName);
  virtual void abortSave(AcDbDatabase* pDwg);
  virtual void commandEnded(const ACHAR* cmdStr);

 protected:
  AcEditorReactor();
};

// The editor as a source of events; it takes AcEditorReactor objects (others are not added).
class ACCORE_PORT AcEditor : public AcRxEvent {
 public:
  ACRX_DECLARE_MEMBERS(AcEditor);
  ~AcEditor() override;

  void addReactor(AcRxEventReactor* newObj) override;
  void removeReactor(AcRxEventReactor* delObj) override;

 private:
  friend struct ArxRuntime;
  AcEditor();
  AcEditor(const AcEditor&) = delete;
  AcEditor& operator=(const AcEditor&) = delete;
  struct Impl;
  Impl* m_impl;
};

#define ACRX_EDITOR_OBJ ACRX_T("AcEditor")
#define acedEditor AcEditor::cast(acrxSysRegistry()->at(ACRX_EDITOR_OBJ))
