// The path by which a test opens, with the standard library, a file that the code under test names
// by a Windows path: on Windows the path itself, on our personality the Unix path it stands for.
#pragma once

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <win32personality.h>
#endif

inline std::string NativePath(const std::string& windowsPath) {
#ifdef _WIN32
  return windowsPath;
#else
  std::string unix;
  DWORD error = 0;
  EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unix, &error)) << windowsPath;
  return unix;
#endif
}
