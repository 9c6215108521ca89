#pragma once
// The reader of the menus' screen and macro files: a whole file in, a tree of XmlNodes
// out (XmlNode.h), or null with one error line that names the file and, where it can,
// the line and the element. A damaged file never ends the game.
//
// The files are plain XML with these rules for what the menus see:
// - exactly one top-level element, the screen (or the macro);
// - names and attribute values as written; entities stay as written ("&lt;" reaches the
//   text display, which shows it as "<"); in attribute values "[" stands for "<" and "]"
//   for ">" (a colour tag inside a value is written "[color ...]"), element text keeps
//   them;
// - an element's text is the text between its tags (around its children too), each line
//   trimmed of blanks and tabs and the lines joined with nothing between: "two words" on
//   one line keep their blank, on two lines they are joined;
// - comments, declarations and processing instructions are dropped.
// Refused, with the line: an unquoted value, a missing "=", a repeated attribute, a
// comment inside a tag, a tag left open or closed by another name, a NUL byte, elements
// nested more than kMaxDepth deep; without a line: an empty file, a file without an
// element, a second top-level element (with its line), a file over kMaxFileBytes.
#include "frontend/menu/XmlNode.h"

#include <memory>
#include <string>

class File;

class XmlParser {
public:
    static constexpr int kMaxFileBytes = 1024 * 1024;
    // Elements inside elements; one more is refused (so every walk over a tree is bounded).
    static constexpr int kMaxDepth = 98;

    // Reads the rest of the open file; `name` is the file's name for the log lines and
    // the root's GetFileName. The caller closes the file.
    static std::unique_ptr<XmlNode> Parse(File& file, const std::string& name);
    // The same over bytes in memory.
    static std::unique_ptr<XmlNode> ParseText(const std::string& bytes, const std::string& name);
    // Opens the game file (archives searched), reads and closes it. A missing file gives
    // null, with an error line only when `reportMissing` is set.
    static std::unique_ptr<XmlNode> ParseGameFile(const std::string& name, bool reportMissing);
};
