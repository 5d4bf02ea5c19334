// ManageProductData Add.
#include "ProductRegistration.h"

#include <windows.h>

#include "FileText.h"
#include "ProductDatabase.h"
#include "ProductSymbol.h"
#include "Status.h"
#include "Text.h"

namespace zent {

namespace {

// Removes the temporary copy of product data handed over in a bin variable.
struct TemporaryFile {
  std::string path;
  // Runs on every way out of AddProduct, refusals included. An empty path means that no copy was
  // written and there is nothing to delete.
  ~TemporaryFile() {
    if (!path.empty()) DeleteFileA(path.c_str());
  }
};

// Hands the status back so that a caller can set the sentence and leave in one return statement.
long Refuse(std::string& error, long status, const std::string& sentence) {
  error = sentence;
  return status;
}

}  // namespace

long AddProduct(ProjectWorkspace& workspace, const BinVariables& bins, const ProductDataRequest& request,
                std::string& error) {
  ProjectModel* project = workspace.project();
  if (project == nullptr)
    return Refuse(error, kNoProject, "No project is open, so the product " + request.userCode + " cannot be registered.");
  const std::string userCode = Trim(request.userCode);
  if (userCode.empty()) return Refuse(error, kBadRequest, "The product to register has an empty user code.");
  // Past the next test, null can only mean kOtherComponentClass, because any other class that the
  // project lacks is refused there.
  const QpdClass* existing = project->FindClass(request.className);
  if (existing == nullptr && !EqualNoCase(request.className, kOtherComponentClass))
    return Refuse(error, kBadRequest,
                  "The QPD class " + request.className + " is not a class that this Zentivo knows (" +
                      kOtherComponentClass + " and the classes of the project).");

  // Everything is gathered in this local product and reaches the project only in the last step,
  // which is why a refusal further down leaves the project as it was.
  ProjectProduct product;
  product.userCode = userCode;
  product.familyKey = request.familyKey;
  product.productKey = request.productKey;
  if (request.hasSymbol) {
    const std::vector<unsigned char>* bytes = bins.Find(request.symbolBinvar);
    if (bytes == nullptr)
      return Refuse(error, kBadRequest,
                    "The symbol bin variable " + std::to_string(request.symbolBinvar) + " has not been filled.");
    std::string why;
    // A failed decoding can leave the first circles in the product; they are dropped together with
    // it when the request is refused.
    if (!DecodeSymbol(*bytes, product.symbol.circles, why))
      return Refuse(error, kBadRequest,
                    "The symbol in bin variable " + std::to_string(request.symbolBinvar) + " cannot be used: " + why + ".");
    product.hasSymbol = true;
    product.symbol.length = request.symbolLength;
    product.symbol.scalingMethod = request.scalingMethod;
  }

  // Product data in a bin variable are the database's bytes; the dictionary lies beside the
  // file that <Filename> names.
  TemporaryFile copy;
  std::string databasePath = request.qpdFile;
  std::string shown = "the product database " + request.qpdFile;
  // A negative number stands for no bin variable; the file named by the request is then read
  // directly.
  if (request.qpdBinvar >= 0) {
    const std::string which = "bin variable " + std::to_string(request.qpdBinvar);
    const std::vector<unsigned char>* bytes = bins.Find(request.qpdBinvar);
    if (bytes == nullptr) return Refuse(error, kBadRequest, "The product data " + which + " has not been filled.");
    if (request.qpdFile.empty())
      return Refuse(error, kBadRequest,
                    "The product data in " + which + " come without <Filename>, so their data dictionary cannot be found.");
    std::string why;
    if (!WriteTemporaryFile(std::string(bytes->begin(), bytes->end()), "zpd", copy.path, why))
      return Refuse(error, kFileFailure, "The product data in " + which + " cannot be read: " + why + ".");
    databasePath = copy.path;
    shown = "the product data in " + which;
  }
  // The path can be empty here only when the request gives neither a bin variable nor a file name.
  if (databasePath.empty()) return Refuse(error, kBadRequest, "The ManageProductData request gives no product data (<QPD>).");

  ProductFamily family;
  long status = kOk;
  // The dictionary name comes from the request's file even when databasePath is a temporary copy:
  // for "Z:\w\output.qpd" the copy is read together with "Z:\w\output.ddq".
  if (!ReadProductFamily(databasePath, DictionaryOf(request.qpdFile), shown, request.familyKey, request.className,
                         family, status, error))
    return status;
  // The product key is optional; when it is empty, the family is registered without this check.
  if (!product.productKey.empty()) {
    bool found = false;
    for (const ProductSize& size : family.sizes) found = found || size.productKey == product.productKey;
    if (!found)
      return Refuse(error, kBadRequest,
                    "The product key " + product.productKey + " is no size of the family " + request.familyKey + " in " +
                        shown + ".");
  }
  product.familyName = family.name;
  // Moved only after the key check, which still reads the sizes.
  product.sizes = std::move(family.sizes);
  // An existing class is passed under the project's spelling of its name, not the request's.
  project->RegisterProduct(existing != nullptr ? existing->name : request.className, std::move(product));
  return kOk;
}

}  // namespace zent
