/*
 * Checks that settings objects survive being written as text and read back, and that the reader
 * copes with old, damaged and cut-off text. Most tests follow one path: an object's Serialize
 * method names its sections and keys, Written runs it against a writer over a memory file, and
 * ReadInto runs the same method against a reader over given text. Comparisons then go by float
 * bits, exact text or the warnings added to the log. The log and the fixture files are shared
 * between tests, so a test that needs only its own warnings has to look at what was added. The
 * reader works on the text from its construction on, and later calls look up sections and keys
 * from a moving cursor.
 */
#include "core/AsciiSerializer.h"
#include "core/Color.h"
#include "core/File.h"
#include "core/NumberText.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/QuotedText.h"
#include "core/Vector.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Puts the text into a memory file for a reader. The block has one byte more than the text, so
// empty text still allocates something; that byte is left unset and is not counted in the length.
std::unique_ptr<MemFile> TextFile(const std::string& text) {
    auto file = std::make_unique<MemFile>();
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file->SetBuffer(block, static_cast<int>(text.size()), true);
    return file;
}

// Writes through a writing serializer into memory and gives the text.
template <class Body> std::string Written(Body body) {
    // The whole output has to fit into this buffer, whose size is fixed before anything is
    // written.
    constexpr int kRoom = 1 << 20;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner block ends the writer's life before the text is taken, so anything it still
        // puts out on destruction is included. The file must outlive the writer.
        AsciiSerializer writer(&file, true);
        body(writer);
    }
    // Tell is the number of bytes written so far, which cuts off the unused rest of the buffer;
    // the text needs no terminating zero.
    return std::string(static_cast<const char*>(static_cast<void*>(file.GetData())),
                       static_cast<size_t>(file.Tell()));
}

// Compares the stored bytes, because == would call 0.0f and -0.0f equal and so miss a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// One of every kind of value, in a section with a nested section.
class EveryKind : public Object {
public:
    // The values sit at the edges of what the text form must carry: both ends of int, floats that
    // need many digits or an exponent, and strings that hold the quote mark or end in a backslash.
    int smallest = INT_MIN;
    int largest = INT_MAX;
    bool yes = true;
    bool no = false;
    bool asInt = true;
    float half = 0.5f;
    float third = 1.0f / 3.0f;
    // Six fixed decimals would turn this into 0.000000, so it survives only when the writer uses
    // an exponent or more digits.
    float tiny = 1e-7f;
    float negativeZero = -0.0f;
    float huge = 3.4e38f;
    float denormal = std::numeric_limits<float>::denorm_min();
    std::string quoted = "Ted \"Mad Dog\" Smith";
    std::string folder = "data\\pc\\";
    // Written out, this is a backslash between two quotes. A reader that took the backslash as an
    // escape would swallow the closing quote.
    std::string backslash = "\\";
    std::string empty;
    Vector3 position{1.0f / 3.0f, -2.5f, 1e-7f};
    Vector4 velocity{1.0f, 2.0f, 3.0f, 4.0f};
    Quaternion rotation{0.70710677f, 0.0f, 0.70710677f, 0.0f};
    Color tint = Color::FromRGB(0.1f, 0.2f, 0.3f);
    float nested = 0.1f;

    const char* GetClassName() const override { return "EveryKind"; }

    // One method serves both directions: each value is passed by reference, so a writer takes it
    // and a reader replaces it. The key names and the nesting are therefore the same both ways,
    // and each BeginSection needs its EndSection.
    void Serialize(Serializer& s, const char* name) override {
        s.BeginSection("Every Kind", name);
        s.SerializeInt("smallest", smallest);
        s.SerializeInt("largest", largest);
        s.SerializeBool("yes", yes);
        s.SerializeBool("no", no);
        s.SerializeBoolAsInt("asInt", asInt);
        s.SerializeFloat("half", half);
        s.SerializeFloat("third", third);
        s.SerializeFloat("tiny", tiny);
        s.SerializeFloat("negativeZero", negativeZero);
        s.SerializeFloat("huge", huge);
        s.SerializeFloat("denormal", denormal);
        s.SerializeString("quoted", quoted);
        s.SerializeString("folder", folder);
        s.SerializeString("backslash", backslash);
        s.SerializeString("empty", empty);
        s.SerializeVector3("position", position);
        s.SerializeVector4("velocity", velocity);
        s.SerializeQuaternion("rotation", rotation);
        s.SerializeColor("tint", tint);
        s.BeginSection("Nested", name);
        s.SerializeFloat("nested", nested);
        s.EndSection();
        s.EndSection();
    }
};

