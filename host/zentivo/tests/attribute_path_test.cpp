// The attribute path parser: which texts are paths, and what they mean.
#include <gtest/gtest.h>

#include <string>

#include "AttributePath.h"

namespace zent {
namespace {

// Exercises ParseAttributePath from both sides: one table of texts it must accept, with the count
// flag, lower-case shape and selector letters expected, and one of texts it must refuse, with a
// fragment of the error. Both loops parse each row into a fresh path and error string, so no row
// leans on the one before. Selector values and the two size limits are checked apart, and there
// one path and one error string serve several calls.
struct Valid {
  const char* text;
  bool count;
  const char* shape;
  // The selectors, one letter per element: '-' none, 'i' index, 'n' name.
  const char* selectors;
};

TEST(AttributePath, AcceptsThePathsClientsSend) {
  const Valid cases[] = {
      {"/Part/Type/ID", false, "/part/type/id", "---"},
      {"/part/SYSTEM/type/Id", false, "/part/system/type/id", "----"},
      {"Count(/Part/Connection)", true, "/part/connection", "--"},
      {"count( /Part/Connection )", true, "/part/connection", "--"},
      {"  /dwg/epjfilename\t", false, "/dwg/epjfilename", "--"},
      {"/Part/Connection[1]/ConnectedTo", false, "/part/connection/connectedto", "-i-"},
      {"/Project/Heating/System[0]/Temp/Supply", false, "/project/heating/system/temp/supply", "--i--"},
      {"/Project/QPDClass[hOtherComponentType]/Part[12]/Usercode", false, "/project/qpdclass/part/usercode", "-ni-"},
      {"Count(/Project/QPDClass[ Other class (2) ]/Part)", true, "/project/qpdclass/part", "-n-"},
      {"/Part/Connection[99999999999999999999999999]/ConnectedTo", false, "/part/connection/connectedto", "-i-"},
      {"/a_1/_b", false, "/a_1/_b", "--"},
  };
  // Shape() drops the selectors and the case, so the letters are compared separately:
  // "/Part/Connection[1]/ConnectedTo" has to give "/part/connection/connectedto" and "-i-".
  for (const Valid& c : cases) {
    AttributePath path;
    std::string error;
    // ASSERT ends the whole test at the first refused row, because the fields compared below mean
    // nothing after a failed parse.
    ASSERT_TRUE(ParseAttributePath(c.text, path, error)) << c.text << ": " << error;
    EXPECT_EQ(c.count, path.count) << c.text;
    EXPECT_EQ(c.shape, path.Shape()) << c.text;
    std::string selectors;
    for (const PathSegment& s : path.segments)
      selectors += s.selector.kind == Selector::kNone ? '-' : s.selector.kind == Selector::kIndex ? 'i' : 'n';
    EXPECT_EQ(c.selectors, selectors) << c.text;
  }
}

TEST(AttributePath, KeepsSelectorValues) {
  AttributePath path;
  std::string error;
  ASSERT_TRUE(ParseAttributePath("Count(/Project/QPDClass[ Other class (2) ]/Part)", path, error));
  EXPECT_EQ("Other class (2)", path.segments[1].selector.name);
  // The same path is parsed into again, so segments[1] must belong to the new text. If segments
  // were appended to the old ones, it would still be the QPDClass element with its name.
  ASSERT_TRUE(ParseAttributePath("/Part/Connection[007]/ConnectedTo", path, error));
  // Digits in brackets are an index even with leading zeros, so [007] is the number 7 and not a
  // name.
  EXPECT_EQ(7u, path.segments[1].selector.index);
  ASSERT_TRUE(ParseAttributePath("/Part/Connection[99999999999999999999999999]/ConnectedTo", path, error));
  EXPECT_EQ(UINT64_MAX, path.segments[1].selector.index) << "too large stays out of range";
}

TEST(AttributePath, RefusesWhatIsNoPath) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"Part/Type/ID", "does not start with '/'"},
      {"/Part/Type/", "ends with '/'"},
      {"/", "ends with '/'"},
      {"/Part//ID", "empty element name"},
      {"/Part/1Type", "starts with '1'"},
      {"/Part/Connection[]/ConnectedTo", "empty selector"},
      {"/Part/Connection[ ]/ConnectedTo", "empty selector"},
      {"/Part/Connection[1/ConnectedTo", "not closed"},
      {"/Part/Connection[1]]/ConnectedTo", "unexpected ']'"},
      {"/Part/Connection[a[b]]", "not closed"},
      {"/Part/Connection[-1]/ConnectedTo", "signed index"},
      {"/Part/Connection[1]x", "unexpected 'x'"},
      {"/Part/Type ID", "unexpected ' '"},
      {"Count(/Part/Connection", "not closed with ')'"},
      {"Count()", "names no path"},
      {"Count(Count(/Part/Connection))", "does not start with '/'"},
      {"/Part/Connection)", "unexpected ')'"},
  };
  for (const auto& c : cases) {
    AttributePath path;
    std::string error;
    EXPECT_FALSE(ParseAttributePath(c.text, path, error)) << c.text;
    // Only a fragment of the message is compared, so its wording may change around that fragment.
    EXPECT_NE(std::string::npos, error.find(c.reason)) << c.text << ": " << error;
    // A refusal must leave no half-read path behind, even where the fault comes late: in
    // "/Part/Connection[1]x" two elements precede the stray character.
    EXPECT_TRUE(path.segments.empty()) << c.text;
  }
}

TEST(AttributePath, RefusesTooLongAndTooDeepPaths) {
  AttributePath path;
  std::string error;
  // The slash makes this text one character longer than kMaxPathLength.
  EXPECT_FALSE(ParseAttributePath("/" + std::string(kMaxPathLength, 'a'), path, error));
  EXPECT_NE(std::string::npos, error.find("longer than"));
  std::string deep;
  // The loop includes i == kMaxSegments, so deep gets kMaxSegments + 1 elements, one more than
  // allowed.
  for (size_t i = 0; i <= kMaxSegments; ++i) deep += "/a";
  EXPECT_FALSE(ParseAttributePath(deep, path, error));
  EXPECT_NE(std::string::npos, error.find("more than"));
}

}  // namespace
}  // namespace zent
