// A running CAD runtime for a test, with what it printed kept per destination.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "arxHeaders.h"
#include "arxpersonality.h"
#include "win32personality.h"

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned destinations) {
      if (destinations & arxp::kTerminal) terminal += text;
      if (destinations & arxp::kTranscript) transcript += text;
    });
  }
  void TearDown() override { arxp::Stop(); }

  // The answers that the script gives.
  void Script(std::vector<std::string> lines) { arxp::SetScript(arxp::ReaderOfLines(lines)); }

  static AcEdCommandStack* Stack() {
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  }

  static std::string Utf8(const ACHAR* text) { return text ? win32p::WideToUtf8(text) : "(null)"; }

  std::string terminal;
  std::string transcript;
};

// The folder of the fixture modules in the build tree.
inline std::string FixtureFolder() {
  const char* build = getenv("VORN_BUILD_DIR");
  return std::string(build ? build : ".") + "/tests/arx-fixtures";
}
