// The screen files are parsed by tinyxml2, which stays inside this file: what it reads is
// copied into XmlNodes, the one form the menus know.
#include "frontend/menu/XmlParser.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

// tinyxml2 words the element of an error "XMLElement name=<name>".
constexpr const char* kElementMark = "name=";

// Attribute values write "<" and ">" as "[" and "]".
std::string ValueAsMeant(std::string value) {
    // Works in place, one character for one, so the length stays the same: "[color 1 2 3]x"
    // becomes "<color 1 2 3>x".
    for (char& c : value) {
        if (c == '[') {
            c = '<';
        } else if (c == ']') {
            c = '>';
        }
    }
    return value;
}

// The line feed is not in the set because JoinedLines has already split at it; the carriage return
// is, so files with Windows line ends give the same text.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Each line trimmed, the lines joined with nothing between.
std::string JoinedLines(const std::string& text) {
    std::string joined;
    size_t start = 0;
    // The comparison includes text.size(), so the piece after the last line feed is handled even
    // when it is empty. That piece sets end to text.size(), which puts start one past it and ends
    // the loop. " two \r\n words" gives "twowords".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        size_t first = start, last = end;
        while (first < last && IsTrimmed(text[first])) {
            ++first;
        }
        // Stopping at first makes a line of blanks an empty range, which appends nothing.
        while (last > first && IsTrimmed(text[last - 1])) {
            --last;
        }
        joined.append(text, first, last - first);
        start = end + 1;
    }
    return joined;
}

// Copies depth first, one call inside another for each level of nesting. The copy holds no pointer
// into the tinyxml2 document, so it can outlive it.
std::unique_ptr<XmlNode> CopyElement(const tinyxml2::XMLElement& element) {
    auto node = std::make_unique<XmlNode>(element.Name(), element.GetLineNum());
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        node->AddAttribute(attribute->Name(), ValueAsMeant(attribute->Value()));
    }
    // The pieces around child elements are collected first and trimmed as one text at the end, so
    // the blanks beside a child in mid-line survive: "a <b/>c" gives "a c".
    std::string text;
    for (const tinyxml2::XMLNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (const tinyxml2::XMLElement* childElement = child->ToElement()) {
            node->AddChild(CopyElement(*childElement));
        } else if (const tinyxml2::XMLText* childText = child->ToText()) {
            text += childText->Value();
        }
    }
    node->SetText(JoinedLines(text));
    return node;
}

void ReportParseError(const tinyxml2::XMLDocument& document, const std::string& name) {
    std::string where = name;
    if (document.ErrorLineNum() > 0) {
        where += " line " + std::to_string(document.ErrorLineNum());
    }
    const std::string detail = document.ErrorStr();
    const size_t mark = detail.find(kElementMark);
    if (mark == std::string::npos) {
        DebugError("XmlParser: %s: %s\n", where.c_str(), document.ErrorName());
        return;
    }
    // Skips the five characters of the mark, so the log shows only what follows "name=".
    DebugError("XmlParser: %s: %s (%s)\n", where.c_str(), document.ErrorName(),
               detail.c_str() + mark + std::char_traits<char>::length(kElementMark));
}

} // namespace

std::unique_ptr<XmlNode> XmlParser::ParseText(const std::string& bytes, const std::string& name) {
    if (bytes.size() > size_t(kMaxFileBytes)) {
        DebugError("XmlParser: %s: %zu bytes, more than a screen file may hold (%d)\n", name.c_str(),
                   bytes.size(), kMaxFileBytes);
        return nullptr;
    }
    // With false, tinyxml2 leaves entities undecoded. Whitespace is preserved because JoinedLines
    // needs the line feeds to tell a line break from a blank.
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        ReportParseError(document, name);
        return nullptr;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root) {
        DebugError("XmlParser: %s: no element\n", name.c_str());
        return nullptr;
    }
    // tinyxml2 itself accepts several top-level elements, so the rule of one root has to be
    // checked here.
    if (const tinyxml2::XMLElement* second = root->NextSiblingElement()) {
        DebugError("XmlParser: %s line %d: a second top-level element (%s)\n", name.c_str(),
                   second->GetLineNum(), second->Name());
        return nullptr;
    }
    std::unique_ptr<XmlNode> tree = CopyElement(*root);
    tree->SetFileName(name);
    return tree;
}

std::unique_ptr<XmlNode> XmlParser::Parse(File& file, const std::string& name) {
    const int length = file.Length() - file.Tell();
    if (length > kMaxFileBytes) {
        DebugError("XmlParser: %s: %d bytes, more than a screen file may hold (%d)\n", name.c_str(), length,
                   kMaxFileBytes);
        return nullptr;
    }
    // A negative length gives an empty buffer and then fails the comparison with read below; a
    // length of 0 passes it and is refused by ParseText.
    std::string bytes(size_t(std::max(0, length)), '\0');
    const int read = bytes.empty() ? 0 : file.Read(bytes.data(), length);
    if (read != length) {
        DebugError("XmlParser: %s: read %d of %d bytes\n", name.c_str(), read, length);
        return nullptr;
    }
    return ParseText(bytes, name);
}

std::unique_ptr<XmlNode> XmlParser::ParseGameFile(const std::string& name, bool reportMissing) {
    File* file = FileSystem::Instance()->Open(name.c_str(), "rb");
    if (!file) {
        if (reportMissing) {
            DebugError("XmlParser: %s: no such file\n", name.c_str());
        }
        return nullptr;
    }
    // The result is held until the file is closed, so a failed parse closes it too.
    std::unique_ptr<XmlNode> tree = Parse(*file, name);
    FileSystem::Instance()->Close(file);
    return tree;
}
