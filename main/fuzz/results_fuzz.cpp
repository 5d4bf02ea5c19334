// Fuzz target: the configurator's result file as the session reads it. Each input becomes the
// "output.xml" of one session against the stand-in host; the Internet is switched off, so the
// product downloads that a result asks for fail at once and nothing leaves the process. Message
// boxes take their Escape answers.
#include <windows.h>

#include <arxpersonality.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeZentivoServer.h"
#include "ZV_Conn.h"

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

bool SwitchInternetOff() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD offline = 1;
  const bool set = RegSetValueExA(key, "GlobalUserOffline", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&offline),
                                  sizeof offline) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// One session for the whole run.
class Harness {
 public:
  Harness() {
    if (!arxp::Start()) return;
    started = true;
    arxp::SetOutputSink([](const std::string&, unsigned) {});
    arxp::SetTerminal(arxp::ReaderOfLines({}), false);
    if (FAILED(OleInitialize(nullptr)) || !SwitchInternetOff()) return;
    oleInitialized = true;
    host.reset(new FakeZentivoServer);
    host->SetOpenProject();
    host->Publish();
    session.reset(new ZvConn);
    if (session->Initialize("VORN_expves") != 0 || session->WorkFolder()[0] == '\0') return;
    resultPath = std::string(session->WorkFolder()) + "\\output.xml";
  }
  ~Harness() {
    session.reset();
    host.reset();
    if (oleInitialized) OleUninitialize();
    if (started) arxp::Stop();
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  bool Ready() const { return !resultPath.empty(); }

  void Run(const std::uint8_t* data, std::size_t size) {
    HANDLE file = CreateFileA(resultPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    const bool wrote = size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != size) std::abort();
    session->GetResultsFromConfigurator(nullptr);
  }

 private:
  bool started = false;
  bool oleInitialized = false;
  std::unique_ptr<FakeZentivoServer> host;
  std::unique_ptr<ZvConn> session;
  std::string resultPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  if (!harness.Ready()) {
    std::fprintf(stderr, "results fuzzer: no session could be started\n");
    std::abort();
  }
  harness.Run(data, size);
  return 0;
}
