/*
 * Looks up or appends children of a ticpp node; false is passed to the ticpp lookups so that
 * absence comes back as a null pointer or an empty text rather than an exception.
 */
#include "Util/XmlUtils.h"

#include <windows.h>

#include <string.h>  // _stricmp

ticpp::Element* GetOrAddChildElement(ticpp::Node* parent, const char* name) {
  if (!parent || !name || !*name) return nullptr;
  if (ticpp::Element* child = parent->FirstChildElement(name, false)) return child;
  // The temporary is copied into the tree; the pointer returned is to that copy.
  return parent->InsertEndChild(ticpp::Element(name));
}

ticpp::Element* FindChildElementByAttribute(const ticpp::Node* parent, const char* childName,
                                            const char* attrName, const char* value) {
  if (!parent || !childName || !attrName || !value) return nullptr;
  ticpp::Iterator<ticpp::Element> child(childName);
  for (child = child.begin(parent); child != child.end(); ++child) {
    if (_stricmp(child->GetAttribute(attrName, false).c_str(), value) == 0) return child.Get();
  }
  return nullptr;
}
