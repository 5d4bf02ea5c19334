// File mappings: views see and change the file, sections outlive their file handle, and every
// misuse gives the Windows error instead of a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "memoryapi.h"
#include "scratch_prefix.h"
#include "winerror.h"

namespace {

// Maps scratch files and plain memory into views, then checks what reaches the file and which
// error each misuse gives. The usual path is to write a file, open it, create a section on the
// handle and map a view of the section. Changes are checked by reading the file back after the
// view is unmapped, or through a second view where there is no file. The two error tests run
// tables of bad arguments against handles opened once and closed at the end.
class MemoryMapTest : public ScratchPrefix {
 protected:
  // The tests write files under Work() but pass bare names here, so the scratch folder must be the
  // current folder. OPEN_EXISTING means a missing file fails rather than being created.
  HANDLE OpenFile(const std::string& name, DWORD access) {
    return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

TEST_F(MemoryMapTest, ViewsReadAndWriteTheFileAndOutliveTheHandles) {
  WriteText(Work() + "/data.bin", "hello, section");
  HANDLE file = OpenFile("data.bin", GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A maximum size of 0 takes the size of the file, here 14 bytes. An empty file therefore cannot
  // be mapped this way, as SectionErrors checks.
  HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(section, nullptr);
  ASSERT_TRUE(CloseHandle(file));  // the section keeps the file

  auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CloseHandle(section));  // and the view keeps the section
  // The length is given because the file holds no terminating zero.
  EXPECT_EQ(std::string(view, 14), "hello, section");
  std::memcpy(view, "HELLO", 5);
  // The range starts inside the view, at bytes 3 to 6, so flushing must cope with an address that
  // is not on a page boundary.
  EXPECT_TRUE(FlushViewOfFile(view + 3, 4));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(ReadText(Work() + "/data.bin"), "HELLO, section");
}

TEST_F(MemoryMapTest, CopyOnWriteViewLeavesTheFileAlone) {
  WriteText(Work() + "/data.bin", "original");
  HANDLE file = OpenFile("data.bin", GENERIC_READ);
  // PAGE_WRITECOPY needs only read access to the file, since writes go to private pages.
  HANDLE section = CreateFileMappingA(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
  ASSERT_NE(section, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_COPY, 0, 0, 8));
  ASSERT_NE(view, nullptr);
  view[0] = 'O';
  EXPECT_EQ(view[0], 'O');
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(ReadText(Work() + "/data.bin"), "original");
  CloseHandle(section);
  CloseHandle(file);
}

TEST_F(MemoryMapTest, ReadWriteSectionGrowsItsFile) {
  WriteText(Work() + "/data.bin", "ab");
  HANDLE file = OpenFile("data.bin", GENERIC_READ | GENERIC_WRITE);
  // The file grows from 2 to 100000 bytes when the section is created, before any view exists.
  // This needs a writable handle; a read-only section past the end of its file is refused instead.
  HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 100000, nullptr);
  ASSERT_NE(section, nullptr);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 100000);
  // The second granule of the section starts at 64 KiB.
  auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 65536, 0));
  ASSERT_NE(view, nullptr);
  // This is index 34463, the last byte of the grown file, which must read as zero.
  EXPECT_EQ(view[100000 - 65536 - 1], 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
  CloseHandle(section);
  CloseHandle(file);
}

TEST_F(MemoryMapTest, MemorySectionIsSharedByItsViews) {
  // INVALID_HANDLE_VALUE asks for a section backed by memory, not by a file. There is no file to
  // take a size from, so the size must be given.
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(section, nullptr);
  auto* a = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* b = static_cast<char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 4096));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The text and its terminator take bytes 4000 to 4006, within the 4096 of the section. It is
  // written through one view and read through the other, so both must show the same memory.
  std::strcpy(a + 4000, "shared");
  EXPECT_STREQ(b + 4000, "shared");
  EXPECT_TRUE(UnmapViewOfFile(a));
  EXPECT_TRUE(UnmapViewOfFile(b));
  CloseHandle(section);
}

