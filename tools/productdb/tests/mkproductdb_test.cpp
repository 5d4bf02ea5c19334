// mkproductdb run as a child process on small catalogues: the databases read back through the
// record-database library, the gzip forms, and a sentence with a failing exit for every fault.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "recbase.h"

namespace fs = std::filesystem;

namespace {

const char kCatalogue[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<catalogue maker="Vornhale">
  <family key="VX-T1" name="Vornhale T1 Ausdehnungsgefäß &amp; more" qpd_class="hOtherComponentType">
    <!-- out of index order on purpose -->
    <size index="2" key="VX-T1-25" designation="T1 25" volume_l="25" diameter_mm="280" height_mm="510"
          max_pressure_bar="6" precharge_bar="1.5" connection="R 3/4" connection_dn_mm="20"/>
    <size index="1" key="VX-T1-8" designation="T1 8" volume_l="8" diameter_mm="206.5" height_mm="300"
          max_pressure_bar="6" precharge_bar="1.5" connection="R 3/4" connection_dn_mm="20"/>
  </family>
  <family key="VX-T2" name="Vornhale T2" qpd_class="hOtherComponentType">
    <size index="1" key="VX-T2-500" designation="T2 500" volume_l="500" diameter_mm="750" height_mm="1330"
          max_pressure_bar="10" precharge_bar="3" connection="R 1 1/4" connection_dn_mm="32"/>
  </family>
</catalogue>
)";

// The leading :: is needed to reach the helper from ToolRun.h, since this function hides it inside
// the namespace.
ToolRun RunTool(const std::string& arguments) { return ::RunTool(MKPRODUCTDB_PATH, arguments); }

// A file that cannot be opened reads as an empty string, so callers that compare contents must
// check for emptiness as well.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Failures come back as a sentence in parentheses instead of the contents, so a comparison with
// the plain file fails and shows the reason.
std::string Gunzip(const fs::path& path) {
  std::string out;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return "(cannot open " + path.string() + ")";
  char buffer[4096];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  // gzread gives 0 at the end and a negative number on damage. Both end the loop, so the sign of
  // `n` tells them apart, and whatever was unpacked before the damage is dropped.
  if (n < 0) out = "(damaged " + path.string() + ")";
  gzclose(file);
  return out;
}

// Fifteen significant digits bring a catalogue figure back as it was written, without trailing
// zeros: 206.5 gives "206.5" and 8.0 gives "8".
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The records of a product database, one line a record:
// family key|family name|class|index|product key|designation|volume|diameter|height|max|connection|DN|pre-charge
std::vector<std::string> ReadRecords(const fs::path& folder, const std::string& key, std::string* error) {
  std::vector<std::string> lines;
  // The library takes Windows paths, so the drive is put before the Unix path: /tmp/x/VX-T1.ddq
  // becomes Z:/tmp/x/VX-T1.ddq.
  const std::string dictionary = "Z:" + (folder / (key + ".ddq")).string();
  const std::string database = "Z:" + (folder / (key + ".qpd")).string();
  const short db = rbopendatabase(dictionary.c_str(), database.c_str(), 0);
  char sentence[512];
  // On a failed opening the list stays empty and `error` is set, so a caller that checks both sees
  // the library's own sentence.
  if (db < 0) {
    rblasterror(sentence, sizeof sentence);
    *error = sentence;
    return lines;
  }
  rbbeginquickread(db);
  rbrecord* record = rbfirstrec(db);
  while (record) {
    auto text = [&](int attribute) {
      int count = 0;
      // With no buffer given, the library hands out memory of its own, which rbreleaseatt must
      // give back. The length comes from `count`, as the data is not taken to end in a NUL.
      void* data = rbcopyatt(db, record, attribute, &count, nullptr, 0);
      std::string value(static_cast<const char*>(data ? data : ""), size_t(count));
      if (data) rbreleaseatt(data);
      return value;
    };
    auto figure = [&](int attribute) {
      // Here the library fills the caller's variable. A count other than 1 puts "(missing)" into
      // the line, so an absent figure cannot pass for a number.
      double value = NAN;
      int count = 0;
      rbcopyatt(db, record, attribute, &count, &value, sizeof value);
      return count == 1 ? Figure(value) : "(missing)";
    };
    // The -1 stays in the line when the index cannot be read, and no valid index is below 1.
    int32_t index = -1;
    int count = 0;
    rbcopyatt(db, record, 2004, &count, &index, sizeof index);
    // The attribute numbers are written out instead of shared with the tool's enum, so a shift in
    // that enum shows here as a wrong or missing field.
    lines.push_back(text(2001) + "|" + text(2002) + "|" + text(2003) + "|" + std::to_string(index) + "|" + text(2005) +
                    "|" + text(2006) + "|" + figure(2007) + "|" + figure(2008) + "|" + figure(2009) + "|" +
                    figure(2010) + "|" + text(2011) + "|" + figure(2012) + "|" + figure(2013));
    // The next record is found from the current one, so it must be fetched before the current one
    // is released.
    rbrecord* next = rbnextrec(db, record);
    rbreleaserec(record);
    record = next;
  }
  // A null record ends the loop both at the end of the data and on a failure; the error number
  // tells which. It is asked for before the closing calls. `error` is left alone on success, so
  // callers pass it in empty.
  if (rblasterror(sentence, sizeof sentence) != 0) *error = sentence;
  rbendquick(db);
  rbclosedatabase(db);
  return lines;
}

// Gives each test a folder of its own under the system's temporary folder. The random number in
// its name keeps tests that run at the same time apart.
class MkProductDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("productdb-test-" + std::to_string(seed()));
    fs::create_directories(folder_);
    // This sets the mode for the test's own reads; the tool runs as a separate process and sets
    // its own.
    rbsetwarningmode(0);
  }
  void TearDown() override {
    // With an error code given, remove_all does not throw, so a failed clean-up cannot fail the
    // test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path Path(const std::string& name) const { return folder_ / name; }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it. An existing file of that name is overwritten.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name).string();
  }
  // Lists the files of a folder by name.
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The order of a directory iterator is unspecified, so the names are sorted to make lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// Family VX-T1 lists size 2 before size 1, so its records match only if the tool sorts them by
// index.
TEST_F(MkProductDbTest, EverySizeReachesTheDatabaseInIndexOrder) {
  const std::string catalogue = Write("catalogue.xml", kCatalogue);
  const ToolRun run = RunTool("--output " + Path("out").string() + " " + catalogue);
  // The test stops here on failure, because everything below reads the files of this run.
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> files = {"VX-T1.ddq", "VX-T1.ddqz", "VX-T1.qpd", "VX-T1.qpdz",
                                          "VX-T2.ddq", "VX-T2.ddqz", "VX-T2.qpd", "VX-T2.qpdz"};
  // The whole list is compared, so a stray file in the folder fails the test as well as a missing
  // one.
  EXPECT_EQ(Files(Path("out")), files);
  // Expected texts are in Windows-1252: ä and ß, two bytes each in the UTF-8 catalogue, come back
  // as the single bytes E4 and DF, and &amp; as a plain &.
  const struct {
    const char* key;
    std::vector<std::string> records;
  } families[] = {
      {"VX-T1",
       {"VX-T1|Vornhale T1 Ausdehnungsgef\xE4\xDF & more|hOtherComponentType|1|VX-T1-8|T1 8|8|206.5|300|6|R 3/4|20|1.5",
        "VX-T1|Vornhale T1 Ausdehnungsgef\xE4\xDF & more|hOtherComponentType|2|VX-T1-25|T1 25|25|280|510|6|R 3/4|20|1.5"}},
      {"VX-T2", {"VX-T2|Vornhale T2|hOtherComponentType|1|VX-T2-500|T2 500|500|750|1330|10|R 1 1/4|32|3"}},
  };
  for (const auto& family : families) {
    SCOPED_TRACE(family.key);
    std::string error;
    EXPECT_EQ(ReadRecords(Path("out"), family.key, &error), family.records);
    EXPECT_EQ(error, "");
    for (const char* extension : {".ddq", ".qpd"}) {
      const fs::path plain = Path("out") / (family.key + std::string(extension));
      const std::string bytes = ReadFile(plain);
      EXPECT_FALSE(bytes.empty());
      // The gzip form has the plain name with a z added, as in VX-T1.ddq and VX-T1.ddqz.
      EXPECT_EQ(Gunzip(plain.string() + "z"), bytes) << extension;
    }
  }
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the text begins with this line.
  EXPECT_EQ(ReadFile(Path("out") / "VX-T1.ddq").rfind("RECBASE DICTIONARY 1\n", 0), 0u);

  // One family on request, into a folder that the tool makes.
  const ToolRun one = RunTool("--family VX-T2 --output " + Path("one/deeper").string() + " " + catalogue);
  ASSERT_EQ(one.status, 0) << one.output;
  // Neither one nor deeper exists beforehand, so this also needs the tool to make nested folders.
  // No file of VX-T1 may appear.
  EXPECT_EQ(Files(Path("one/deeper")), (std::vector<std::string>{"VX-T2.ddq", "VX-T2.ddqz", "VX-T2.qpd", "VX-T2.qpdz"}));

  // Made again, the files are the same bytes.
  const std::string first = ReadFile(Path("out") / "VX-T2.qpdz");
  // The second run writes over the files of the first, whose bytes are already held in `first`.
  // The .qpdz is made from the .qpd, so equal bytes need both the database and the gzip header to
  // be free of anything that changes from run to run.
  ASSERT_EQ(RunTool("--output " + Path("out").string() + " " + catalogue).status, 0);
  EXPECT_EQ(ReadFile(Path("out") / "VX-T2.qpdz"), first);
}

