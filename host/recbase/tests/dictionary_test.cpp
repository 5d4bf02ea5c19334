// Dictionary files that cannot be used: the open fails and says where and why.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "recbase_fixture.h"

namespace {

// Writes small dictionaries to the scratch folder and checks how the library answers to them.
// Unusable texts must make both the open and the create return RB_ERR_DICTIONARY and leave a
// fitting sentence as the last error. A text with odd spacing and Windows line ends must still
// load. The last test carries attribute numbers through a full round: set in a record, appended,
// closed, reopened and read back by quick and plain walks.
TEST_F(RecbaseTest, DictionaryErrorsNameTheLineAndTheProblem) {
  struct Case {
    const char* text;
    const char* sentence;  // part of the error
  } cases[] = {
      {"", "the file is empty"},
      {"attribute 1 int8 1 a\n", "line 1: the first line must be"},
      {"RECBASE DICTIONARY 2\n", "line 1: the first line must be"},
      {"RECBASE DICTIONARY 1\nattribute 1 int8 1\n", "line 2: a line must read"},
      {"RECBASE DICTIONARY 1\nattrib 1 int8 1 a\n", "line 2: a line must read"},
      {"RECBASE DICTIONARY 1\nattribute 0 int8 1 a\n", "line 2: the attribute number \"0\""},
      {"RECBASE DICTIONARY 1\nattribute -5 int8 1 a\n", "the attribute number \"-5\""},
      {"RECBASE DICTIONARY 1\nattribute 99999999999 int8 1 a\n", "the attribute number"},
      {"RECBASE DICTIONARY 1\nattribute 1 real 8 a\n", "the type \"real\" is unknown"},
      {"RECBASE DICTIONARY 1\nattribute 1 double 4 a\n", "has elements of 8 bytes, not 4"},
      {"RECBASE DICTIONARY 1\nattribute 1 text 2 a\n", "has elements of 1 bytes, not 2"},
      {"RECBASE DICTIONARY 1\nattribute 1 bytes 0 a\n", "the element size \"0\""},
      {"RECBASE DICTIONARY 1\nattribute 1 bytes 70000 a\n", "the element size \"70000\""},
      {"RECBASE DICTIONARY 1\nattribute 1 struct(float,int16) 8 a\n", "has elements of 6 bytes, not 8"},
      {"RECBASE DICTIONARY 1\nattribute 1 struct(float,text) 5 a\n", "the struct field \"text\""},
      {"RECBASE DICTIONARY 1\nattribute 1 struct(float,) 4 a\n", "the type \"struct(float,)\" is unknown"},
      {"RECBASE DICTIONARY 1\nattribute 1 struct() 4 a\n", "is unknown"},
      {"RECBASE DICTIONARY 1\nattribute 1 int8 1 a\n\n# fine\nattribute 1 int16 2 b\n", "line 5: attribute 1 is described twice"},
      {"RECBASE DICTIONARY 1\nattribute 1 int8 1 a\nattribute 2 int16 2 a\n", "the name \"a\" is given twice"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteBytes("bad.ddq", c.text);
    // No database is written under this name before, so the open must report the dictionary rather
    // than the missing database.
    EXPECT_EQ(rbopendatabase(path.c_str(), Win("any.duc").c_str(), 0), RB_ERR_DICTIONARY) << c.text;
    EXPECT_EQ(rbcreatedatabase(path.c_str(), Win("any.duc").c_str()), RB_ERR_DICTIONARY) << c.text;
    // The sentence read here is the one left by the create just above, since that was the last
    // call to fail.
    EXPECT_NE(LastError().find(c.sentence), std::string::npos) << c.text << "\n" << LastError();
  }
}

TEST_F(RecbaseTest, DictionaryToleratesCommentsBlanksAndWindowsLineEnds) {
  const std::string path = WriteBytes("ok.ddq",
                                     "RECBASE DICTIONARY 1\r\n"
                                     "\r\n"
                                     "  # a comment\r\n"
                                     "attribute   7\tuint16  2   kind   # trailing comment\r\n"
                                     "attribute 8 bytes9 9 raw\r\n");
  EXPECT_EQ(rbcreatedatabase(path.c_str(), Win("any.duc").c_str()), RB_ERR_DICTIONARY);  // bytes9 is a field only
  WriteBytes("ok.ddq",
            "RECBASE DICTIONARY 1\r\n"
            "  # a comment\r\n"
            "attribute   7\tuint16  2   kind   # trailing comment\r\n");
  short db = rbcreatedatabase(path.c_str(), Win("any.duc").c_str());
  ASSERT_GT(db, 0) << LastError();
  int number = 0;
  // Room for two characters and the ending zero, one step short of what "kind" needs; the call
  // still returns 0 when it cuts.
  char name[3];
  // Blank lines and comment lines add nothing to the count.
  EXPECT_EQ(rbattcount(db), 1);
  EXPECT_EQ(rbattinfo(db, 0, &number, name, sizeof name), 0);
  EXPECT_EQ(number, 7);
  EXPECT_STREQ(name, "ki");  // cut to the buffer
  EXPECT_EQ(rbclosedatabase(db), 0);
}

TEST_F(RecbaseTest, AttributeNumbersCloseTogetherOrFarApartAreFound) {
  struct Case {
    const char* what;
    std::vector<int> numbers;
  } cases[] = {
      {"close together", {1001, 1002, 1003, 1102, 1610, 1611}},
      {"far apart", {1, 70000, 1000000, 2147483647}},
      {"one", {2147483647}},
  };
  for (const Case& c : cases) {
    std::string text = "RECBASE DICTIONARY 1\n";
    // The number is part of the name, as in "attribute 1001 int32 4 a1001", because a name given
    // twice would make the dictionary unusable.
    for (int number : c.numbers) text += "attribute " + std::to_string(number) + " int32 4 a" + std::to_string(number) + "\n";
    const std::string dictionary = WriteBytes("numbers.ddq", text);
    short db = rbcreatedatabase(dictionary.c_str(), Win("numbers.db").c_str());
    ASSERT_GT(db, 0) << c.what << ": " << LastError();
    rbrecord* record = rbnewrec(db);
    // Each attribute holds its own number, so a lookup that lands on the wrong attribute shows
    // when the value is read back.
    for (int number : c.numbers) ASSERT_EQ(rbsetatt(db, record, number, 1, &number), 0) << number;
    // Numbers next to those described are not in the dictionary.
    for (int number : c.numbers) {
      // Counted in long long because 2147483647 + 1 does not fit an int. The neighbour 0 of number
      // 1 is tried as well and must be refused.
      for (long long n : {number - 1LL, number + 1LL}) {
        // Beside 1001, for example, 1000 is tried, but 1002 is passed over because the same case
        // describes it.
        if (n > INT32_MAX || std::find(c.numbers.begin(), c.numbers.end(), int(n)) != c.numbers.end()) continue;
        EXPECT_EQ(rbsetatt(db, record, int(n), 1, &number), RB_ERR_DICTIONARY) << c.what << ": " << n;
      }
    }
    ASSERT_EQ(rbappendrec(db, record), 0);
    rbreleaserec(record);
    ASSERT_EQ(rbclosedatabase(db), 0);
    for (bool quick : {true, false}) {
      db = rbopendatabase(dictionary.c_str(), Win("numbers.db").c_str(), 0);
      ASSERT_GT(db, 0) << LastError();
      // Quick-read mode is left on until the close, which must still return 0.
      if (quick) {
        ASSERT_EQ(rbbeginquickread(db), 0);
      }
      // The count of 1 also proves that the checks in the visitor ran.
      EXPECT_EQ(Walk(db,
                     [&](rbrecord* r, int) {
                       for (int number : c.numbers) {
                         int value = 0, count = 0;
                         EXPECT_NE(rbcopyatt(db, r, number, &count, &value, 4), nullptr) << c.what << ": " << number;
                         EXPECT_EQ(value, number);
                       }
                     }),
                1)
          << c.what << ": " << LastError();
      EXPECT_EQ(rbclosedatabase(db), 0);
    }
  }
}

}  // namespace
