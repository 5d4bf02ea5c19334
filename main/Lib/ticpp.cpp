/*
 * Wraps a tinyxml2 tree so that callers work with ANSI text and with element handles that raise an
 * error, instead of dangling, once their node is gone. A lookup finds the library's node and
 * passes it to Tree::Wrap, which keeps a single handle per live node; the handle and its copies
 * share a Slot naming the node and its tree. Code that frees nodes must first run Retire or
 * RetireChildren, because both walk nodes that are still linked. Text passes through ToUtf8 on the
 * way in and ToAnsi on the way out, and typed values go through FromString and ToString.
 */
#include "Lib/ticpp.h"

#include <windows.h>
#include <io.h>
#include <share.h>

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "Util/WideText.h"

namespace ticpp {

namespace detail {

// Where a handle points. Shared by a tree's own handle and every copy of it, so that all of them
// see the node go away together.
struct Slot {
  tinyxml2::XMLElement* node = nullptr;
  // A plain pointer on purpose: the tree owns its handles and they own their slots, so an owning
  // pointer back would form a cycle that never frees.
  Tree* tree = nullptr;
};

// An XML tree with the handles handed out for its elements.
struct Tree {
  tinyxml2::XMLDocument xml;
  // Stays null for the private tree of a standalone element.
  Document* owner = nullptr;
  // Keyed by node address, so an entry has to leave the map before its node is freed; a new node
  // at the same address would otherwise be given the old handle.
  std::unordered_map<const tinyxml2::XMLElement*, std::unique_ptr<Element>> handles;
  // Handles whose nodes have gone; kept so that stale pointers fail cleanly.
  std::vector<std::unique_ptr<Element>> retired;

  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Copies of an element hold the slot by shared_ptr and can outlive the tree, so each slot is
  // cleared here and later use throws instead of reading freed nodes.
  ~Tree() {
    for (auto& entry : handles) Detach(*entry.second);
    for (auto& handle : retired) Detach(*handle);
  }

  Element* Wrap(tinyxml2::XMLElement* element) {
    if (!element) return nullptr;
    auto found = handles.find(element);
    if (found != handles.end()) return found->second.get();
    auto slot = std::make_shared<Slot>();
    slot->node = element;
    slot->tree = this;
    // Uses new directly because the constructor is private to Element and its friends, which
    // std::make_unique is not.
    std::unique_ptr<Element> handle(new Element(slot));
    Element* result = handle.get();
    handles.emplace(element, std::move(handle));
    return result;
  }

  // Detaches the handles of `top` and everything below it, before those nodes are freed.
  void Retire(tinyxml2::XMLNode* top) {
    if (handles.empty()) return;
    for (tinyxml2::XMLNode* node = top; node; node = NextInSubtree(node, top)) {
      // ToElement gives null for text and comment nodes. Wrap never stores a null key, so those
      // nodes simply miss here.
      auto found = handles.find(node->ToElement());
      if (found == handles.end()) continue;
      Detach(*found->second);
      // Moves ownership without moving the Element object, so an Element* the caller still holds
      // stays a valid pointer.
      retired.push_back(std::move(found->second));
      handles.erase(found);
    }
  }

  void RetireChildren(tinyxml2::XMLNode* parent) {
    for (tinyxml2::XMLNode* child = parent->FirstChild(); child; child = child->NextSibling()) Retire(child);
  }

  // Pre-order walk without recursion.
  static tinyxml2::XMLNode* NextInSubtree(tinyxml2::XMLNode* node, const tinyxml2::XMLNode* top) {
    // For a top with children a and b, where a has a child c, the order is top, a, c, b. From b
    // the climb reaches top and ends the walk, so siblings of top are never visited.
    if (node->FirstChild()) return node->FirstChild();
    while (node != top) {
      if (node->NextSibling()) return node->NextSibling();
      node = node->Parent();
    }
    return nullptr;
  }

