// rbdump: prints the records of a database for people, one line a record, each attribute with
// its number, name and values.
//   rbdump <dictionary.ddq> <database>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "recbase.h"

namespace {

// Opens a database, lists the attributes its dictionary describes, then walks the records in
// quick-read mode and prints those attributes that have a value. Library errors go to stderr as
// sentences, with exit code 1.
std::string LastError() {
  char text[1024];
  rblasterror(text, sizeof text);
  return text;
}

int Failed(const std::string& sentence) {
  std::fprintf(stderr, "rbdump: %s\n", sentence.c_str());
  return 1;
}

std::string Format(short db, rbrecord* record, int attribute) {
  std::string text(256, '\0');
  int length = rbformatatt(db, record, attribute, &text[0], int(text.size()));
  // The length leaves out the ending zero: 255 characters fit the first buffer, while 256 need a
  // second call with 257 bytes.
  if (length >= int(text.size())) {
    text.assign(size_t(length) + 1, '\0');
    length = rbformatatt(db, record, attribute, &text[0], int(text.size()));
  }
  // An error or an empty value becomes an empty string, which main leaves out of the line.
  text.resize(length > 0 ? size_t(length) : 0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Failed("Usage: rbdump <dictionary.ddq> <database>.");
  rbsetwarningmode(0);  // failures are told below, as sentences
  const short db = rbopendatabase(argv[1], argv[2], 0);
  if (db < 0) return Failed(LastError());

  std::vector<std::pair<int, std::string>> attributes;
  const int described = rbattcount(db);
  for (int i = 0; i < described; ++i) {
    int number = 0;
    char name[64];
    if (rbattinfo(db, i, &number, name, sizeof name) == 0) attributes.emplace_back(number, name);
  }

  rbbeginquickread(db);
  long long index = 0;
  rbrecord* record = rbfirstrec(db);
  while (record) {
    std::string line = "record " + std::to_string(++index) + ":";
    for (const auto& [number, name] : attributes) {
      const std::string values = Format(db, record, number);
      if (!values.empty()) line += " " + std::to_string(number) + " " + name + "=" + values + ";";
    }
    if (line.back() == ';') line.pop_back();
    std::printf("%s\n", line.c_str());
    // Fetched before the release, as rbnextrec needs a live record.
    rbrecord* next = rbnextrec(db, record);
    rbreleaserec(record);
    record = next;
  }
  // The walk ends with null both at the end and at damage; only the code tells them apart, so it
  // is read before further calls can replace it.
  const std::string walkError = rblasterror(nullptr, 0) != 0 ? LastError() : "";
  rbendquick(db);
  rbclosedatabase(db);
  if (!walkError.empty()) return Failed(walkError);
  return 0;
}
