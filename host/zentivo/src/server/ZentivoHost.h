// The running HVAC application as its automation objects see it: the settings, the model of the
// open drawing, the bin variables, the requests accepted, and the text of the last failure.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BinVariables.h"
#include "HostSettings.h"
#include "ProjectWorkspace.h"
#include "Requests.h"

namespace zent {

// Where the model's drawing comes from: the CAD application's open drawing, or a test's.
class DrawingProvider : public DrawingFileReader {
 public:
  // Changes whenever another drawing becomes the open one (compared, never dereferenced).
  virtual const void* CurrentDrawing() = 0;
  virtual bool ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string& error) = 0;
  // What ReadCurrentDrawing gives, without holding it whole: the names, then each entity with
  // data to the sink in the drawing's order. These read the whole snapshot; a provider of large
  // drawings hands the entities over as it walks them.
  virtual void ReadCurrentNames(std::string& fileName, std::string& projectName) {
    DrawingSnapshot snapshot;
    std::string ignored;
    ReadCurrentDrawing(snapshot, ignored);
    fileName = snapshot.fileName;
    projectName = snapshot.projectName;
  }
  virtual bool ReadCurrentEntities(const EntitySink& sink, std::string& error) {
    DrawingSnapshot snapshot;
    if (!ReadCurrentDrawing(snapshot, error)) return false;
    for (const EntitySnapshot& entity : snapshot.entities) sink(entity);
    return true;
  }
  // The open drawing is about to be read whole: what changed before is in that reading, and
  // ReadChanges tells what changes from now on.
  virtual void ForgetChanges() {}
  // The entities changed since ForgetChanges or the last ReadChanges, and from then on the
  // changes after this call. False when the provider cannot tell (it does not follow changes,
  // or the open drawing was replaced or read anew): the drawing must then be read whole.
  virtual bool ReadChanges(DrawingChanges& changes) { return false; }
};

class ZentivoHost {
 public:
  using Reporter = std::function<void(const std::string&)>;

  // report prints a sentence for people (the command line).
  ZentivoHost(const HostSettings& settings, std::unique_ptr<DrawingProvider> provider, Reporter report);

  const HostSettings& settings() const { return m_settings; }
  // The data dictionary that calculation databases are written with (a Windows path).
  void SetCalculationDictionary(const std::string& path) { m_calcDictionary = path; }
  const std::string& calculationDictionary() const { return m_calcDictionary; }

  // Reads the open drawing and its project anew.
  void Reload();
  // The model of the open drawing, read again when another drawing has become the open one.
  ProjectWorkspace& Workspace();

  // Each returns the status (0 success) and keeps the failure's text for LastError.
  long GetPartAtt(const std::string& part, const std::string& path, std::string& value);
  long SetBinVariableSize(long number, long size);
  long SetBinVariableData(long number, long offset, const std::string& hex);
  long FreeBinVariable(long number);
  long ManageProductData(const std::string& request);
  // reply: the selected parts' handles, ascending, separated by blanks.
  long SelectPart(const std::string& request, std::string& reply);
  // reply: the number of records written.
  long ManageCalculationDatabase(const std::string& request, std::string& reply);
  // A request kind that this server does not carry out.
  long NotAvailable(const std::string& what);
  long Fail(long status, const std::string& text);

  // The open drawing's parts read again after a command changed the drawing; the project with
  // the products registered since it was read stays.
  void RefreshDrawing();
  // Writes the project file when products were registered since it was read or written. False
  // with the sentence for people when it cannot be written; true (with a sentence when a file
  // was written) otherwise.
  bool SaveProject(std::string& sentence);

  // Saving the open drawing to `path` (a Windows path), before it is written: the project name
  // it must carry there, when that is another folder (false: the one it has names the project
  // from there too).
  bool ProjectNameForSave(const std::string& path, std::string& projectName);
  // The open drawing has been saved. Saved under another name (Save As), the model follows it
  // and its entry in the project moves to the new file; then the project file is written when
  // anything changed. False with the sentence for people when the project cannot be written;
  // true (with the sentences of what was moved and written, if anything) otherwise.
  bool DrawingSaved(std::string& sentence);

  const std::string& LastError() const { return m_lastError; }
  const BinVariables& binVariables() const { return m_bins; }

 private:
  HostSettings m_settings;
  std::string m_calcDictionary;
  std::unique_ptr<DrawingProvider> m_provider;
  Reporter m_report;
  const void* m_loadedDrawing = nullptr;
  bool m_loaded = false;
  ProjectWorkspace m_workspace;
  BinVariables m_bins;
  std::string m_lastError;
};

}  // namespace zent
