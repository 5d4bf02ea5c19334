// Registering a product in the project (ManageProductData, function Add): its family from a
// product database, its symbol from a bin variable.
#pragma once

#include <string>

#include "BinVariables.h"
#include "ProjectWorkspace.h"
#include "Requests.h"

namespace zent {

// The QPD class of other pipe components, the one class that the application knows without the
// project naming it.
constexpr const char kOtherComponentClass[] = "hOtherComponentType";

// Registers the request's product, replacing the product of the same user code in its class.
// The status (0, or 5, 8, 10) with the sentence in `error`; a refused request changes nothing.
long AddProduct(ProjectWorkspace& workspace, const BinVariables& bins, const ProductDataRequest& request,
                std::string& error);

}  // namespace zent
