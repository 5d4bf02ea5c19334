// Dictionary files that cannot be used: the open fails and says where and why.
#include <string>

#include "recbase_fixture.h"

namespace {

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
    EXPECT_EQ(rbopendatabase(path.c_str(), Win("any.duc").c_str(), 0), RB_ERR_DICTIONARY) << c.text;
    EXPECT_EQ(rbcreatedatabase(path.c_str(), Win("any.duc").c_str()), RB_ERR_DICTIONARY) << c.text;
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
  char name[3];
  EXPECT_EQ(rbattcount(db), 1);
  EXPECT_EQ(rbattinfo(db, 0, &number, name, sizeof name), 0);
  EXPECT_EQ(number, 7);
  EXPECT_STREQ(name, "ki");  // cut to the buffer
  EXPECT_EQ(rbclosedatabase(db), 0);
}

}  // namespace
