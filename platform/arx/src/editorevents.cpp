// The editor's events: the reactors that applications attach, and the notifications of saving.
#include <algorithm>
#include <vector>

#include "arxruntime.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxEventReactor, AcRxObject)
AcRxEventReactor::AcRxEventReactor() = default;
AcRxEventReactor::~AcRxEventReactor() = default;

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxEvent, AcRxObject)
AcRxEvent::AcRxEvent() = default;
AcRxEvent::~AcRxEvent() = default;

ACRX_NO_CONS_DEFINE_MEMBERS(AcEditorReactor, AcRxEventReactor)
AcEditorReactor::AcEditorReactor() = default;
AcEditorReactor::~AcEditorReactor() = default;
void AcEditorReactor::beginSave(AcDbDatabase*, const ACHAR*) {}
void AcEditorReactor::saveComplete(AcDbDatabase*, const ACHAR*) {}
void AcEditorReactor::abortSave(AcDbDatabase*) {}
void AcEditorReactor::commandEnded(const ACHAR*) {}

struct AcEditor::Impl {
  std::vector<AcEditorReactor*> reactors;  // in the order they were added
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcEditor, AcRxEvent)

AcEditor::AcEditor() : m_impl(new Impl) {}
AcEditor::~AcEditor() { delete m_impl; }

void AcEditor::addReactor(AcRxEventReactor* newObj) {
  AcEditorReactor* reactor = AcEditorReactor::cast(newObj);
  if (reactor == nullptr) return;
  std::vector<AcEditorReactor*>& list = m_impl->reactors;
  if (std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
}

void AcEditor::removeReactor(AcRxEventReactor* delObj) {
  std::vector<AcEditorReactor*>& list = m_impl->reactors;
  list.erase(std::remove(list.begin(), list.end(), delObj), list.end());
}

AcEditor* ArxRuntime::newEditor() { return new AcEditor; }

void ArxRuntime::notifyEditor(EditorEvent event, AcDbDatabase* db, const ACHAR* name) {
  AcEditor* editor = arxi::Editor();
  if (editor == nullptr) return;
  // A copy: a reactor may remove itself (or another) while it is notified; one removed meanwhile
  // is not notified any more.
  const std::vector<AcEditorReactor*> reactors = editor->m_impl->reactors;
  for (AcEditorReactor* reactor : reactors) {
    const std::vector<AcEditorReactor*>& now = editor->m_impl->reactors;
    if (std::find(now.begin(), now.end(), reactor) == now.end()) continue;
    switch (event) {
      case EditorEvent::kBeginSave:
        reactor->beginSave(db, name);
        break;
      case EditorEvent::kSaveComplete:
        reactor->saveComplete(db, name);
        break;
      case EditorEvent::kAbortSave:
        reactor->abortSave(db);
        break;
      case EditorEvent::kCommandEnded:
        reactor->commandEnded(name);
        break;
    }
  }
}
