// A fresh personality prefix and scratch folder for each test: WIN32_PREFIX points into it, TMP
// and TEMP are unset, the current directory is the scratch folder; afterwards the environment and
// the current directory are restored and everything is removed. Built for Windows (the
// conformance tests under Wine), it is a scratch folder under the temporary folder alone, and its
// paths are Windows paths.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

class ScratchPrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() / ("w32t-" + std::to_string(seed()));
    ASSERT_TRUE(std::filesystem::create_directories(root_ / "work"));
    std::filesystem::create_directory(root_ / "prefix");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "work");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  void KeepVariable(const char*) {}

  std::string Work() const { return (root_ / "work").string(); }
  std::string Prefix() const { return (root_ / "prefix").string(); }
  std::string Win(const std::string& relative = "") const {
    return relative.empty() ? Work() : (root_ / "work" / relative).make_preferred().string();
  }
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path old_;
};
#else

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PrefixFolder.h"
#include "win32personality.h"

class ScratchPrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"WIN32_PREFIX", "TMP", "TEMP"}) KeepVariable(name);
    folder_ = std::make_unique<PrefixFolder>("w32t");
    ASSERT_FALSE(folder_->path.empty());
    root_ = folder_->path;
    std::filesystem::create_directory(root_ + "/prefix");
    std::filesystem::create_directory(root_ + "/work");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(Work().c_str()), 0);
  }

  void TearDown() override {
    if (!oldCwd_.empty()) (void)!chdir(oldCwd_.c_str());
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      const auto& [name, value, set] = *it;
      if (set) setenv(name.c_str(), value.c_str(), 1);
      else unsetenv(name.c_str());
    }
    folder_.reset();
  }

  // Unsets an environment variable for the test; TearDown gives it its value back.
  void KeepVariable(const char* name) {
    const char* value = getenv(name);
    saved_.emplace_back(name, value ? value : "", value != nullptr);
    unsetenv(name);
  }

  // The scratch folder (also the current directory) as a Unix path.
  std::string Work() const { return root_ + "/work"; }
  std::string Prefix() const { return root_ + "/prefix"; }
  // A Unix path inside the scratch folder, in its Windows form.
  std::string Win(const std::string& relative = "") const {
    return win32p::ToWindowsPath(relative.empty() ? Work() : Work() + "/" + relative);
  }

  static void WriteText(const std::string& unixPath, const std::string& text) {
    std::ofstream(unixPath, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& unixPath) {
    std::ifstream in(unixPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::unique_ptr<PrefixFolder> folder_;
  std::string root_;
  std::string oldCwd_;
  std::vector<std::tuple<std::string, std::string, bool>> saved_;
};
#endif