// Gives each field a value that differs from its initial one, so a key that the reader skips shows
// up as a mismatch instead of passing by luck. A new field needs a line here too.
void Scramble(EveryKind& o) {
    o.smallest = o.largest = 7;
    o.yes = false;
    o.no = true;
    o.asInt = false;
    o.half = o.third = o.tiny = o.negativeZero = o.huge = o.denormal = o.nested = 9.0f;
    o.quoted = o.folder = o.backslash = o.empty = "x";
    o.position = Vector3(9, 9, 9);
    o.velocity = Vector4(9, 9, 9, 9);
    o.rotation = Quaternion(9, 9, 9, 9);
    o.tint = Color();
}

void ExpectSameBits(const EveryKind& a, const EveryKind& b) {
    EXPECT_EQ(a.smallest, b.smallest);
    EXPECT_EQ(a.largest, b.largest);
    EXPECT_EQ(a.yes, b.yes);
    EXPECT_EQ(a.no, b.no);
    EXPECT_EQ(a.asInt, b.asInt);
    // Pointers to members let one loop compare the plain floats by bits. A float added to the
    // class is compared only once it is listed here.
    const float EveryKind::*floats[] = {&EveryKind::half,         &EveryKind::third, &EveryKind::tiny,
                                        &EveryKind::negativeZero, &EveryKind::huge,  &EveryKind::denormal,
                                        &EveryKind::nested};
    for (auto member : floats) {
        EXPECT_TRUE(SameBits(a.*member, b.*member)) << a.*member << " vs " << b.*member;
    }
    EXPECT_EQ(a.quoted, b.quoted);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.backslash, b.backslash);
    EXPECT_EQ(a.empty, b.empty);
    EXPECT_TRUE(SameBits(a.position.x, b.position.x) && SameBits(a.position.y, b.position.y) &&
                SameBits(a.position.z, b.position.z));
    EXPECT_TRUE(SameBits(a.rotation.w, b.rotation.w) && SameBits(a.rotation.x, b.rotation.x) &&
                SameBits(a.rotation.y, b.rotation.y) && SameBits(a.rotation.z, b.rotation.z));
    EXPECT_TRUE(SameBits(a.tint.r, b.tint.r) && SameBits(a.tint.g, b.tint.g) &&
                SameBits(a.tint.b, b.tint.b) && SameBits(a.tint.a, b.tint.a));
}

// Reads the text into the object under the name; gives the serializer's missing flag.
bool ReadInto(const std::string& text, Object& object, const char* name) {
    // The file is declared before the reader and so is destroyed after it, which matters because
    // the reader holds a plain pointer to it. The name test.txt is only a label for messages; no
    // such file is opened.
    auto file = TextFile(text);
    AsciiSerializer reader(file.get(), false, "test.txt");
    reader.SerializeObject(name, &object);
    return reader.IsSectionMissing();
}

} // namespace

