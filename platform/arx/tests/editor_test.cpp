// The editor's events around saving: the reactors learn the intended name before the drawing is
// written and the actual one after (the drawing then bears it), or that the save failed.
#include "arxtest.h"
#include "dbtest.h"

namespace {

class Recorder : public AcEditorReactor {
 public:
  void beginSave(AcDbDatabase* db, const ACHAR* name) override { Note("begin", db, name); }
  void saveComplete(AcDbDatabase* db, const ACHAR* name) override {
    Note("complete", db, name);
    // What the drawing is called once the save is complete.
    const ACHAR* file = nullptr;
    db->getFilename(file);
    events += " as " + Utf8(file) + " in " + Utf8(curDoc()->docTitle());
  }
  void abortSave(AcDbDatabase* db) override { Note("abort", db, nullptr); }

  std::string events;
  bool removeItselfOnBegin = false;

 private:
  void Note(const char* what, AcDbDatabase* db, const ACHAR* name) {
    events += std::string(events.empty() ? "" : "; ") + what + (db == acdbCurDwg() ? "" : " (another drawing)");
    if (name != nullptr) events += " " + Utf8(name);
    if (removeItselfOnBegin) acedEditor->removeReactor(this);
  }
};

TEST_F(RuntimeTest, SavingTellsTheEditorsReactorsTheNames) {
  TempFolder tmp;
  const std::string path = tmp.Write("Plan.dxf", SampleDrawing());
  ASSERT_TRUE(arxp::OpenDrawing(path));
  const std::string copy = win32p::ToWindowsPath(tmp.path) + "\\copy.dxf";
  const struct {
    std::string target;
    bool saved;
    std::string events;
    std::string title;  // of the document afterwards
  } cases[] = {
      {tmp.path + "/no/such/copy.dxf", false,
       "begin " + win32p::ToWindowsPath(tmp.path) + "\\no\\such\\copy.dxf; abort", "Plan.dxf"},
      {copy, true, "begin " + copy + "; complete " + copy + " as " + copy + " in copy.dxf", "copy.dxf"},
  };
  Recorder recorder, twice, leaving;
  leaving.removeItselfOnBegin = true;
  for (Recorder* r : {&recorder, &twice, &twice, &leaving}) acedEditor->addReactor(r);
  for (const auto& c : cases) {
    recorder.events.clear();
    twice.events.clear();
    std::string error;
    EXPECT_EQ(c.saved, arxp::SaveDrawing(c.target, &error)) << error;
    EXPECT_EQ(c.events, recorder.events);
    EXPECT_EQ(c.events, twice.events) << "a reactor added twice is told once";
    EXPECT_EQ(c.title, Utf8(curDoc()->docTitle()));
  }
  EXPECT_EQ("begin " + win32p::ToWindowsPath(tmp.path) + "\\no\\such\\copy.dxf", leaving.events)
      << "removed while notified, it hears no more";
  acedEditor->removeReactor(&recorder);
  recorder.events.clear();
  ASSERT_TRUE(arxp::SaveDrawing(copy));
  EXPECT_EQ("", recorder.events);
  EXPECT_NE(std::string::npos, TempFolder::Read(tmp.path + "/copy.dxf").find("ZENTIVO"));
  acedEditor->removeReactor(&twice);
}

}  // namespace