  static void Detach(Element& handle) {
    handle.m_slot->node = nullptr;
    handle.m_slot->tree = nullptr;
  }
};

}  // namespace detail

using detail::Tree;

namespace {

// The deepest element nesting that the XML library still parses, content included.
const int kMaxDepth = TINYXML2_MAX_ELEMENT_DEPTH - 2;

bool IsAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative and never
    // compare as 0x80 or more.
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

std::basic_string<WCHAR> ToWide(UINT codePage, DWORD flags, const char* text, size_t length) {
  // Windows conversion functions take lengths as int, so a longer text is refused before its size
  // could be cut down.
  if (length > size_t(INT_MAX)) throw Exception("Text too long for the XML document");
  return TextToWide(text, length, codePage, flags);
}

std::string FromWide(UINT codePage, const std::basic_string<WCHAR>& wide) {
  std::string text;
  WideToText(wide.data(), wide.size(), codePage, text);
  return text;
}

// Callers' texts are ANSI; the tree holds UTF-8.
std::string ToUtf8(const std::string& ansi) {
  // ASCII bytes are the same in both encodings, so the common case skips the trip through UTF-16.
  if (IsAscii(ansi.data(), ansi.size())) return ansi;
  return FromWide(CP_UTF8, ToWide(CP_ACP, 0, ansi.data(), ansi.size()));
}

std::string ToAnsi(const char* utf8) {
  if (!utf8) return std::string();
  size_t length = std::strlen(utf8);
  if (IsAscii(utf8, length)) return std::string(utf8, length);
  // Kept so that the fallback below, which counts as a normal result, leaves the thread's last
  // error as it was.
  DWORD savedError = GetLastError();
  // The flag asks for failure on malformed UTF-8 instead of replacement characters; that failure
  // is what selects the fallback.
  std::basic_string<WCHAR> wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length);
  // An empty input has already returned through the ASCII path, so an empty result here is taken
  // to mean that the conversion failed.
  if (wide.empty()) {
    // Not UTF-8: most likely already in a single-byte code page, so keep the bytes.
    SetLastError(savedError);
    return std::string(utf8, length);
  }
  return FromWide(CP_ACP, wide);
}

// A message in the form of the library's own, for the failures it cannot report itself.
std::string LibraryStyleError(tinyxml2::XMLError error, const std::string& detail) {
  char head[128];
  std::snprintf(head, sizeof head, "Error=%s ErrorID=%d (0x%x) Line number=0: ",
                tinyxml2::XMLDocument::ErrorIDToName(error), int(error), unsigned(error));
  // The detail is appended outside the fixed buffer, so a long path is not cut off.
  return head + detail;
}

// Element depth below the document: a top-level element is at depth 1.
int DepthOf(const tinyxml2::XMLNode* node) {
  int depth = 0;
  // The document itself has depth 0, and a child of a top-level element has depth 2. A node that
  // is not linked in ends the loop at its null parent.
  for (; node && !node->ToDocument(); node = node->Parent()) ++depth;
  return depth;
}

// Levels of elements in the subtree of `top`, `top` counted.
int HeightOf(const tinyxml2::XMLNode* top) {
  int height = 0, depth = 1;
  const tinyxml2::XMLNode* node = top;
  while (node) {
    // Only elements raise the height: an element holding just text has height 1, although the text
    // node is visited at depth 2.
    if (node->ToElement() && depth > height) height = depth;
    if (node->FirstChild()) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    // Climbs until a sibling is available, undoing one level per step, but not above top, whose
    // siblings are outside the subtree.
    while (node != top && !node->NextSibling()) {
      node = node->Parent();
      --depth;
    }
    node = node == top ? nullptr : node->NextSibling();
  }
  return height;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

template <class T>
void StreamRead(const std::string& text, T* out, const char* typeName, bool isUnsigned) {
  std::istringstream in(text);
  // The classic locale keeps the decimal point a '.' and allows no digit grouping, whatever global
  // locale the program has set.
  in.imbue(std::locale::classic());
  if (isUnsigned) {
    in >> std::ws;
    // Stream extraction accepts a minus sign for unsigned types and wraps the value, so "-1" would
    // read as 4294967295 in a 32-bit type.
    if (in.peek() == '-') throw Exception("Cannot convert " + Quoted(text) + " to " + typeName);
  }
  T value{};
  in >> value;
  // Trailing characters are not an error: "12px" gives 12. The caller's variable is written only
  // after this check, so a failure leaves it unchanged.
  if (in.fail()) throw Exception("Cannot convert " + Quoted(text) + " to " + typeName);
  *out = value;
}

template <class T>
std::string StreamWrite(const T& value) {
  std::ostringstream out;
  // Matches the locale StreamRead uses, so written numbers can be read back, though rounded:
  // 1234567.0 becomes "1.23457e+06".
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace

// ---- Exception ----

Exception::Exception(const std::string& details) : m_details(details) {}

const char* Exception::what() const noexcept { return m_details.c_str(); }

// ---- conversions ----

void FromString(const std::string& text, std::string* out) { *out = text; }
void FromString(const std::string& text, int* out) { StreamRead(text, out, "int", false); }
void FromString(const std::string& text, unsigned int* out) { StreamRead(text, out, "unsigned int", true); }
void FromString(const std::string& text, short* out) { StreamRead(text, out, "short", false); }
void FromString(const std::string& text, unsigned short* out) { StreamRead(text, out, "unsigned short", true); }
void FromString(const std::string& text, long* out) { StreamRead(text, out, "long", false); }
void FromString(const std::string& text, unsigned long* out) { StreamRead(text, out, "unsigned long", true); }
void FromString(const std::string& text, long long* out) { StreamRead(text, out, "long long", false); }
void FromString(const std::string& text, unsigned long long* out) {
  StreamRead(text, out, "unsigned long long", true);
}
void FromString(const std::string& text, double* out) { StreamRead(text, out, "double", false); }
void FromString(const std::string& text, float* out) { StreamRead(text, out, "float", false); }

void FromString(const std::string& text, bool* out) {
  size_t first = text.find_first_not_of(" \t\r\n");
  size_t last = text.find_last_not_of(" \t\r\n");
  // Blank text becomes an empty word and ends in the exception below. Unlike the numeric readers,
  // the whole trimmed text must match: " TRUE " is accepted, "1.0" is not.
  std::string word = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  if (word == "1" || word == "true") {
    *out = true;
  } else if (word == "0" || word == "false") {
    *out = false;
  } else {
    throw Exception("Cannot convert " + Quoted(text) + " to bool");
  }
}

std::string ToString(const std::string& value) { return value; }
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and ranks above building a std::string.
std::string ToString(const char* value) { return value ? value : ""; }
std::string ToString(int value) { return std::to_string(value); }
std::string ToString(unsigned int value) { return std::to_string(value); }
std::string ToString(long value) { return std::to_string(value); }
std::string ToString(unsigned long value) { return std::to_string(value); }
std::string ToString(long long value) { return std::to_string(value); }
std::string ToString(unsigned long long value) { return std::to_string(value); }
// Uses a stream because std::to_string has fixed six decimals: 1e-7 would become "0.000000"
// instead of "1e-07".
std::string ToString(double value) { return StreamWrite(value); }
std::string ToString(float value) { return StreamWrite(value); }
std::string ToString(bool value) { return value ? "true" : "false"; }

// ---- Node ----

Node::~Node() = default;

Element* Node::FirstChildElement(const std::string& name, bool throwIfNoChildren) const {
  std::string utf8 = ToUtf8(name);
  // A null name makes the library match any element, whereas an empty string would be compared as
  // a name.
  tinyxml2::XMLElement* child = XmlNode()->FirstChildElement(name.empty() ? nullptr : utf8.c_str());
  if (!child) {
    if (!throwIfNoChildren) return nullptr;
    throw Exception(Describe() + " has no child element" + (name.empty() ? "" : " " + Quoted(name)));
  }
  return GetTree().Wrap(child);
}

Element* Node::InsertEndChild(const Element& child) {
  tinyxml2::XMLElement* source = child.XmlElement();
  tinyxml2::XMLNode* parent = XmlNode();
  // Checked before cloning, so a refusal leaves the target tree untouched. A parent at depth 3
  // taking a subtree of height 2 gives a deepest level of 5.
  if (DepthOf(parent) + HeightOf(source) > kMaxDepth) {
    throw Exception("Cannot add " + child.Describe() + " to " + Describe() + ": elements would nest deeper than " +
                    std::to_string(kMaxDepth) + " levels");
  }
  Tree& tree = GetTree();
  // The library links only nodes that belong to the same document, so the copy is allocated in the
  // target's. It is complete before it is linked, so an element can even be inserted into itself.
  tinyxml2::XMLNode* copy = source->DeepClone(&tree.xml);
  if (!parent->InsertEndChild(copy)) {
    tree.xml.DeleteNode(copy);
    throw Exception("Cannot add " + child.Describe() + " to " + Describe());
  }
  return tree.Wrap(copy->ToElement());
}

Element* Node::LinkEndChild(Element* child) {
  if (!child) throw Exception("LinkEndChild: no element given");
  Element* inserted = InsertEndChild(*child);
  // A tree's own handle must keep its slot, or the map would return it for a node it no longer
  // refers to. Only an object of the caller's is pointed at the inserted node; copies made of it
  // earlier still refer to the old one.
  if (!child->m_isHandle) {
    child->m_slot = inserted->m_slot;
    // When parent and child share one private tree, dropping this reference could free the tree
    // that holds the new node. In other cases the target tree's lifetime now decides how long the
    // element stays usable.
    if (child->m_own.get() != &GetTree()) child->m_own.reset();
  }
  return inserted;
}

Element* Node::ReplaceChild(Element* replaceThis, const Element& withThis) {
  tinyxml2::XMLElement* old = CheckedChild(replaceThis, "ReplaceChild");
  tinyxml2::XMLElement* source = withThis.XmlElement();
  tinyxml2::XMLNode* parent = XmlNode();
  if (DepthOf(parent) + HeightOf(source) > kMaxDepth) {
    throw Exception("Cannot put " + withThis.Describe() + " into " + Describe() + ": elements would nest deeper than " +
                    std::to_string(kMaxDepth) + " levels");
  }
  Tree& tree = GetTree();
  // Copy first: the replacement may lie inside the element that goes.
  tinyxml2::XMLNode* copy = source->DeepClone(&tree.xml);
  // Inserting right after the old child keeps the position: [a, old, b] becomes [a, old, copy, b],
  // then [a, copy, b].
  if (!parent->InsertAfterChild(old, copy)) {
    tree.xml.DeleteNode(copy);
    throw Exception("Cannot put " + withThis.Describe() + " into " + Describe());
  }
  // From here on withThis may itself be detached, if it lay inside the old child, so neither it
  // nor source is used again.
  tree.Retire(old);
  parent->DeleteChild(old);
  return tree.Wrap(copy->ToElement());
}

void Node::RemoveChild(Element* child) {
  tinyxml2::XMLElement* old = CheckedChild(child, "RemoveChild");
  GetTree().Retire(old);
  XmlNode()->DeleteChild(old);
}

void Node::Clear() {
  tinyxml2::XMLNode* node = XmlNode();
  // Must come before the deletion, because it follows the child links to find the handles.
  GetTree().RetireChildren(node);
  node->DeleteChildren();
}

bool Node::NoChildren() const { return XmlNode()->NoChildren(); }

std::string Node::Print() const {
  tinyxml2::XMLPrinter printer;
  XmlNode()->Accept(&printer);
  return ToAnsi(printer.CStr());
}

tinyxml2::XMLElement* Node::CheckedChild(const Element* child, const char* operation) const {
  if (!child) throw Exception(std::string(operation) + ": no element given");
  tinyxml2::XMLElement* node = child->XmlElement();
  // Compares direct parents, so a grandchild or an element of another tree is rejected before the
  // caller changes anything.
  if (node->Parent() != XmlNode()) throw Exception(child->Describe() + " is not a child of " + Describe());
  return node;
}

// ---- Document ----

Document::Document() : Document(std::string()) {}

// The back pointer stays valid because a Document can be neither copied nor moved.
Document::Document(const std::string& name) : m_tree(new Tree), m_name(name) { m_tree->owner = this; }

// Defined here because unique_ptr needs the complete Tree type to delete it, and the header only
// declares it.
Document::~Document() = default;

tinyxml2::XMLNode* Document::XmlNode() const { return &m_tree->xml; }

std::string Document::Describe() const { return m_name.empty() ? "The document" : "Document " + Quoted(m_name); }

void Document::ThrowParseError() const { throw Exception(ToAnsi(m_tree->xml.ErrorStr())); }

void Document::LoadFile(const std::string& path) {
  // Detaches the handles before the library discards the old nodes, and leaves the document empty
  // even if the file cannot be opened.
  Clear();
  // Opened without denying others access, so a file that another program is using can still be
  // read if that program's sharing mode allows it.
  FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYNO);
  if (!file) {
    tinyxml2::XMLError error =
        errno == ENOENT ? tinyxml2::XML_ERROR_FILE_NOT_FOUND : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    throw Exception(LibraryStyleError(error, "filename=" + path));
  }
  tinyxml2::XMLError result = m_tree->xml.LoadFile(file);
  // Closed before the result is examined, since ThrowParseError would otherwise leave the file
  // open.
  std::fclose(file);
  if (result != tinyxml2::XML_SUCCESS) ThrowParseError();
}

bool Document::Parse(const std::string& text, bool throwIfParseError) {
  Clear();
  std::string utf8 = ToUtf8(text);
  // Empty text counts as a failure: the library reports an empty document.
  if (m_tree->xml.Parse(utf8.data(), utf8.size()) == tinyxml2::XML_SUCCESS) return true;
  if (throwIfParseError) ThrowParseError();
  return false;
}

void Document::SaveFile(const std::string& path) const {
  // Opening for writing truncates the file at once, so a later write failure does not bring the
  // old content back.
  FILE* file = _fsopen(path.c_str(), "wb", _SH_DENYWR);
  if (!file) throw Exception(LibraryStyleError(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, "filename=" + path));
  m_tree->xml.SaveFile(file);
  bool failed = std::ferror(file) != 0;
  // Buffered data may reach the disk only on closing, so a full disk can first show up here. The
  // call runs even after an earlier error, so the file is always closed.
  if (std::fclose(file) != 0) failed = true;
  if (failed) throw Exception("Could not write the XML file " + Quoted(path));
}

// ---- Element ----

Element::Element(const std::string& name) : m_own(std::make_shared<Tree>()) {
  tinyxml2::XMLElement* root = m_own->xml.NewElement(ToUtf8(name).c_str());
  m_own->xml.InsertEndChild(root);
  // Shares the slot of the tree's own handle, so both are detached together when the node goes.
  m_slot = m_own->Wrap(root)->m_slot;
}

// m_own stays empty: a handle owned by the tree that also held the tree would keep it alive
// forever.
Element::Element(std::shared_ptr<detail::Slot> slot) : m_slot(std::move(slot)), m_isHandle(true) {}

Element::Element(std::shared_ptr<Tree> own, tinyxml2::XMLElement* root) : m_own(std::move(own)) {
  m_slot = m_own->Wrap(root)->m_slot;
}

// m_isHandle is left false, so a copy of a looked-up handle counts as the caller's object in
// LinkEndChild. Such a copy has no m_own and does not keep the document alive.
Element::Element(const Element& other) : Node(other), m_slot(other.m_slot), m_own(other.m_own) {}

Element::~Element() = default;

tinyxml2::XMLElement* Element::XmlElement() const {
  if (!m_slot->node) {
    throw Exception("The element no longer exists: it was removed from its document, or the document is gone");
  }
  return m_slot->node;
}

tinyxml2::XMLNode* Element::XmlNode() const { return XmlElement(); }

Tree& Element::GetTree() const {
  // Called for its exception: node and tree are set and cleared together, so once this returns the
  // tree pointer is not null.
  XmlElement();
  return *m_slot->tree;
}

std::string Element::Describe() const {
  // Reads the slot directly instead of calling XmlElement, which would throw for a detached
  // element while a message is being built.
  return m_slot->node ? "Element " + Quoted(ToAnsi(m_slot->node->Name())) : "A removed element";
}

std::string Element::Value() const { return ToAnsi(XmlElement()->Name()); }

void Element::SetValue(const std::string& name) { XmlElement()->SetName(ToUtf8(name).c_str()); }

bool Element::ReadText(std::string* text, bool throwIfNotFound) const {
  const char* found = XmlElement()->GetText();
  if (!found) {
    if (throwIfNotFound) throw Exception(Describe() + " has no text");
    text->clear();
    return false;
  }
  *text = ToAnsi(found);
  return true;
}

std::string Element::GetText(bool throwIfNotFound) const {
  std::string text;
  ReadText(&text, throwIfNotFound);
  return text;
}

std::string Element::GetTextOrDefault(const std::string& defaultValue) const {
  std::string text;
  // The default applies only when no text is found, not when the text found is empty.
  return ReadText(&text, false) ? text : defaultValue;
}

void Element::SetTextString(const std::string& text) { XmlElement()->SetText(ToUtf8(text).c_str()); }

bool Element::ReadAttribute(const std::string& name, std::string* text, bool throwIfNotFound) const {
  const char* found = XmlElement()->Attribute(ToUtf8(name).c_str());
  if (!found) {
    if (throwIfNotFound) throw Exception(Describe() + " has no attribute " + Quoted(name));
    text->clear();
    return false;
  }
  *text = ToAnsi(found);
  return true;
}

std::string Element::GetAttribute(const std::string& name, bool throwIfNotFound) const {
  std::string text;
  ReadAttribute(name, &text, throwIfNotFound);
  return text;
}

std::string Element::GetAttributeOrDefault(const std::string& name, const std::string& defaultValue) const {
  std::string text;
  // An attribute present with an empty value returns "", not the default.
  return ReadAttribute(name, &text, false) ? text : defaultValue;
}

void Element::SetAttributeString(const std::string& name, const std::string& value) {
  XmlElement()->SetAttribute(ToUtf8(name).c_str(), ToUtf8(value).c_str());
}

bool Element::HasAttribute(const std::string& name) const {
  return XmlElement()->Attribute(ToUtf8(name).c_str()) != nullptr;
}

void Element::RemoveAttribute(const std::string& name) { XmlElement()->DeleteAttribute(ToUtf8(name).c_str()); }

Element* Element::NextSiblingElement(const std::string& name, bool throwIfNoSiblings) const {
  std::string utf8 = ToUtf8(name);
  tinyxml2::XMLElement* next = XmlElement()->NextSiblingElement(name.empty() ? nullptr : utf8.c_str());
  if (!next) {
    if (!throwIfNoSiblings) return nullptr;
    throw Exception(Describe() + " has no next sibling element" + (name.empty() ? "" : " " + Quoted(name)));
  }
  return GetTree().Wrap(next);
}

Element* Element::Parent(bool throwIfNoParent) const {
  tinyxml2::XMLNode* parent = XmlElement()->Parent();
  // The parent of a top-level element is the document node, which is not an element, so it ends up
  // as null here.
  tinyxml2::XMLElement* element = parent ? parent->ToElement() : nullptr;
  if (!element) {
    if (!throwIfNoParent) return nullptr;
    throw Exception(Describe() + " has no parent element");
  }
  return GetTree().Wrap(element);
}

Document* Element::GetDocument() const { return GetTree().owner; }

Element Element::Clone() const {
  tinyxml2::XMLElement* source = XmlElement();
  auto tree = std::make_shared<Tree>();
  tinyxml2::XMLNode* copy = source->DeepClone(&tree->xml);
  // No depth check is needed, as the copy sits at the top level and so lies no deeper than its
  // source did.
  tree->xml.InsertEndChild(copy);
  return Element(std::move(tree), copy->ToElement());
}

void Element::ThrowConversion(const char* what, const Exception& e) const {
  // Builds messages such as "attribute 'ID' of Element 'System': Cannot convert 'x' to int".
  throw Exception(std::string(what) + " of " + Describe() + ": " + e.m_details);
}

}  // namespace ticpp