TEST(NumberText, FloatsReadBackToTheSameBits) {
    const float values[] = {0.5f,  1.0f / 3.0f, 1e-7f,
                            -0.0f, 3.4e38f,     std::numeric_limits<float>::denorm_min(),
                            -1.5f, 123456789.0f};
    for (float value : values) {
        // Starts at a number that is not among the values, so an untouched result cannot pass.
        float back = 1.0f;
        ASSERT_TRUE(ReadLeadingFloat(FormatFloat(value), back)) << FormatFloat(value);
        EXPECT_TRUE(SameBits(value, back)) << FormatFloat(value);
    }
    // Besides reading back exactly, the text should be short: 0.33333334 has just enough digits to
    // tell this float from its neighbours, and 0.5 gets no trailing zeros.
    EXPECT_EQ(FormatFloat(0.5f), "0.5");
    EXPECT_EQ(FormatFloat(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(FormatFloat(1e-7f), "1e-07");
}

TEST(NumberText, LeadingNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        // Leading blanks and tabs are skipped and reading stops at the first character that does
        // not belong to the number, so " 12 remark" gives 12. A sign needs a digit right after it,
        // which is why "- 5" fails. A number beyond int still counts as read: 99999999999 is above
        // 2147483647, so it gives INT_MAX with the clamped flag, while exactly -2147483648 fits
        // and is not flagged.
        bool clamped;
    } ints[] = {{" 12 remark", true, 12, false},
                {"\t-7", true, -7, false},
                {"+3", true, 3, false},
                {"-2147483648", true, INT_MIN, false},
                {"99999999999", true, INT_MAX, true},
                {"-99999999999999999999999", true, INT_MIN, true},
                {"abc", false, 0, false},
                {"", false, 0, false},
                {"- 5", false, 0, false}};
    for (const Case& c : ints) {
        // Starts at 1 because a failed read is expected to set the value to 0, not to leave it
        // alone.
        int value = 1;
        bool clamped = false;
        EXPECT_EQ(ReadLeadingInt(c.text, value, &clamped), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
    }
    struct FloatCase {
        const char* text;
        bool ok;
        // Overflow and underflow count as read here: 1e39 is above the largest float, about
        // 3.4e38, and gives infinity, while 1e-50 is below the smallest denormal and gives 0.
        // Callers that want finite numbers must check for themselves.
        float value;
    } floats[] = {{"0.500000", true, 0.5f},    {"  -1.5e3x", true, -1500.0f},
                  {".5", true, 0.5f},          {"abc", false, 0.0f},
                  {"", false, 0.0f},           {"1e39", true, INFINITY},
                  {"-1e400", true, -INFINITY}, {"1e-50", true, 0.0f}};
    for (const FloatCase& c : floats) {
        float value = 1.0f;
        EXPECT_EQ(ReadLeadingFloat(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The text runs from the first quote on the line to the last one, so inner quotes and backslashes
// need no escaping: a line with "Ted "Mad Dog" Smith" keeps the two inner quotes. With a single
// quote the rest of the line is taken.
TEST(QuotedText, FirstToLastQuote) {
    struct Case {
        const char* line;
        bool ok;
        const char* text;
    } cases[] = {{"[Hud] \"Hud\"", true, "Hud"},
                 {" \"Ted \"Mad Dog\" Smith\"", true, "Ted \"Mad Dog\" Smith"},
                 {" \"data\\pc\\\"", true, "data\\pc\\"},
                 {"class type: \"class Hud\"", true, "class Hud"},
                 {" \"cut short", true, "cut short"},
                 {" \"\"", true, ""},
                 {"[Hud]", false, ""}};
    for (const Case& c : cases) {
        // The old content shows that a line without quotes clears the text as well as returning
        // false.
        std::string text = "old";
        EXPECT_EQ(QuotedText(c.line, text), c.ok) << c.line;
        EXPECT_EQ(text, c.text) << c.line;
    }
}

TEST(AsciiSerializer, WritesTheSettingsFormat) {
    class Small : public Object {
    public:
        const char* GetClassName() const override { return "Hud"; }
        // The serializer takes references, so even these constant values have to live in named
        // variables.
        void Serialize(Serializer& s, const char* name) override {
            int count = 3;
            float scale = 0.5f;
            std::string title = "a \"b\"";
            Vector4 v(1, 2, 3, 4);
            Color c = Color::FromRGBA(1, 0.5f, 0, 1);
            s.BeginSection("Hud Settings", name);
            s.SerializeInt("count", count);
            s.SerializeFloat("scale", scale);
            s.BeginSection("Inner", "");
            s.SerializeString("title", title);
            s.SerializeVector4("v", v);
            s.EndSection();
            s.SerializeColor("colour", c);
            s.EndSection();
        }
    } small;
    std::string text = Written([&](AsciiSerializer& w) { w.SerializeObject("Hud", &small); });
    // Compares the full text, so a change to spacing or line order fails here. The class line
    // comes from SerializeObject and GetClassName, each level indents by four blanks, and an empty
    // line follows each closing brace. Inner quotes are written as they are, and the vector 1, 2,
    // 3, 4 comes out as 1 2 3.
    EXPECT_EQ(text, "class type: \"class Hud\"\n"
                    "[Hud Settings] \"Hud\"\n"
                    "{\n"
                    "    \"count\" 3\n"
                    "    \"scale\" 0.5\n"
                    "    [Inner] \"\"\n"
                    "    {\n"
                    "        \"title\" \"a \"b\"\"\n"
                    "        \"v\" 1 2 3\n"
                    "    }\n"
                    "\n"
                    "    \"colour\" 1 0.5 0 1\n"
                    "}\n"
                    "\n");
}

TEST(AsciiSerializer, RoundTripGivesIdenticalBits) {
    EveryKind original;
    // The object name goes into the header between quotes, so it gets the same hard characters as
    // the string values: inner quotes and a backslash right before the closing quote.
    const char* name = "Bike \"Red\" 1\\";
    std::string text = Written([&](AsciiSerializer& w) { w.SerializeObject(name, &original); });

    EveryKind back;
    Scramble(back);
    // False means that the section was found under this name.
    EXPECT_FALSE(ReadInto(text, back, name)) << text;
    ExpectSameBits(original, back);
    // Scramble left the colour unset, so this holds only if reading the four numbers also marks it
    // as set.
    EXPECT_TRUE(back.tint.IsSet());
    EXPECT_EQ(back.velocity.w, 0.0f); // the fourth float is dropped both ways
    // Writing changes the object too: w was 4 before the call to Written and is 0 after it.
    EXPECT_EQ(original.velocity.w, 0.0f);
}

TEST(AsciiSerializer, LineBreaksAreWrittenAsBlanks) {
    class Broken : public Object {
    public:
        // An entry is one line of text, so a break inside a value would split it in two. Each
        // break becomes one blank, and the final carriage return becomes a blank at the end.
        std::string text = "two\nlines\r";
        void Serialize(Serializer& s, const char* name) override {
            s.BeginSection("Broken", name);
            s.SerializeString("text", text);
            s.EndSection();
        }
    } broken;
    std::string written = Written([&](AsciiSerializer& w) { w.SerializeObject("one\ntwo", &broken); });
    EXPECT_NE(written.find("[Broken] \"one two\"\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"text\" \"two lines \"\n"), std::string::npos) << written;
    EXPECT_NE(testsupport::ReadLog().find("line break in string"), std::string::npos);

    // Overwritten first, so that the check below can only pass on a value that came from the text.
    broken.text = "x";
    // The object has to be looked up by the name as written, with the blank; the name with the
    // line break is no longer in the text.
    EXPECT_FALSE(ReadInto(written, broken, "one two"));
    EXPECT_EQ(broken.text, "two lines ");
}

namespace {

// Reads the fixtures' objects ("Probe" blocks); every value starts at a default that
// no fixture holds.
class Probe : public Object {
public:
    int count = -1;
    bool visible = false;
    float scale = -1.0f;
    float third = -1.0f;
    float tiny = -1.0f;
    std::string folder = "none";
    std::string title = "none";
    Vector3 position{-1, -1, -1};
    Color tint;
    Quaternion rotation{-1, -1, -1, -1};
    int margin = -1;
    float spacing = -1.0f;

    const char* GetClassName() const override { return "Probe"; }
    void Serialize(Serializer& s, const char* name) override {
        s.BeginSection("Probe Settings", name);
        s.SerializeInt("Count", count);
        s.SerializeBool("Visible", visible);
        s.SerializeFloat("Scale", scale);
        s.SerializeFloat("Third", third);
        s.SerializeFloat("Tiny", tiny);
        s.SerializeString("Folder", folder);
        s.SerializeString("Title", title);
        s.SerializeVector3("Position", position);
        s.SerializeColor("Tint", tint);
        s.SerializeQuaternion("Rotation", rotation);
        // The nested section is looked up under the object's own name, not an empty one, so a
        // fixture's Layout header has to carry that name to match.
        s.BeginSection("Layout", name);
        s.SerializeInt("Margin", margin);
        s.SerializeFloat("Spacing", spacing);
        s.EndSection();
        s.EndSection();
    }
};

std::string Fixture(const char* name) {
    return testsupport::ReadFile(testsupport::FixturesFolder() + "/settings/" + name);
}

} // namespace

TEST(AsciiSerializer, OldSixDecimalFormReadsAsBefore) {
    Probe probe;
    EXPECT_FALSE(ReadInto(Fixture("old_form.txt"), probe, "Hud"));
    EXPECT_EQ(probe.count, 12);
    EXPECT_TRUE(probe.visible);
    EXPECT_EQ(probe.scale, 0.5f);
    // Six decimals keep only 0.333333, which is a different float from 1.0f / 3.0f, and bring 1e-7
    // down to zero. The loss lies in the stored text and reading cannot undo it.
    EXPECT_EQ(probe.third, 0.333333f);
    EXPECT_EQ(probe.tiny, 0.0f);
    EXPECT_EQ(probe.folder, "data\\pc\\");
    EXPECT_EQ(probe.title, "Main menu");
    EXPECT_EQ(probe.position.y, 2.5f);
    EXPECT_EQ(probe.position.z, -3.0f);
    EXPECT_EQ(probe.tint.a, 0.4f);
    EXPECT_TRUE(probe.tint.IsSet());
    EXPECT_EQ(probe.rotation.w, 1.0f);
    EXPECT_EQ(probe.margin, 8);
    EXPECT_EQ(probe.spacing, 1.25f);
}

TEST(AsciiSerializer, CrlfTabsAndTruncatedFixtures) {
    Probe crlf;
    EXPECT_FALSE(ReadInto(Fixture("crlf.txt"), crlf, "Hud"));
    EXPECT_EQ(crlf.third, 1.0f / 3.0f);
    EXPECT_EQ(crlf.tiny, 1e-7f);
    EXPECT_EQ(crlf.folder, "data\\pc\\");
    EXPECT_EQ(crlf.title, "Ted \"Mad Dog\" Smith");
    EXPECT_EQ(crlf.spacing, 1.25f);

    // Tab-indented lines are not entries.
    Probe tabs;
    // The result is not checked here; what counts is which keys were taken. Count and Spacing are
    // read, while Visible, Title and Margin keep their defaults.
    ReadInto(Fixture("tabs.txt"), tabs, "Hud");
    EXPECT_EQ(tabs.count, 12);
    EXPECT_FALSE(tabs.visible);
    EXPECT_EQ(tabs.title, "none");
    EXPECT_EQ(tabs.margin, -1);
    EXPECT_EQ(tabs.spacing, 1.25f);

    // Cut before the closing brace: the last value is still found.
    Probe cut;
    ReadInto(Fixture("truncated.txt"), cut, "Hud");
    EXPECT_EQ(cut.count, 12);
    EXPECT_EQ(cut.margin, 8);
    EXPECT_EQ(cut.title, "cut short");
    EXPECT_EQ(cut.third, 1.0f / 3.0f);
    EXPECT_EQ(cut.tiny, -1.0f);
}

TEST(AsciiSerializer, PastingMatchesAnyNameAndMissingSectionsAreFlagged) {
    Probe pasted;
    EXPECT_FALSE(ReadInto(Fixture("old_form.txt"), pasted, AsciiSerializer::kAnyName));
    EXPECT_EQ(pasted.count, 12);
    EXPECT_EQ(pasted.margin, 8); // the nested header of another name matches too, at the cursor

    // A name that no header has: the section is missing, its keys are still looked up
    // through the whole block.
    Probe other;
    // True together with a count of 12 shows that the flag is only a report: a caller that must
    // not take another object's values has to check it.
    EXPECT_TRUE(ReadInto(Fixture("old_form.txt"), other, "Somebody else"));
    EXPECT_EQ(other.count, 12);

    // A missing nested title.
    auto file = TextFile("[A] \"n\"\n{\n\"x\" 1\n}\n");
    AsciiSerializer reader(file.get(), false);
    int x = 0;
    reader.BeginSection("A", "n");
    // The flag is checked before and after the second BeginSection, to show that the failed lookup
    // is what raises it.
    EXPECT_FALSE(reader.IsSectionMissing());
    EXPECT_FALSE(reader.BeginSection("B", "n"));
    EXPECT_TRUE(reader.IsSectionMissing());
    // The failed BeginSection does not block later lookups: x belongs to section A and is still
    // found.
    EXPECT_TRUE(reader.SerializeInt("x", x));
    EXPECT_EQ(x, 1);
}

TEST(AsciiSerializer, ReaderCases) {
    struct Read {
        // The starting values do not occur in the inputs below, so a kept value can be told from
        // one that was read.
        int a = -1, b = -1, x = -1;
        Vector3 v{7, 7, 7};
        Color c;
        Quaternion q{7, 7, 7, 7};
        std::string s = "kept";
        bool missing = false;
        size_t entries = 0;
    };
    // Asks for the keys in a fixed order, a, b, x, v, c, q, s, whatever order the text has.
    // EndSection runs before the flag is taken, so a missing section must still be reported after
    // it.
    auto read = [](const std::string& text) {
        Read r;
        auto file = TextFile(text);
        AsciiSerializer reader(file.get(), false, "case.txt");
        reader.BeginSection("T", "n");
        reader.SerializeInt("a", r.a);
        reader.SerializeInt("b", r.b);
        reader.SerializeInt("x", r.x);
        reader.SerializeVector3("v", r.v);
        reader.SerializeColor("c", r.c);
        reader.SerializeQuaternion("q", r.q);
        reader.SerializeString("s", r.s);
        reader.EndSection();
        r.missing = reader.IsSectionMissing();
        r.entries = reader.GetEntries().size();
        return r;
    };

    // Keys out of order.
    Read r = read("[T] \"n\"\n{\n \"b\" 2\n \"x\" 3\n \"a\" 1\n}\n");
    // The text holds b, x, a. Finding a first takes the cursor to the end, so b and x are found
    // only because the search also covers the part before the cursor.
    EXPECT_EQ(r.a, 1);
    EXPECT_EQ(r.b, 2);
    EXPECT_EQ(r.x, 3);

    // A key in two nested sections: the first the search reaches from the cursor.
    r = read("[T] \"n\"\n{\n \"a\" 1\n [Inner] \"n\"\n {\n  \"x\" 2\n }\n \"x\" 1\n}\n");
    EXPECT_EQ(r.x, 2);

    // Only the first outermost section is read.
    r = read("[T] \"m\"\n{\n \"a\" 1\n}\n[T] \"n\"\n{\n \"a\" 2\n}\n");
    EXPECT_TRUE(r.missing);
    // The name n is not that of the first section, so the section is missing, yet a is still taken
    // from it and gives 1, not the 2 of the second.
    EXPECT_EQ(r.a, 1);
    // One section with one key also gives three entries in the long-value case below, so the
    // second section here has added none.
    EXPECT_EQ(r.entries, 3u);

    // Short vectors, colours and quaternions keep their values; a string without
    // quotes keeps its value; so does a number that is not one whole number.
    r = read("[T] \"n\"\n{\n \"v\" 1 2\n \"c\" 1 2 3\n \"q\" 1 2 x 4\n \"s\" bare\n \"a\" abc\n \"b\" "
             "99999999999\n}\n");
    // A group of numbers is taken whole or not at all: for "1 2" the vector keeps 7 in x even
    // though its first number is good.
    EXPECT_EQ(r.v.x, 7.0f);
    EXPECT_FALSE(r.c.IsSet());
    EXPECT_EQ(r.q.w, 7.0f);
    EXPECT_EQ(r.s, "kept");
    EXPECT_EQ(r.a, -1);
    EXPECT_EQ(r.b, -1);
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("value of <v> is not three numbers, value kept in case.txt"), std::string::npos)
        << log;
    // A warning for a single number states the value that was kept, while one for a vector says
    // only that it was kept.
    EXPECT_NE(log.find("value <abc> of <a> is not a number, -1 kept in case.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("value <99999999999> of <b> is out of range, -1 kept in case.txt"), std::string::npos)
        << log;

    // A tab-indented line is ignored.
    r = read("[T] \"n\"\n{\n\t\"a\" 5\n}\n");
    EXPECT_EQ(r.a, -1);

    // A 5,000-character value is one entry.
    std::string longValue(5000, 'z');
    r = read("[T] \"n\"\n{\n \"s\" \"" + longValue + "\"\n}\n");
    EXPECT_EQ(r.s, longValue);
    EXPECT_EQ(r.entries, 3u);

    // A header without a quoted name has an empty name, which only "" matches.
    r = read("[T]\n{\n \"a\" 4\n}\n");
    EXPECT_TRUE(r.missing);
    EXPECT_NE(testsupport::ReadLog().find("section [T] has no object name in case.txt"), std::string::npos);
    auto file = TextFile("[T]\n{\n \"a\" 4\n}\n");
    AsciiSerializer reader(file.get(), false);
    EXPECT_TRUE(reader.BeginSection("T", ""));

    // Empty input: nothing is found, nothing changes.
    r = read("");
    EXPECT_EQ(r.a, -1);
    EXPECT_EQ(r.entries, 0u);
    Probe probe;
    // Text without a section at all does not raise the missing flag, so the flag cannot be used to
    // detect an empty file.
    EXPECT_FALSE(ReadInto("", probe, "Hud"));
    EXPECT_EQ(probe.count, -1);
}

TEST(AsciiSerializer, SectionsOfTheSameTitleAreReadInTheirOrder) {
    // Reads [T] { a, [S] { x }, b, [S] { y } } and gives x, b, y.
    auto read = [](const std::string& text) {
        int x = -1, b = -1, y = -1;
        auto file = TextFile(text);
        AsciiSerializer reader(file.get(), false, "same.txt");
        reader.BeginSection("T", "n");
        // Both S sections have the same title and name, so only the cursor tells them apart. The
        // calls must follow the order of the text: the second S is searched for from where b was
        // found.
        reader.BeginSection("S", "Unknown");
        reader.SerializeInt("x", x);
        reader.EndSection();
        reader.SerializeInt("b", b);
        reader.BeginSection("S", "Unknown");
        reader.SerializeInt("y", y);
        reader.EndSection();
        reader.EndSection();
        return std::vector<int>{x, b, y};
    };
    const std::string first = " [S] \"Unknown\"\n {\n  \"x\" 1\n }\n";
    const std::string second = " [S] \"Unknown\"\n {\n  \"y\" 2\n }\n";
    // In order, with an unknown key just before the second section.
    EXPECT_EQ(read("[T] \"n\"\n{\n" + first + " \"b\" 3\n \"later\" 4\n" + second + "}\n"),
              (std::vector<int>{1, 3, 2}));
    // Without the second section its key stays; a unique title before the cursor is
    // still found by the search of the whole block.
    EXPECT_EQ(read("[T] \"n\"\n{\n" + first + " \"b\" 3\n}\n"), (std::vector<int>{1, 3, -1}));
    // Here b stands before the section, so once x is read the search has to go back for it and
    // finds 3. The text has no y, which stays -1.
    EXPECT_EQ(read("[T] \"n\"\n{\n \"b\" 3\n" + first + "}\n"), (std::vector<int>{1, 3, -1}));
}

TEST(AsciiSerializer, ReadingLeavesTheFileAfterTheObject) {
    std::string text = "OBJECT START\n[T] \"a\"\n{\n \"a\" 1\n}\n\nOBJECT START\n[T] \"b\"\n{\n \"a\" 2\n}\n";
    auto file = TextFile(text);
    { AsciiSerializer first(file.get(), false); }
    // No call was made on the reader above, so constructing it is what consumed the first object.
    // The file is left right after the closing brace, with the empty line and the next start line
    // unread, and several objects can be read from one file in turn.
    std::string line;
    ASSERT_TRUE(file->ReadLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(file->ReadLine(line));
    EXPECT_EQ(line, "OBJECT START");
}

namespace {

// Every value of the probe equals the full read when its line is complete in the
// prefix, and its default when its line has not started.
void CheckEveryPrefix(const char* fixture) {
    const std::string text = Fixture(fixture);
    Probe full;
    // This read of the uncut text is the reference, so the check is about consistency between
    // lengths, not about the values being right.
    ReadInto(text, full, "Hud");
    const Probe defaults;
    // Pairs a key as spelled in the text with the comparison for its field. The key is used to
    // find the line, the comparison to judge the value.
    struct Field {
        const char* key;
        std::function<bool(const Probe&, const Probe&)> same;
    };
    const Field fields[] = {
        {"Count", [](const Probe& a, const Probe& b) { return a.count == b.count; }},
        {"Visible", [](const Probe& a, const Probe& b) { return a.visible == b.visible; }},
        {"Scale", [](const Probe& a, const Probe& b) { return SameBits(a.scale, b.scale); }},
        {"Third", [](const Probe& a, const Probe& b) { return SameBits(a.third, b.third); }},
        {"Tiny", [](const Probe& a, const Probe& b) { return SameBits(a.tiny, b.tiny); }},
        {"Folder", [](const Probe& a, const Probe& b) { return a.folder == b.folder; }},
        {"Title", [](const Probe& a, const Probe& b) { return a.title == b.title; }},
        {"Position",
         [](const Probe& a, const Probe& b) {
             return SameBits(a.position.x, b.position.x) && SameBits(a.position.y, b.position.y) &&
                    SameBits(a.position.z, b.position.z);
         }},
        {"Tint", [](const Probe& a, const Probe& b) { return a.tint == b.tint; }},
        {"Rotation",
         [](const Probe& a, const Probe& b) {
             return SameBits(a.rotation.w, b.rotation.w) && SameBits(a.rotation.z, b.rotation.z);
         }},
        {"Margin", [](const Probe& a, const Probe& b) { return a.margin == b.margin; }},
        {"Spacing", [](const Probe& a, const Probe& b) { return SameBits(a.spacing, b.spacing); }},
    };
    // Runs from the empty text up to and including the full one, so the input also ends inside
    // headers, strings and numbers.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        Probe probe;
        ReadInto(text.substr(0, cut), probe, "Hud");
        for (const Field& field : fields) {
            // The quotes belong to the search, so a key cannot match inside a longer one. A
            // fixture that lacks the key is skipped for that field.
            size_t at = text.find("\"" + std::string(field.key) + "\"");
            if (at == std::string::npos) {
                continue;
            }
            size_t lineStart = text.rfind('\n', at);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            // The line ends at the carriage return if there is one, since the value is complete
            // before it. Take a first line "a", then a blank, "Count" in quotes, a blank and 12:
            // the second line starts at 2 and ends at 13. Cuts up to 2 must give the default and
            // cuts from 13 on the full value. Between them nothing is compared, because a cut at
            // 12 leaves a valid 1.
            size_t lineEnd = text.find_first_of("\r\n", at);
            lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd;
            if (cut >= lineEnd) {
                EXPECT_TRUE(field.same(probe, full)) << fixture << " cut at " << cut << ": " << field.key;
            } else if (cut <= lineStart) {
                EXPECT_TRUE(field.same(probe, defaults)) << fixture << " cut at " << cut << ": " << field.key;
            }
        }
        // The value on the cut line comes from the text: a cut string is a prefix.
        EXPECT_TRUE(probe.title == defaults.title ||
                    full.title.compare(0, probe.title.size(), probe.title) == 0)
            << fixture << " cut at " << cut << ": " << probe.title;
    }
}

} // namespace

TEST(AsciiSerializer, EveryPrefixOfAFixtureReadsSafely) {
    for (const char* fixture : {"old_form.txt", "crlf.txt", "tabs.txt", "truncated.txt"}) {
        CheckEveryPrefix(fixture);
    }
}

// A settings number is its whole first token, finite, and within the range the game
// can use, or it is refused: the value keeps what it had and the warning names the
// file, the key and the text.
TEST(AsciiSerializer, RefusedNumbersKeepTheirValueAndNameFileKeyAndText) {
    // Stricter than the leading-number functions tested above: those stop at the x in "-1.5e3x"
    // and clamp 99999999999, whereas a settings value must be a number up to the next blank and is
    // refused when it does not fit. Words after a blank are still allowed, as in "-7 trailing
    // words".
    struct Case {
        const char* key;
        const char* text;
        const char* logged; // "" when taken
    } cases[] = {
        {"int", "12", ""},
        {"int", "-7 trailing words", ""},
        {"int", "1x", "value <1x> of <int> is not a number, 5 kept in case.txt"},
        {"int", "1.5e3", "value <1.5e3> of <int> is not a number, 5 kept in case.txt"},
        {"int", "99999999999", "value <99999999999> of <int> is out of range, 5 kept in case.txt"},
        {"float", "0.25", ""},
        {"float", "nan", "value <nan> of <float> is not finite, 0.5 kept in case.txt"},
        {"float", "-inf", "value <-inf> of <float> is not finite, 0.5 kept in case.txt"},
        {"float", "1e39", "value <1e39> of <float> is out of range, 0.5 kept in case.txt"},
        {"float", "2,5", "value <2,5> of <float> is not a number, 0.5 kept in case.txt"},
        {"vector", "1 nan 3", "value <1 nan 3> of <vector> is not finite, value kept in case.txt"},
        {"ranged", "4", ""},
        {"ranged", "11", "value 11 of <ranged> is outside 0..10, 5 kept in case.txt"},
        {"ranged", "-1", "value -1 of <ranged> is outside 0..10, 5 kept in case.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // The log keeps growing, and several cases expect similar warnings, so only the part added
        // after this point is searched. This relies on the log being appended to and not cleared
        // during the loop.
        const std::string before = testsupport::ReadLog();
        auto file = TextFile(std::string("[T] \"n\"\n{\n \"") + c.key + "\" " + c.text + "\n}\n");
        AsciiSerializer reader(file.get(), false, "case.txt");
        // These are the kept values that the expected warnings quote, so changing one means
        // changing the table.
        int number = 5, ranged = 5;
        float real = 0.5f;
        Vector3 vector{7, 7, 7};
        reader.BeginSection("T", "n");
        reader.SerializeInt("int", number);
        reader.SerializeFloat("float", real);
        reader.SerializeVector3("vector", vector);
        // The refused cases 11 and -1 lie one step beyond either end of the range. Both are valid
        // ints, so only the range check can reject them.
        reader.SerializeIntInRange("ranged", ranged, 0, 10);
        reader.EndSection();
        const std::string added = testsupport::ReadLog().substr(before.size());
        const bool taken = *c.logged == 0;
        if (taken) {
            // Three of the four keys are absent from the text in each case, so this also shows
            // that an absent key gives no warning.
            EXPECT_EQ(added.find("WARNING"), std::string::npos) << added;
        } else {
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        }
        const std::string key = c.key;
        // The standard conversion also stops after the leading number, giving -7 for "-7 trailing
        // words". It is used only for accepted cases, since it would turn "1x" into 1.
        EXPECT_EQ(number, key == "int" && taken ? std::stoi(c.text) : 5);
        EXPECT_EQ(real, key == "float" && taken ? std::stof(c.text) : 0.5f);
        EXPECT_EQ(ranged, key == "ranged" && taken ? std::stoi(c.text) : 5);
        // The only vector case is refused because of its middle number, so the vector keeps 7 in
        // each pass of the loop.
        EXPECT_EQ(vector.y, 7.0f);
    }
}

// An editor saved in UTF-8 puts a byte-order mark before the first key.
TEST(AsciiSerializer, SkipsAByteOrderMark) {
    // The three bytes are the UTF-8 byte-order mark. The bracket right after them also ends the
    // last hex escape; a hex digit in its place would be read as part of it.
    auto file = TextFile("\xEF\xBB\xBF[T] \"n\"\n{\n \"a\" 3\n}\n");
    AsciiSerializer reader(file.get(), false);
    int a = 0;
    // Without skipping the mark, the first line would not begin with the bracket and the header
    // could go unrecognised.
    EXPECT_TRUE(reader.BeginSection("T", "n"));
    EXPECT_TRUE(reader.SerializeInt("a", a));
    EXPECT_EQ(a, 3);
    EXPECT_FALSE(reader.IsTruncated());

    auto cut = TextFile("[T] \"n\"\n{\n \"a\" 3\n");
    AsciiSerializer cutReader(cut.get(), false);
    // The closing brace is what is absent here. The flag is ready straight after construction,
    // before a section or key is asked for.
    EXPECT_TRUE(cutReader.IsTruncated());
}
