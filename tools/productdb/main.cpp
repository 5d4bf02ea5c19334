// mkproductdb: makes the HVAC application's product databases from the product catalogue.
//   mkproductdb [--family KEY] [--output FOLDER] CATALOGUE
// For each family of the catalogue (or the one named), writes <key>.ddq, <key>.qpd and their
// gzip forms <key>.ddqz and <key>.qpdz into FOLDER (default: the current folder).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "catalogue.h"
#include "productdb.h"
#include "recbase.h"

namespace {

const char kUsage[] = "Usage: mkproductdb [--family KEY] [--output FOLDER] CATALOGUE.";

int Failed(const std::string& sentence) {
  std::fprintf(stderr, "mkproductdb: %s\n", sentence.c_str());
  return 1;
}

struct Options {
  std::string catalogue;
  std::string family;
  std::string output = ".";
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--family" || argument == "--output") && i + 1 < argc) {
      (argument == "--family" ? options.family : options.output) = argv[++i];
    } else if (argument.rfind("--", 0) == 0 || !options.catalogue.empty()) {
      return false;
    } else {
      options.catalogue = argument;
    }
  }
  return !options.catalogue.empty() && !options.output.empty();
}

// The output folder as an absolute path, made when it is missing.
bool PrepareFolder(const std::string& folder, std::string& absolute, std::string& error) {
  std::error_code failure;
  absolute = std::filesystem::absolute(folder, failure).lexically_normal().string();
  if (!failure) std::filesystem::create_directories(absolute, failure);
  if (failure) {
    error = "The output folder " + folder + " cannot be made: " + failure.message() + ".";
    return false;
  }
  if (!std::filesystem::is_directory(absolute, failure)) {
    error = "The output folder " + folder + " is no folder.";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Failed(kUsage);
  rbsetwarningmode(0);  // failures are told below, as sentences

  std::string error;
  productdb::Catalogue catalogue;
  if (!productdb::LoadCatalogue(options.catalogue, catalogue, error)) return Failed(error);

  // All or nothing: a text that the databases cannot hold stops the run before any file is made.
  std::vector<const productdb::Family*> chosen;
  for (const productdb::Family& family : catalogue.families) {
    if (!options.family.empty() && family.key != options.family) continue;
    if (!productdb::CheckTexts(family, error)) return Failed(error);
    chosen.push_back(&family);
  }
  if (chosen.empty()) return Failed("The catalogue " + options.catalogue + " has no family " + options.family + ".");

  std::string folder;
  if (!PrepareFolder(options.output, folder, error)) return Failed(error);
  for (const productdb::Family* family : chosen) {
    if (!productdb::WriteProductFiles(*family, folder, error)) return Failed(error);
    std::printf("%s: %zu sizes in %s/%s.qpd\n", family->key.c_str(), family->sizes.size(), folder.c_str(),
                family->key.c_str());
  }
  return 0;
}
