// An object wrapper over tinyxml2 in the style of ticpp: documents, elements as handles onto
// their nodes, child iteration, typed attribute and text access, and one exception type that
// carries the XML library's own message.
//
// Ownership
// - A Document owns its XML tree and every Element object it hands out. Lookups return
//   `Element*`; the same node always gives the same pointer. The caller never deletes it.
// - Such a pointer stays usable until its document is destroyed. When its node leaves the tree
//   (RemoveChild, ReplaceChild, Clear, Parse, LoadFile) the handle is kept but detached: using it
//   throws ticpp::Exception instead of touching freed memory.
// - `Element e("name")` makes a standalone element that lives in a private tree of its own, shared
//   by the copies of `e` and freed with the last of them. Copying an Element copies the handle,
//   never the content; Clone() copies the content.
// - Inserting (InsertEndChild, LinkEndChild, ReplaceChild) always deep-copies the given element
//   into the target tree, so nodes never move between trees and nothing has two owners.
//   LinkEndChild does not take the Element object itself: pass an object you own (typically on
//   the stack), never `new Element(...)`.
//
// Texts
// - Every text given to or returned by the wrapper (names, attribute values, element texts,
//   Parse input, Print output, exception messages) is in the ANSI code page. The tree holds UTF-8,
//   and files are read and written as UTF-8; the conversion happens here and nowhere else.
//   Characters the ANSI code page lacks come back as '?'; bytes in the tree that are not valid
//   UTF-8 (a file written in another encoding) are passed through unchanged.
//
// Limits
// - Parsing refuses elements nested deeper than the XML library allows, and inserting refuses to
//   build a tree deeper than that, so whatever is saved can be loaded again.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <type_traits>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

namespace ticpp {

// The wrapper's one exception type. `m_details` is the message: for parse and file errors the
// XML library's own error text with its error name and line.
class Exception : public std::exception {
 public:
  explicit Exception(const std::string& details);
  const char* what() const noexcept override;

  std::string m_details;
};

// Text to value and back. FromString reads like stream extraction (leading white space skipped,
// the number taken from the start of the text) and throws ticpp::Exception when the text does
// not start with a number of the type, is out of its range, or is negative for an unsigned type.
// bool reads "1", "0", "true" or "false" (any letter case) and writes "true" or "false". Real
// numbers are written as an output stream writes them by default (six significant digits).
void FromString(const std::string& text, std::string* out);
void FromString(const std::string& text, int* out);
void FromString(const std::string& text, unsigned int* out);
void FromString(const std::string& text, short* out);
void FromString(const std::string& text, unsigned short* out);
void FromString(const std::string& text, long* out);
void FromString(const std::string& text, unsigned long* out);
void FromString(const std::string& text, long long* out);
void FromString(const std::string& text, unsigned long long* out);
void FromString(const std::string& text, double* out);
void FromString(const std::string& text, float* out);
void FromString(const std::string& text, bool* out);

std::string ToString(const std::string& value);
std::string ToString(const char* value);  // null gives ""
std::string ToString(int value);
std::string ToString(unsigned int value);
std::string ToString(long value);
std::string ToString(unsigned long value);
std::string ToString(long long value);
std::string ToString(unsigned long long value);
std::string ToString(double value);
std::string ToString(float value);
std::string ToString(bool value);

class Document;
class Element;

namespace detail {
struct Tree;
struct Slot;
}  // namespace detail

// What documents and elements share: their child elements.
class Node {
 public:
  virtual ~Node();

  // The first child element, or with a name the first child element of that name. When there
  // is none: throws, or gives null when `throwIfNoChildren` is false.
  Element* FirstChildElement(const std::string& name = "", bool throwIfNoChildren = true) const;

  // Appends a deep copy of `child` as the last child; gives the inserted element.
  Element* InsertEndChild(const Element& child);