TEST_F(MemoryMapTest, SectionErrors) {
  WriteText(Work() + "/empty.bin", "");
  WriteText(Work() + "/data.bin", "0123456789");
  HANDLE empty = OpenFile("empty.bin", GENERIC_READ);
  HANDLE readOnly = OpenFile("data.bin", GENERIC_READ);
  // Access 0 opens the file without the right to read its data, which a section needs.
  HANDLE noAccess = OpenFile("data.bin", 0);
  ASSERT_NE(empty, INVALID_HANDLE_VALUE);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  ASSERT_NE(noAccess, INVALID_HANDLE_VALUE);
  HANDLE memory = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr);
  ASSERT_NE(memory, nullptr);
  // Each row should fail for one reason only. For example, size 11 is one byte more than data.bin
  // holds, and a read-only section cannot grow the file to fit.
  struct Case {
    const char* what;
    HANDLE file;
    DWORD protect;
    DWORD size;
    const char* name;
    DWORD error;
  } cases[] = {
      {"empty file", empty, PAGE_READONLY, 0, nullptr, ERROR_FILE_INVALID},
      {"read-only section past the end", readOnly, PAGE_READONLY, 11, nullptr, ERROR_NOT_ENOUGH_MEMORY},
      {"writing section of a read-only handle", readOnly, PAGE_READWRITE, 0, nullptr, ERROR_ACCESS_DENIED},
      {"handle without read access", noAccess, PAGE_READONLY, 0, nullptr, ERROR_ACCESS_DENIED},
      {"unknown protection", readOnly, 0x40, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"memory section of size 0", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"null handle", nullptr, PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
      {"made-up handle", reinterpret_cast<HANDLE>(0x7777770), PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
      {"section handle", memory, PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
      {"named section", readOnly, PAGE_READONLY, 0, "Local\\shared", ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that an error left by the row before cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  CloseHandle(memory);
  CloseHandle(noAccess);
  CloseHandle(readOnly);
  CloseHandle(empty);
}

TEST_F(MemoryMapTest, ViewErrors) {
  // 70000 bytes reach past the first 64 KiB granule, so offset 65536 is valid and leaves 4464
  // bytes. That makes a length of 8000 too long, while 4096 fails for its alignment and 131072,
  // though aligned, lies past the end.
  WriteText(Work() + "/data.bin", std::string(70000, 'x'));
  HANDLE file = OpenFile("data.bin", GENERIC_READ);
  HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(section, nullptr);
  struct Case {
    const char* what;
    HANDLE section;
    DWORD access;
    DWORD offset;
    SIZE_T length;
    DWORD error;
  } cases[] = {
      {"write view of a read-only section", section, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
      {"copy view of a read-only section", section, FILE_MAP_COPY, 0, 0, ERROR_ACCESS_DENIED},
      {"no access", section, 0, 0, 0, ERROR_INVALID_PARAMETER},
      {"offset off the granularity", section, FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
      {"offset past the end", section, FILE_MAP_READ, 131072, 0, ERROR_ACCESS_DENIED},
      {"length past the end", section, FILE_MAP_READ, 65536, 8000, ERROR_ACCESS_DENIED},
      {"file handle", file, FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
      {"null handle", nullptr, FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(c.section, c.access, 0, c.offset, c.length), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }

  // After all the refused calls the section must still give a whole view, here up to its last
  // byte.
  auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[69999], 'x');
  EXPECT_FALSE(UnmapViewOfFile(view + 1));  // only a view's base unmaps it
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address was a view's base a moment ago but is forgotten once unmapped, so a second call
  // fails. Flushing it is refused too, even with length 0.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  EXPECT_FALSE(FlushViewOfFile(view, 0));
  EXPECT_FALSE(UnmapViewOfFile(nullptr));
  CloseHandle(section);
  CloseHandle(file);
}

}  // namespace
