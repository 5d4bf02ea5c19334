// The part types that the HVAC application knows.
#include "PartTypes.h"

#include "Text.h"

namespace zent {

namespace {
// One fixed table serves both directions: a number is looked up for its define name and a define
// name, in any letter case, for its number. For example, 74 gives EWAPART_REDUCER and
// "ewapart_tee" gives 82. Ids and names must stay unique, since the first match wins.
struct PartType {
  long id;
  const char* define;
};
constexpr PartType kPartTypes[] = {
    {68, "EWAPART_PIPE"},          {69, "EWAPART_ELBOW"},          {74, "EWAPART_REDUCER"},
    {82, "EWAPART_TEE"},           {85, "EWAPART_VALVE"},          {90, "EWAPART_UNTYPEDFITTING"},
    {91, "EWAPART_OTHERCOMPONENT"}, {92, "EWAPART_HEATGENERATOR"}, {93, "EWAPART_RADIATOR"},
    {99, "EWAPART_CONNECTIONNODE"},
};
}  // namespace

std::string PartTypeDefine(long typeId) {
  for (const PartType& type : kPartTypes)
    if (type.id == typeId) return type.define;
  return "";
}

long PartTypeFromDefine(const std::string& define) {
  for (const PartType& type : kPartTypes)
    if (EqualNoCase(define, type.define)) return type.id;
  return -1;
}

}  // namespace zent