  // As InsertEndChild; afterwards an Element object of the caller's refers to the inserted
  // element, as if it had been handed over. A pointer handed out by a lookup keeps its node.
  Element* LinkEndChild(Element* child);

  // Puts a deep copy of `withThis` in the place of the child `replaceThis` (which is detached
  // and freed); gives the new element. `withThis` may lie inside `replaceThis`.
  Element* ReplaceChild(Element* replaceThis, const Element& withThis);

  // Removes and frees the child `child` with its subtree.
  void RemoveChild(Element* child);

  // Removes all children.
  void Clear();

  bool NoChildren() const;

  // The node and its subtree as XML text.
  std::string Print() const;

 protected:
  Node() = default;
  Node(const Node&) = default;

  virtual tinyxml2::XMLNode* XmlNode() const = 0;  // throws when detached
  virtual detail::Tree& GetTree() const = 0;
  virtual std::string Describe() const = 0;  // for messages; never throws

 private:
  tinyxml2::XMLElement* CheckedChild(const Element* child, const char* operation) const;

  friend class Element;
  friend struct detail::Tree;
};

// An XML document. The name given at construction is the document's value, and the file that
// LoadFile and SaveFile use when they are given none.
class Document : public Node {
 public:
  Document();
  explicit Document(const std::string& name);
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string Value() const { return m_name; }
  void SetValue(const std::string& name) { m_name = name; }

  // Reads a UTF-8 file (Windows path). On failure throws, and the document is left empty.
  void LoadFile(const std::string& path);
  void LoadFile() { LoadFile(m_name); }

  // Parses an ANSI text. On failure throws (or, with `throwIfParseError` false, returns false),
  // and the document is left empty.
  bool Parse(const std::string& text, bool throwIfParseError = true);

  // Writes the document as UTF-8 (Windows path), replacing the file.
  void SaveFile(const std::string& path) const;
  void SaveFile() const { SaveFile(m_name); }

 protected:
  tinyxml2::XMLNode* XmlNode() const override;
  detail::Tree& GetTree() const override { return *m_tree; }
  std::string Describe() const override;

 private:
  void ThrowParseError() const;

  std::unique_ptr<detail::Tree> m_tree;
  std::string m_name;
};

// A handle onto one element node (see Ownership above).
class Element : public Node {
 public:
  // A standalone element of that name, in a private tree of its own.
  explicit Element(const std::string& name);
  template <class T>
  Element(const std::string& name, const T& text) : Element(name) {
    SetText(text);
  }
  Element(const Element& other);  // the same node
  Element& operator=(const Element&) = delete;
  ~Element() override;

  // The element's name.
  std::string Value() const;
  void SetValue(const std::string& name);

  // The element's text (its first child, when that is text). When there is none: throws, or
  // gives "" when `throwIfNotFound` is false.
  std::string GetText(bool throwIfNotFound = true) const;
  std::string GetTextOrDefault(const std::string& defaultValue) const;
  // The text converted into `value`; false (value unchanged) when there is none and
  // `throwIfNotFound` is false. A text that does not convert always throws.
  template <class T>
  bool GetText(T* value, bool throwIfNotFound = true) const {
    std::string text;
    if (!ReadText(&text, throwIfNotFound)) return false;
    Convert(text, value, "text");
    return true;
  }
  template <class T, class D>
  void GetTextOrDefault(T* value, const D& defaultValue) const {
    if (!GetText(value, false)) *value = defaultValue;
  }
  template <class T>
  void SetText(const T& value) {
    SetTextString(ticpp::ToString(value));
  }

