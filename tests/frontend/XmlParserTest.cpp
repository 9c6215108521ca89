// The screen files' reader over files in memory: what it keeps of a well-formed file, and
// every input it refuses with one log line and no tree, the program running on.
#include "frontend/menu/XmlParser.h"
#include "core/Debug.h"
#include "core/File.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Only a label: no file of this name is opened. The nodes return it from GetFileName and the log
// lines are searched for it.
constexpr const char* kFileName = "data\\common\\Menu\\Screens\\reader.xml";

// The bytes as an open memory file, read as the game reads an archive entry.
std::unique_ptr<XmlNode> ParseMemoryFile(const std::string& bytes) {
    MemFile file;
    // The spare byte is left unset, so only the size passed below tells where the text ends.
    // Nothing here deletes the block; it goes to the file with that call.
    char* block = new char[bytes.size() + 1];
    std::memcpy(block, bytes.data(), bytes.size());
    file.SetBuffer(block, static_cast<int>(bytes.size()), true);
    return XmlParser::Parse(file, kFileName);
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<E>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</E>";
    }
    return text;
}

} // namespace

TEST(XmlParser, KeepsWhatTheMenusRead) {
    // Square brackets in a value come back as angle brackets, in text they stay; entities stay
    // undecoded in both. Text lines lose their outer blanks and are joined with nothing between,
    // so "two" and "words" on separate lines give "twowords", while blanks on either side of a
    // child on the same line both stay.
    struct Case {
        const char* what;
        std::string xml;
        const char* attribute; // null: the root's text
        const char* expected;
    } cases[] = {
        {"brackets in a value", R"(<S v="[color 255]x[/color]"/>)", "v", "<color 255>x</color>"},
        {"brackets in text", "<S>[b]x[/b]</S>", nullptr, "[b]x[/b]"},
        {"double quotes", R"(<S v="one"/>)", "v", "one"},
        {"single quotes", "<S v='one'/>", "v", "one"},
        {"the other quote inside", R"(<S v='say "hi"'/>)", "v", R"(say "hi")"},
        {"two words on one line", "<S>\n    two words  \n</S>", nullptr, "two words"},
        {"two words on two lines", "<S>\n    two\n    words\n</S>", nullptr, "twowords"},
        {"text around a child", "<S>left <T/> right</S>", nullptr, "left  right"},
        {"a comment across lines in text", "<S>one<!-- a\n  b -->two</S>", nullptr, "onetwo"},
        {"a comment opener in a value", R"(<S v="a<!--b"/>)", "v", "a<!--b"},
        {"entities as written", R"(<S v="&lt;">&lt;b&gt; &amp;</S>)", "v", "&lt;"},
        {"entities in text", "<S>&lt;b&gt; &amp;</S>", nullptr, "&lt;b&gt; &amp;"},
        {"quotes in text", R"(<S>"quoted"</S>)", nullptr, R"("quoted")"},
        {"a missing attribute", "<S/>", "v", ""},
        {"a declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- c -->\n<S v=\"x\"/>", "v", "x"},
        {"as deep as allowed", Nested(XmlParser::kMaxDepth), "v", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XmlNode> root = ParseMemoryFile(c.xml);
        ASSERT_NE(root, nullptr) << c.what;
        // The row of greatest depth has no attribute v, so its empty string only shows that the
        // tree was built; a missing attribute reads as empty, not as an error.
        EXPECT_EQ(c.attribute ? root->GetAttribute(c.attribute) : root->GetText(), c.expected) << c.what;
    }
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

TEST(XmlParser, KeepsOrderLinesAndTheFileName) {
    std::unique_ptr<XmlNode> root = ParseMemoryFile("<Screen b=\"2\" a=\"1\">\n"
                                                    "  <!-- the first -->\n"
                                                    "  <Image name=\"one\"/>\n"
                                                    "  <Group>\n"
                                                    "    <StaticText name=\"two\"/>\n"
                                                    "  </Group>\n"
                                                    "</Screen>\n");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetAttributeCount(), 2);
    EXPECT_EQ(root->GetAttributeAt(0).GetName(), "b");
    EXPECT_EQ(root->GetAttributeAt(1).GetValue(), "1");
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0).GetName(), "Image");
    EXPECT_EQ(root->GetChild(0).GetLine(), 3);
    const XmlNode& text = root->GetChild(1).GetChild(0);
    EXPECT_EQ(text.GetAttribute("name"), "two");
    EXPECT_EQ(text.GetLine(), 5);
    EXPECT_EQ(text.GetFileName(), kFileName);
    EXPECT_EQ(&root->GetAttribute("none"), &text.GetAttribute("none")); // one shared empty string
}

TEST(XmlParser, RefusesADamagedFileWithOneLineNamingIt) {
    struct Case {
        const char* what;
        // A std::string because the NUL row gives its length, ten bytes; built from the plain
        // literal it would end after the a.
        std::string bytes;
        const char* logged; // besides the file's name
    } cases[] = {
        {"a closing tag of another name", "<S>\n<B>\n</C>\n</S>", "line 2: XML_ERROR_MISMATCHED_ELEMENT (B)"},
        {"an unquoted value", "<S>\n<T v=b/>\n</S>", "line 2: XML_ERROR_PARSING_ATTRIBUTE (T)"},
        {"no \"=\"", "<S v \"b\"/>", "line 1: XML_ERROR_PARSING_ATTRIBUTE (S)"},
        {"a repeated attribute", "<S v=\"1\" v=\"2\"/>", "line 1: XML_ERROR_PARSING_ATTRIBUTE (S)"},
        {"a comment between attributes", "<S v=\"1\" <!-- c --> w=\"2\"/>",
         "line 1: XML_ERROR_PARSING_ELEMENT"},
        {"an element left open", "<S>\n<T>", "line 2: XML_ERROR_MISMATCHED_ELEMENT (T)"},
        {"an empty file", "", ": XML_ERROR_EMPTY_DOCUMENT"},
        {"a comment only", "<!-- nothing -->", ": no element"},
        {"a closing tag at the top", "</S>", ": no element"},
        {"two top-level elements", "<S/>\n<T/>", "line 2: a second top-level element (T)"},
        {"elements nested too deep", Nested(XmlParser::kMaxDepth + 1), "line 1: XML_ELEMENT_DEPTH_EXCEEDED"},
        {"a NUL byte", std::string("<S>a\0b</S>", 10), "line 1: XML_ERROR_PARSING_TEXT"},
        {"a file of 2 MiB", "<S>" + std::string(2 * 1024 * 1024, 'x') + "</S>",
         "more than a screen file may hold"},
    };
    // The depth row is one past the depth KeepsWhatTheMenusRead accepts, so the two tests pin the
    // limit from both sides.
    for (const Case& c : cases) {
        // The recent lines outlive a row, so without this the count of one below would include
        // earlier refusals.
        Debug::Instance()->ClearRecentLines();
        EXPECT_EQ(ParseMemoryFile(c.bytes), nullptr) << c.what;
        const auto& lines = Debug::Instance()->GetRecentLines();
        // Has to stop the test on a wrong count, since front() on an empty list is undefined.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines.front().find(std::string(kFileName)), std::string::npos)
            << c.what << ": " << lines.front();
        EXPECT_NE(lines.front().find(c.logged), std::string::npos) << c.what << ": " << lines.front();
    }
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}
