// The HVAC application's extended data of drawing objects, between the database's result buffer
// chains and the model's items.
#pragma once

#include <AdAChar.h>
#include <acadstrc.h>

#include <string>
#include <vector>

#include "DrawingSnapshot.h"

class AcDbObject;

namespace zent {

// The application name as the database takes it.
const ACHAR* XDataAppName();

// The object's items of the application, after its 1001 item; empty when it has none.
std::vector<XDataItem> ReadXData(const AcDbObject* object);
// Replaces the object's data of the application with the items (the object open for write; the
// application registered in its database).
Acad::ErrorStatus WriteXData(AcDbObject* object, const std::vector<XDataItem>& items);

// Texts of the model (ANSI code page) and of the database.
std::basic_string<ACHAR> WideOf(const std::string& ansi);
std::string AnsiOf(const ACHAR* wide);

}  // namespace zent
