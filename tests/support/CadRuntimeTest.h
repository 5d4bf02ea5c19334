// A test fixture that runs the CAD runtime in the test process and keeps what it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <arxpersonality.h>

class CadRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned) { printed += text; });
  }
  void TearDown() override { arxp::Stop(); }

  // The answers that message boxes and prompts read, in order.
  void Answer(std::vector<std::string> lines) { arxp::SetTerminal(arxp::ReaderOfLines(lines), true); }

  std::string printed;
};
