// The eighteen bikes' own settings files as shipped (data/common/settings/global): each
// is one block named for its variant, read into a bike and written back every key
// returns with its value in the same section (so a misspelt key or section fails),
// every key differs from the bike's own default, and no file sets a value shared by
// every bike.
#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "game/GameMissions.h"
#include "game/SettingsFiles.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keys by their section path ("[car] Veloka v1/[Vehicle] Vehicle/") and name, with
// their value texts, and the top-level sections.
struct SettingsText {
    std::map<std::string, std::string> values;
    std::vector<std::string> topSections;
};

SettingsText Parse(const std::string& text) {
    static const std::regex section(R"re(^\s*\[([^\]]*)\]\s*"([^"]*)"\s*$)re");
    static const std::regex key(R"re(^\s*"([^"]*)"\s*(.*?)\s*$)re");
    SettingsText parsed;
    std::vector<std::string> path;
    std::string pending;
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, section)) {
            pending = "[" + match[1].str() + "] " + match[2].str() + "/";
        } else if (line.find('{') != std::string::npos && line.find('"') == std::string::npos) {
            if (path.empty())
                parsed.topSections.push_back(pending);
            path.push_back(pending);
        } else if (line.find('}') != std::string::npos && line.find('"') == std::string::npos) {
            if (!path.empty())
                path.pop_back();
        } else if (line.rfind("class type:", line.find_first_not_of(' ')) == line.find_first_not_of(' ')) {
            continue;
        } else if (std::regex_match(line, match, key)) {
            std::string at;
            for (const std::string& part : path)
                at += part;
            parsed.values[at + match[1].str()] = match[2].str();
        }
    }
    return parsed;
}

// The value texts as numbers (every bike key is a number or a vector of numbers).
std::vector<float> Numbers(const std::string& text) {
    std::vector<float> numbers;
    std::istringstream in(text);
    float x = 0.0f;
    while (in >> x)
        numbers.push_back(x);
    return numbers;
}

bool SameNumbers(const std::string& a, const std::string& b) {
    const std::vector<float> x = Numbers(a), y = Numbers(b);
    if (x.size() != y.size() || x.empty())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i] - y[i]) > 1e-5f * std::max(1.0f, std::fabs(x[i])))
            return false;
    return true;
}

// The bike's whole settings text under the name.
std::string Written(Bike& bike, const char* name) {
    const std::string path = testsupport::TestFolder() + "/written.txt";
    File* file = FileSystem::Instance()->OpenWrite("written.txt");
    EXPECT_NE(file, nullptr);
    if (!file)
        return "";
    {
        AsciiSerializer serializer(file, true);
        serializer.SerializeObject(name, &bike);
    }
    FileSystem::Instance()->Close(file);
    return testsupport::ReadFile(path);
}

class BikeFiles : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { PhysicsEngine::Instance()->Init(); }
    void TearDown() override {
        Bike::ReleaseCollisionShapes();
        PhysicsEngine::Instance()->Shutdown();
    }
};

TEST_P(BikeFiles, HoldOnlyTheBikesOwnKeysAndEveryOneReadsBack) {
    const int variant = GetParam();
    const char* name = GameMissions::kBikeNames[variant];
    const std::string folder = testsupport::FixturesFolder() + "/../../data/common/settings/global/";
    const std::string text = testsupport::ReadFile(folder + name + ".txt");
    ASSERT_FALSE(text.empty()) << name;
    const SettingsText file = Parse(text);
    ASSERT_EQ(file.topSections.size(), 1u);
    EXPECT_EQ(file.topSections[0], std::string("[car] ") + name + "/");
    EXPECT_NE(text.find("OBJECT START"), std::string::npos);
    EXPECT_NE(text.find("class type: \"class Bike\""), std::string::npos);
    // A value every bike shares would be set by whichever file is read last.
    for (const char* shared : {"Torque Scale: ", "duckSpeedIncrease: ", "ai smoothness", "smoothingOn"})
        EXPECT_EQ(text.find(std::string("\"") + shared + "\""), std::string::npos) << shared;

    Bike::LoadCollisionShapes({variant});
    Bike defaults;
    defaults.Init(variant, 0);
    const SettingsText before = Parse(Written(defaults, name));

    // Read as the game reads it, from a copy in the test's folder.
    testsupport::WriteFile(testsupport::TestFolder() + "/bike.txt", text);
    Bike bike;
    bike.Init(variant, 0);
    Cast cast;
    cast.Add(&bike, name);
    ASSERT_TRUE(LoadSettings(&cast, "", "bike.txt", false));
    cast.Clear();
    const SettingsText after = Parse(Written(bike, name));
    EXPECT_GT(file.values.size(), 10u);
    for (const auto& [at, value] : file.values) {
        SCOPED_TRACE(at);
        const auto back = after.values.find(at);
        ASSERT_NE(back, after.values.end()) << "no such key or section";
        EXPECT_TRUE(SameNumbers(value, back->second)) << value << " came back as " << back->second;
        const auto own = before.values.find(at);
        ASSERT_NE(own, before.values.end());
        EXPECT_FALSE(SameNumbers(value, own->second)) << "the bike's default already";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, BikeFiles, ::testing::Range(0, kBikeVariantCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = GameMissions::kBikeNames[info.param];
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
