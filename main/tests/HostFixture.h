// A test with the CAD runtime (its command-line output collected), OLE on the thread and the fake
// host server, published unless the test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include <arxpersonality.h>

#include "FakeZentivoServer.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(arxp::Start());
    arxp::SetOutputSink([this](const std::string& text, unsigned) { printed += text; });
    // No answers: a message box takes its Escape answer.
    arxp::SetTerminal(arxp::ReaderOfLines({}), false);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    server.reset(new FakeZentivoServer);
  }
  void TearDown() override {
    server.reset();
    OleUninitialize();
    arxp::Stop();
  }

  std::unique_ptr<FakeZentivoServer> server;
  std::string printed;
};

// XML as printed, without the line breaks and indentation between elements.
inline std::string CompactXml(const std::string& printed) {
  std::string out;
  bool lineStart = true;
  for (char c : printed) {
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    if (lineStart && c == ' ') continue;
    lineStart = false;
    out += c;
  }
  return out;
}
