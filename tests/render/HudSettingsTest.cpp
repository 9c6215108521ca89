// The HUD's layout file: the shipped layout reads in and writes back with the same
// sections and keys in the same order, for one player and for two, so that a layout
// saved by the editor loads again and an older one keeps its values.
#include "render/Hud.h"

#include "core/StringUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kShippedLayout = "/data/common/settings/global/hud.txt";
constexpr const char* kTwoPlayerColours = "[Multiplayer] \"Hud\"";

// The section headers and keys of a settings text, a line each in order: its values,
// comments and braces left out.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        line = line.substr(first);
        if (line[0] == '[')
            keys.push_back(line.substr(0, line.find_last_not_of(" \t\r") + 1));
        else if (line[0] == '"')
            keys.push_back(line.substr(0, line.find('"', 1) + 1));
    }
    return keys;
}

// The first key where two lists differ, as "<written> where the file has <expected>";
// empty when they are the same.
std::string FirstDifference(const std::vector<std::string>& written,
                            const std::vector<std::string>& expected) {
    const auto [w, e] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    if (w == written.end() && e == expected.end())
        return "";
    return (w == written.end() ? "(the end)" : *w) + " where the file has " +
           (e == expected.end() ? "(its end)" : *e);
}

// The material colour keys of the panels of one player or of two ("<label> 1",
// "<label> 2", ... as far as the text names them), each panel's colours sized to
// match as loading the panels would.
std::vector<std::string> ColourKeys(Hud& hud, const std::string& text) {
    std::vector<std::string> keys;
    const int first = hud.twoPlayers ? kHudOnePlayerSegments : 0;
    const int end = hud.twoPlayers ? kHudSegments : kHudOnePlayerSegments;
    for (int k = first; k < end; ++k) {
        const char* label = HudSegmentLabel(static_cast<HudSegment>(k));
        size_t count = 0;
        for (;;) {
            const std::string key = StringUtil::Format("\"%s %d\"", label, int(count) + 1);
            if (text.find(key) == std::string::npos)
                break;
            keys.push_back(key);
            ++count;
        }
        hud.materialColours[k].assign(count, Color());
    }
    return keys;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// The shipped file holds the material colours of both player counts; a HUD reads and
// writes those of its own.
TEST(HudSettings, TheShippedLayoutWritesBackItsSectionsAndKeysInOrder) {
    const std::string shipped = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + kShippedLayout);
    ASSERT_FALSE(shipped.empty());
    for (bool twoPlayers : {false, true}) {
        SCOPED_TRACE(twoPlayers ? "two players" : "one player");
        Hud other, hud;
        other.twoPlayers = !twoPlayers;
        hud.twoPlayers = twoPlayers;
        const std::vector<std::string> otherColours = ColourKeys(other, shipped);
        ColourKeys(hud, shipped);
        std::vector<std::string> expected;
        for (const std::string& key : Keys(shipped)) {
            const bool otherPlayers = Has(otherColours, key) || (!twoPlayers && key == kTwoPlayerColours);
            if (!otherPlayers)
                expected.push_back(key);
        }
        EXPECT_TRUE(testsupport::ReadSettings(shipped, hud, "Hud"));
        EXPECT_EQ(FirstDifference(Keys(testsupport::WrittenSettings(hud, "Hud")), expected), "");
    }
}
