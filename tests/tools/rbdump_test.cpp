// rbdump prints one line a record and tells failures as sentences with exit status 1.
#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "ToolRun.h"
#include "recbase_fixture.h"

namespace {

ToolRun RunDump(const std::string& arguments) { return RunTool(RBDUMP_PATH, arguments); }

TEST_F(RecbaseTest, RbdumpPrintsEachRecordsAttributes) {
  short db = rbcreatedatabase(CalculationDictionary().c_str(), Win("calc.duc").c_str());
  ASSERT_GT(db, 0);
  rbrecord* record = rbnewrec(db);
  const double position[3] = {1000, 2000.5, -3};
  const short floor = 2;
  rbsetatt(db, record, 1001, 4, "P-17");
  rbsetatt(db, record, 1611, 3, position);
  rbsetatt(db, record, 1102, 1, &floor);
  rbappendrec(db, record);
  rbreleaserec(record);
  rbappendrec(db, record = rbnewrec(db));
  rbreleaserec(record);
  ASSERT_EQ(rbclosedatabase(db), 0);

  const std::string dictionary = RECBASE_DICTIONARY;
  ToolRun run = RunDump(dictionary + " " + Unix("calc.duc"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "record 1: 1001 part_id=\"P-17\"; 1102 floor=2; 1611 position=1000, 2000.5, -3\n"
            "record 2:\n");

  std::string bytes = ReadBytes("calc.duc");
  bytes[60] ^= 1;  // inside the first record
  WriteBytes("calc.duc", bytes);
  run = RunDump(dictionary + " " + Unix("calc.duc"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("rbdump: Record 1 of " + Unix("calc.duc") + " is damaged"), std::string::npos) << run.output;

  for (const std::string& arguments : {std::string(), dictionary + " " + Unix("missing.duc")}) {
    run = RunDump(arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.output.rfind("rbdump: ", 0), 0u) << run.output;
  }
}

}  // namespace
