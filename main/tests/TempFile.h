// A test's file in the personality's temporary folder, removed afterwards, and its bytes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <share.h>
#include <stdio.h>

#include <string>

class TempFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    char name[MAX_PATH];
    ASSERT_NE(0u, GetTempFileNameA(folder, "tx", 0, name));
    path = name;
  }
  void TearDown() override { DeleteFileA(path.c_str()); }

  std::string ReadBytes() const {
    std::string bytes;
    FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYNO);
    if (!file) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
  }
  void WriteBytes(const std::string& bytes) const {
    FILE* file = _fsopen(path.c_str(), "wb", _SH_DENYWR);
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }

  std::string path;
};
