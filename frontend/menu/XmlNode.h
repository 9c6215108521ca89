#pragma once
// One element of a parsed screen or macro file (XmlParser.h reads them): its tag name as
// written, its attributes and child elements in the order of the file, its text, and the
// line it starts on. The root also knows the name of its file, so that any reader of any
// element can say where a fault it meets was written (GetFileName, GetLine).
//
// A name may stand once only among an element's attributes (the reader refuses a
// repeated one). There are no defaults at this level: a missing attribute reads as the
// one shared empty string, and a reader that needs a default asks HasAttribute first.
//
// An element owns its attributes and children; the whole tree belongs to whoever holds
// the root. Macro expansion (Menu.h) changes attribute values in place through SetValue.
#include <memory>
#include <string>
#include <vector>

class XmlAttribute {
public:
    XmlAttribute(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}

    const std::string& GetName() const { return name; }
    const std::string& GetValue() const { return value; }
    void SetValue(const std::string& text) { value = text; }

private:
    std::string name;
    std::string value;
};

class XmlNode {
public:
    explicit XmlNode(std::string name, int line = 0) : name(std::move(name)), line(line) {}
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    const std::string& GetName() const { return name; }
    // The line of the file the element's tag starts on (from 1; 0 when not from a file).
    int GetLine() const { return line; }
    // The file the element was read from: the name the root was given.
    const std::string& GetFileName() const;
    void SetFileName(const std::string& file) { fileName = file; }

    // The attribute of that name (exact, case-sensitive), or null.
    XmlAttribute* FindAttribute(const std::string& attribute);
    const XmlAttribute* FindAttribute(const std::string& attribute) const;
    bool HasAttribute(const std::string& attribute) const { return FindAttribute(attribute) != nullptr; }
    // The attribute's value, or the one shared empty string.
    const std::string& GetAttribute(const std::string& attribute) const;
    int GetAttributeCount() const { return static_cast<int>(attributes.size()); }
    XmlAttribute& GetAttributeAt(int index) { return *attributes[static_cast<size_t>(index)]; }
    const XmlAttribute& GetAttributeAt(int index) const { return *attributes[static_cast<size_t>(index)]; }
    void AddAttribute(const std::string& attribute, const std::string& value);

    int GetChildCount() const { return static_cast<int>(children.size()); }
    XmlNode& GetChild(int index) { return *children[static_cast<size_t>(index)]; }
    const XmlNode& GetChild(int index) const { return *children[static_cast<size_t>(index)]; }
    // Appends the child and returns it.
    XmlNode& AddChild(std::unique_ptr<XmlNode> child);

    const std::string& GetText() const { return text; }
    void SetText(const std::string& content) { text = content; }

private:
    std::string name;
    std::string text;
    std::string fileName; // the root's only
    int line = 0;
    const XmlNode* parent = nullptr;
    std::vector<std::unique_ptr<XmlAttribute>> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;
};
