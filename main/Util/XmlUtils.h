// Helpers on ticpp elements. "None" is a null pointer: the elements come from ticpp lookups,
// which give `ticpp::Element*` owned by the document.
#pragma once

#include "Lib/ticpp.h"

// The first child element of `parent` named `name`, appended as a new last child when there is
// none. Null when `parent` or `name` is null or `name` is empty. Adding can throw
// ticpp::Exception.
ticpp::Element* GetOrAddChildElement(ticpp::Node* parent, const char* name);

// The first child element of `parent` named `childName` (any child for an empty name) whose
// attribute `attrName` equals `value` regardless of letter case (a missing attribute reads as an
// empty text). Null when there is none or any argument is null; never throws for a missing child
// or attribute.
ticpp::Element* FindChildElementByAttribute(const ticpp::Node* parent, const char* childName,
                                            const char* attrName, const char* value);