  // The attribute's text. When it is missing: throws, or gives "" when `throwIfNotFound` is false.
  std::string GetAttribute(const std::string& name, bool throwIfNotFound = true) const;
  std::string GetAttributeOrDefault(const std::string& name, const std::string& defaultValue) const;
  // The attribute converted into `value`; false (value unchanged) when it is missing and
  // `throwIfNotFound` is false. A value that does not convert always throws.
  template <class T>
  bool GetAttribute(const std::string& name, T* value, bool throwIfNotFound = true) const {
    std::string text;
    if (!ReadAttribute(name, &text, throwIfNotFound)) return false;
    Convert(text, value, ("attribute '" + name + "'").c_str());
    return true;
  }
  template <class T, class D>
  void GetAttributeOrDefault(const std::string& name, T* value, const D& defaultValue) const {
    if (!GetAttribute(name, value, false)) *value = defaultValue;
  }
  template <class T>
  void SetAttribute(const std::string& name, const T& value) {
    SetAttributeString(name, ticpp::ToString(value));
  }
  bool HasAttribute(const std::string& name) const;
  void RemoveAttribute(const std::string& name);

  // The next sibling element (of that name, when given). When there is none: throws, or gives
  // null when `throwIfNoSiblings` is false.
  Element* NextSiblingElement(const std::string& name = "", bool throwIfNoSiblings = true) const;

  // The parent element. A top-level element (or a standalone one) has none: throws, or gives
  // null when `throwIfNoParent` is false.
  Element* Parent(bool throwIfNoParent = true) const;

  // The document the element belongs to; null for a standalone element's private tree.
  Document* GetDocument() const;

  // A standalone deep copy.
  Element Clone() const;

 protected:
  tinyxml2::XMLNode* XmlNode() const override;
  detail::Tree& GetTree() const override;
  std::string Describe() const override;

 private:
  explicit Element(std::shared_ptr<detail::Slot> slot);  // a tree's own handle
  Element(std::shared_ptr<detail::Tree> own, tinyxml2::XMLElement* root);  // standalone

  tinyxml2::XMLElement* XmlElement() const;
  bool ReadText(std::string* text, bool throwIfNotFound) const;
  bool ReadAttribute(const std::string& name, std::string* text, bool throwIfNotFound) const;
  void SetTextString(const std::string& text);
  void SetAttributeString(const std::string& name, const std::string& value);
  template <class T>
  void Convert(const std::string& text, T* value, const char* what) const {
    try {
      ticpp::FromString(text, value);
    } catch (const Exception& e) {
      ThrowConversion(what, e);
    }
  }
  [[noreturn]] void ThrowConversion(const char* what, const Exception& e) const;

  std::shared_ptr<detail::Slot> m_slot;
  std::shared_ptr<detail::Tree> m_own;  // set for a standalone element and its copies
  bool m_isHandle = false;              // owned by its tree (handed out as Element*)

  friend class Node;
  friend struct detail::Tree;
};

// Iterates over the child elements of a document or element, or over those of one name:
//   ticpp::Iterator<ticpp::Element> child("System");
//   for (child = child.begin(parent); child != child.end(); ++child) child->GetAttribute("ID");
template <class T>
class Iterator {
  static_assert(std::is_same<T, Element>::value, "ticpp::Iterator iterates over elements");

 public:
  explicit Iterator(const std::string& name = "") : m_p(nullptr), m_name(name) {}
  Iterator(T* element, const std::string& name = "") : m_p(element), m_name(name) {}

  T* begin(const Node* parent) const { return parent ? parent->FirstChildElement(m_name, false) : nullptr; }
  T* end() const { return nullptr; }

  Iterator& operator=(T* element) {
    m_p = element;
    return *this;
  }
  // Past the last element the iterator stays at end().
  Iterator& operator++() {
    if (m_p) m_p = m_p->NextSiblingElement(m_name, false);
    return *this;
  }
  Iterator operator++(int) {
    Iterator before(*this);
    ++*this;
    return before;
  }

  bool operator==(const T* element) const { return m_p == element; }
  bool operator!=(const T* element) const { return m_p != element; }
  bool operator==(const Iterator& other) const { return m_p == other.m_p; }
  bool operator!=(const Iterator& other) const { return m_p != other.m_p; }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }

 private:
  T* m_p;
  std::string m_name;
};

}  // namespace ticpp
