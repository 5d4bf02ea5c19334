// The state behind the automation objects.
#include "ZentivoHost.h"

#include "CalculationDatabase.h"
#include "CalculationNetwork.h"
#include "FileText.h"
#include "PartSelection.h"
#include "PathResolver.h"
#include "ProductRegistration.h"
#include "ProjectWriter.h"
#include "Status.h"
#include "Text.h"
#include "WindowsPath.h"

namespace zent {

ZentivoHost::ZentivoHost(const HostSettings& settings, std::unique_ptr<DrawingProvider> provider, Reporter report)
    : m_settings(settings), m_provider(std::move(provider)), m_report(std::move(report)) {}

void ZentivoHost::Reload() {
  m_loadedDrawing = m_provider ? m_provider->CurrentDrawing() : nullptr;
  m_loaded = true;
  if (m_provider == nullptr) {
    m_workspace.Open(DrawingSnapshot(), nullptr, m_report);
    return;
  }
  m_provider->ForgetChanges();
  std::string fileName, projectName, error;
  m_provider->ReadCurrentNames(fileName, projectName);
  bool read = true;
  // The entities go into the model as they are read, so that a large drawing is not held twice.
  m_workspace.Open(fileName, projectName, [&](const EntitySink& sink) {
    return read = m_provider->ReadCurrentEntities(sink, error);
  }, m_provider.get(), m_report);
  if (!read && m_report)
    m_report("The drawing " + (fileName.empty() ? std::string("that is open") : fileName) + " cannot be read: " +
             error + ". The model is empty.");
}

ProjectWorkspace& ZentivoHost::Workspace() {
  if (!m_loaded || (m_provider && m_provider->CurrentDrawing() != m_loadedDrawing)) Reload();
  return m_workspace;
}

long ZentivoHost::Fail(long status, const std::string& text) {
  m_lastError = text;
  return status;
}

long ZentivoHost::GetPartAtt(const std::string& part, const std::string& path, std::string& value) {
  PathFailure failure;
  if (ResolveAttribute(Workspace(), part, path, value, failure)) return kOk;
  return Fail(failure.status, failure.text);
}

long ZentivoHost::SetBinVariableSize(long number, long size) {
  std::string error;
  const long status = m_bins.SetSize(number, size, error);
  return status == kOk ? kOk : Fail(status, error);
}

long ZentivoHost::SetBinVariableData(long number, long offset, const std::string& hex) {
  std::string error;
  const long status = m_bins.SetData(number, offset, hex, error);
  return status == kOk ? kOk : Fail(status, error);
}

long ZentivoHost::FreeBinVariable(long number) {
  std::string error;
  const long status = m_bins.Free(number, error);
  return status == kOk ? kOk : Fail(status, error);
}

long ZentivoHost::NotAvailable(const std::string& what) {
  return Fail(kNotAvailable, "The " + what + " request is not available in this version of Zentivo.");
}

long ZentivoHost::ManageProductData(const std::string& text) {
  Request request;
  std::string error;
  if (!ParseRequest(text, request, error)) return Fail(kBadRequest, error);
  if (request.kind != RequestKind::kManageProductData)
    return Fail(kBadRequest, "manageProductData takes a ManageProductData request.");
  const ProductDataRequest& product = request.product;
  if (!EqualNoCase(product.function, "Add"))
    return Fail(kNotAvailable, "The ManageProductData function " + product.function + " is not available.");
  if (product.qpdFile.empty() && product.qpdBinvar < 0)
    return Fail(kBadRequest, "The ManageProductData request gives no product data (<QPD>).");
  if (product.qpdBinvar >= 0 && m_bins.Find(product.qpdBinvar) == nullptr)
    return Fail(kBadRequest, "The product data bin variable " + std::to_string(product.qpdBinvar) +
                                 " has not been filled.");
  if (product.hasSymbol && m_bins.Find(product.symbolBinvar) == nullptr)
    return Fail(kBadRequest, "The symbol bin variable " + std::to_string(product.symbolBinvar) +
                                 " has not been filled.");
  std::string sentence;
  const long status = AddProduct(Workspace(), m_bins, product, sentence);
  return status == kOk ? kOk : Fail(status, sentence);
}

void ZentivoHost::RefreshDrawing() {
  ProjectWorkspace& workspace = Workspace();
  if (m_provider == nullptr) return;
  // Only what changed is read again when the provider can tell what that is.
  DrawingChanges changes;
  if (m_provider->ReadChanges(changes) && workspace.UpdateDrawing(changes)) return;
  DrawingSnapshot snapshot;
  std::string error;
  m_provider->ForgetChanges();
  if (!m_provider->ReadCurrentDrawing(snapshot, error)) {
    if (m_report) m_report("The drawing that is open cannot be read again: " + error + ". The model keeps its parts.");
    return;
  }
  workspace.RebuildDrawing(snapshot);
}

bool ZentivoHost::SaveProject(std::string& sentence) {
  sentence.clear();
  if (!m_loaded) return true;
  ProjectModel* project = m_workspace.project();
  if (project == nullptr || !project->HasChanges()) return true;
  std::string error;
  if (!zent::SaveProject(*project, error)) {
    sentence = "The project file " + project->path() + " cannot be written: " + error +
               ". What changed since it was read (products registered, drawings saved under another name) is not kept "
               "in it.";
    return false;
  }
  sentence = "The project file " + project->path() + " is saved.";
  return true;
}

bool ZentivoHost::ProjectNameForSave(const std::string& path, std::string& projectName) {
  const ProjectWorkspace& workspace = Workspace();
  if (workspace.projectPath().empty() || SamePath(FolderOf(path), FolderOf(workspace.drawing().fileName())))
    return false;
  projectName = RelativeTo(FolderOf(path), workspace.projectPath());
  return true;
}

bool ZentivoHost::DrawingSaved(std::string& sentence) {
  sentence.clear();
  ProjectWorkspace& workspace = Workspace();
  DrawingSnapshot snapshot;
  std::string error;
  if (m_provider != nullptr && m_provider->ReadCurrentDrawing(snapshot, error) && !snapshot.fileName.empty() &&
      !SamePath(snapshot.fileName, workspace.drawing().fileName())) {
    const std::string old = workspace.drawing().fileName();
    std::string replaced;
    // The model is built anew from this reading.
    m_provider->ForgetChanges();
    if (workspace.SavedAs(snapshot, replaced)) {
      sentence = "The project lists the drawing as " + snapshot.fileName + " in place of " + old + ".";
      if (!replaced.empty())
        sentence += " The project's drawing " + replaced + " was written over and leaves the project.";
    }
  }
  std::string written;
  const bool saved = SaveProject(written);
  if (!written.empty()) sentence += (sentence.empty() ? "" : " ") + written;
  return saved;
}

long ZentivoHost::SelectPart(const std::string& text, std::string& reply) {
  reply.clear();
  Request request;
  std::string error;
  if (!ParseRequest(text, request, error)) return Fail(kBadRequest, error);
  if (request.kind != RequestKind::kSelectPart) return Fail(kBadRequest, "selectPart takes a SelectPart request.");
  long status = kOk;
  if (!SelectParts(Workspace(), request.selection, reply, status, error)) return Fail(status, error);
  return kOk;
}

long ZentivoHost::ManageCalculationDatabase(const std::string& text, std::string& reply) {
  reply.clear();
  Request request;
  std::string error;
  if (!ParseRequest(text, request, error)) return Fail(kBadRequest, error);
  if (request.kind != RequestKind::kManageCalculationDatabase)
    return Fail(kBadRequest, "manageCalculationDatabase takes a ManageCalculationDatabase request.");
  const CalculationRequest& calculation = request.calculation;
  if (!EqualNoCase(calculation.function, "Create"))
    return Fail(kNotAvailable, "The ManageCalculationDatabase function " + calculation.function +
                                   " is not available; Create is.");
  if (calculation.filePath.empty())
    return Fail(kBadRequest, "The ManageCalculationDatabase request names no file (<FilePathName>).");
  if (calculation.systems.empty())
    return Fail(kBadRequest, "The ManageCalculationDatabase request names no system (<Systems><System><ID>).");
  std::vector<CalculationRecord> records;
  long status = kOk;
  if (!GatherCalculationRecords(Workspace(), calculation, records, status, error)) return Fail(status, error);
  if (!WriteCalculationDatabase(m_calcDictionary, calculation.filePath, records, error))
    return Fail(kFileFailure, error);
  reply = std::to_string(records.size());
  return kOk;
}

}  // namespace zent