// The catalogue with `from` replaced by `to` (which must be there).
std::string Changed(const std::string& from, const std::string& to) {
  std::string text = kCatalogue;
  const size_t at = text.find(from);
  // This sentence is no XML, so a case whose text has gone from the catalogue fails on the wrong
  // message instead of testing an unchanged catalogue.
  if (at == std::string::npos) return "(" + from + " is not in the catalogue)";
  return text.replace(at, from.size(), to);
}

// Each case gives the tool one faulty catalogue and expects exit status 1, the tool's name before
// the message, the given sentence within it and no database.
TEST_F(MkProductDbTest, EveryFaultOfTheCatalogueIsTold) {
  const std::string t1Size2 = R"(<size index="2" key="VX-T1-25")";
  const struct {
    const char* what;
    std::string catalogue;
    const char* sentence;
  } cases[] = {
      {"not XML", "catalogue, but not in XML", "is no well-formed XML"},
      {"no element", "<?xml version=\"1.0\"?>\n", "holds no <catalogue> element."},
      {"other root", "<products maker=\"Vornhale\"/>", "line 1: The root element is <products>, not <catalogue>."},
      {"no maker", Changed(" maker=\"Vornhale\"", ""), "line 2: <catalogue> lacks the value maker."},
      {"unknown element in the catalogue", Changed("</catalogue>", "  <vessel/>\n</catalogue>"),
       "line 14: Unknown element <vessel> in <catalogue>."},
      {"unknown element in a family", Changed("  </family>", "    <sizes/>\n  </family>"),
       "line 9: Unknown element <sizes> in <family>."},
      {"element in a size", Changed("connection_dn_mm=\"20\"/>", "connection_dn_mm=\"20\"><note/></size>"),
       "Unknown element <note> in <size>."},
      {"unknown attribute", Changed("designation=\"T1 8\"", "designation=\"T1 8\" colour=\"red\""),
       "line 7: <size> has an unknown attribute \"colour\"."},
      {"text in a family", Changed("<!-- out of index order on purpose -->", "sizes follow"),
       "<family> holds text, but the format keeps every value in attributes."},
      {"missing figure", Changed(" height_mm=\"300\"", ""), "line 7: <size> lacks the value height_mm."},
      {"empty text", Changed("designation=\"T1 8\"", "designation=\"\""), "<size> lacks the value designation."},
      {"family without name", Changed(" name=\"Vornhale T2\"", ""), "line 10: <family> lacks the value name."},
      {"letters for a figure", Changed("height_mm=\"300\"", "height_mm=\"3OO\""),
       "height_mm of size 1 of family VX-T1 is \"3OO\", not a number."},
      {"decimal comma", Changed("precharge_bar=\"3\"", "precharge_bar=\"2,5\""),
       "precharge_bar of size 1 of family VX-T2 is \"2,5\", not a number."},
      {"infinite figure", Changed("volume_l=\"8\"", "volume_l=\"inf\""), "is \"inf\", not a number."},
      {"hexadecimal figure", Changed("volume_l=\"8\"", "volume_l=\"0x8\""), "is \"0x8\", not a number."},
      {"zero figure", Changed("diameter_mm=\"750\"", "diameter_mm=\"0\""),
       "diameter_mm of size 1 of family VX-T2 is 0, but must be greater than 0."},
      {"negative figure", Changed("volume_l=\"25\"", "volume_l=\"-25\""), "is -25, but must be greater than 0."},
      {"pre-charge at the maximum", Changed("precharge_bar=\"3\"", "precharge_bar=\"10\""),
       "The pre-charge of size 1 of family VX-T2 is not below its maximum pressure."},
      {"fractional index", Changed(t1Size2, R"(<size index="1.5" key="VX-T1-25")"),
       "index of a size of family VX-T1 is \"1.5\", not a whole number from 1 on."},
      {"index 0", Changed(t1Size2, R"(<size index="0" key="VX-T1-25")"), "is \"0\", not a whole number from 1 on."},
      {"duplicate index", Changed(t1Size2, R"(<size index="1" key="VX-T1-25")"),
       "line 7: The size index 1 appears twice in family VX-T1 (first on line 5)."},
      {"gap in the indices", Changed(t1Size2, R"(<size index="3" key="VX-T1-25")"),
       "line 3: The family VX-T1 lacks the size index 2: the indices of its 2 sizes must run from 1 to 2."},
      {"duplicate product key", Changed("key=\"VX-T2-500\"", "key=\"VX-T1-8\""),
       "line 11: The product key VX-T1-8 appears twice (first on line 7)."},
      {"duplicate family key", Changed("key=\"VX-T2\"", "key=\"VX-T1\""),
       "line 10: The family key VX-T1 appears twice (first on line 3)."},
      {"temperature out of range", Changed("name=\"Vornhale T2\"", "name=\"Vornhale T2\" max_temperature_c=\"1200\""),
       "line 10: max_temperature_c is \"1200\", not a temperature from -100 to 400 °C."},
      {"temperature range upside down",
       Changed("name=\"Vornhale T2\"", "name=\"Vornhale T2\" min_temperature_c=\"90\" max_temperature_c=\"-10\""),
       "line 10: The lowest temperature of family VX-T2 is not below its highest."},
      {"family key no file name", Changed("key=\"VX-T2\"", "key=\"../VX-T2\""),
       "The family key \"../VX-T2\" is no file name"},
      {"family without sizes",
       "<catalogue maker=\"Vornhale\">\n  <family key=\"VX-T2\" name=\"T2\" qpd_class=\"hOtherComponentType\">\n"
       "  </family>\n</catalogue>\n",
       "line 2: The family VX-T2 holds no size."},
      {"no family", "<catalogue maker=\"Vornhale\">\n  <!-- none yet -->\n</catalogue>\n",
       "line 1: The catalogue holds no family."},
      {"text outside Windows-1252", Changed("designation=\"T2 500\"", "designation=\"T2 500 \xE2\x86\x92 DN 32\""),
       "The designation \"T2 500 \xE2\x86\x92 DN 32\" (line 11) has a character that the Windows-1252 code page lacks."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file, and Changed starts from kCatalogue every time, so no
    // change carries over to the next case.
    const std::string catalogue = Write("catalogue.xml", c.catalogue);
    const ToolRun run = RunTool("--output " + Path("out").string() + " " + catalogue);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("mkproductdb: ", 0), 0u) << run.output;
    // The sentence may stand anywhere in the output, since many cases give only the part that
    // matters.
    EXPECT_NE(run.output.find(c.sentence), std::string::npos) << run.output;
    // VX-T1 is looked for even when the fault lies in VX-T2. The unmappable arrow in T2 500 shows
    // why: if the tool checked each family just before writing it, VX-T1 would already be on disk.
    EXPECT_FALSE(fs::exists(Path("out/VX-T1.qpd")));
  }
}

// Covers wrong arguments, a missing catalogue or family, and output paths that are blocked by a
// file or a folder.
TEST_F(MkProductDbTest, FailuresOfTheCallAndOfTheOutputAreTold) {
  const std::string catalogue = Write("catalogue.xml", kCatalogue);
  Write("plain-file", "not a folder");
  fs::create_directories(Path("taken/VX-T1.ddq"));  // a folder where the dictionary goes
  fs::create_directories(Path("taken-db/VX-T1.qpd"));  // a folder where the database goes
  // Where the ending is left to the system or the library, the expected sentence stops before it.
  // For plain-file it stops after the folder's name, where the two messages of PrepareFolder part.
  // A lone --family has no value after it and so counts as an unknown option.
  const struct {
    std::string arguments;
    std::string sentence;
  } cases[] = {
      {"", "Usage: mkproductdb [--family KEY] [--output FOLDER] CATALOGUE."},
      {"--fast " + catalogue, "Usage: mkproductdb"},
      {catalogue + " " + catalogue, "Usage: mkproductdb"},
      {"--family", "Usage: mkproductdb"},
      {Path("missing.xml").string(), "The catalogue " + Path("missing.xml").string() + " cannot be read: No such file or directory."},
      {"--family VX-T9 " + catalogue, "The catalogue " + catalogue + " has no family VX-T9."},
      {"--output " + Path("plain-file/out").string() + " " + catalogue,
       "The output folder " + Path("plain-file/out").string() + " cannot be made: "},
      {"--output " + Path("plain-file").string() + " " + catalogue,
       "The output folder " + Path("plain-file").string() + " "},
      {"--output " + Path("taken").string() + " " + catalogue,
       "The file " + Path("taken/VX-T1.ddq").string() + " cannot be written: Is a directory."},
      {"--output " + Path("taken-db").string() + " " + catalogue,
       "The product database " + Path("taken-db/VX-T1.qpd").string() + " cannot be written: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 1) << run.output;
    // Here the message must begin with the sentence right after the tool's name, which is stricter
    // than the search in the test of catalogue faults.
    EXPECT_EQ(run.output.rfind("mkproductdb: " + c.sentence, 0), 0u) << run.output;
  }
  // A family that fails leaves none of its files behind.
  EXPECT_EQ(Files(Path("taken-db")), std::vector<std::string>{"VX-T1.qpd"});
  // The clean-up must leave the blocking folder alone although it is empty. The dictionary was
  // written before the database failed, so its absence from the list above shows that the clean-up
  // ran.
  EXPECT_TRUE(fs::is_directory(Path("taken-db/VX-T1.qpd")));
}

// The catalogue that the build ships: every family converts, and its figures hang together.
TEST_F(MkProductDbTest, ShippedCatalogueIsSound) {
  const ToolRun run = RunTool("--output " + Path("out").string() + " " + PRODUCT_CATALOGUE);
  ASSERT_EQ(run.status, 0) << run.output;
  int families = 0;
  for (const std::string& name : Files(Path("out"))) {
    // The extension of a compressed database is .qpdz, so each family is taken once, by its plain
    // database.
    if (fs::path(name).extension() != ".qpd") continue;
    // The stem is the family key: VX-T1.qpd gives VX-T1.
    const std::string key = fs::path(name).stem().string();
    SCOPED_TRACE(key);
    ++families;
    std::string error;
    const std::vector<std::string> records = ReadRecords(Path("out"), key, &error);
    EXPECT_EQ(error, "");
    // A family in the shipped catalogue must have from 8 to 14 sizes; one with more or fewer needs
    // these two limits changed.
    EXPECT_GE(records.size(), 8u);
    EXPECT_LE(records.size(), 14u);
    // Starts again at 0 for each family, so volumes are compared only within a family and the
    // first must be above 0.
    double lastVolume = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(records[i]);
      std::vector<std::string> f;
      size_t start = 0;
      // Cuts the line at each bar and moves `start` past it. For "a|b" the loop stores "a" and
      // stops with `start` at 2.
      for (size_t bar; (bar = records[i].find('|', start)) != std::string::npos; start = bar + 1)
        f.push_back(records[i].substr(start, bar - start));
      // The last field has no bar after it, so it is added once the loop has ended.
      f.push_back(records[i].substr(start));
      // Twelve bars make thirteen fields. A bar inside a text would shift the rest, and the fixed
      // positions used below need all thirteen to exist, so the test stops here otherwise.
      ASSERT_EQ(f.size(), 13u);
      EXPECT_EQ(f[0], key);
      EXPECT_EQ(f[2], "hOtherComponentType");
      // Records count from 0 and size indices from 1, so this checks both the order and that there
      // are no gaps.
      EXPECT_EQ(f[3], std::to_string(i + 1));
      // Product keys must start with the family key and a hyphen, as VX-T1-8 does in family VX-T1.
      EXPECT_EQ(f[4].rfind(key + "-", 0), 0u);
      const double volume = std::stod(f[6]), diameter = std::stod(f[7]), height = std::stod(f[8]);
      EXPECT_GT(volume, lastVolume) << "sizes grow with their index";
      lastVolume = volume;
      // The nominal volume is most of the cylinder of the outer diameter and height.
      const double cylinder = M_PI / 4 * diameter * diameter * height / 1e6;
      // A cubic millimetre is a millionth of a litre, hence the 1e6 above. A size of 8 L with
      // 206.5 mm and 300 mm has a cylinder of about 10.05 L, a share of about 0.80, which lies
      // within the limits. A diameter and height swapped or given in another unit would usually
      // fall outside.
      EXPECT_GT(volume / cylinder, 0.65);
      EXPECT_LT(volume / cylinder, 0.95);
      // Field 12 is the pre-charge and field 9 the maximum pressure, both in bar.
      EXPECT_LT(std::stod(f[12]), std::stod(f[9])) << "pre-charge below the maximum pressure";
      EXPECT_EQ(f[10].rfind("R ", 0), 0u);
    }
  }
  // Without this count an empty output folder would pass, since the loop would check nothing.
  EXPECT_GE(families, 2);
}

}  // namespace
