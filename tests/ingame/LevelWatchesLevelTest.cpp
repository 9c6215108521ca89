// The level's watches and the remote editor settings as a loaded level holds them.
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/RemoteEditorSettings.h"
#include "editor/RemoteEditor.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kLevelWatches = {"player 1 speed", "player 1 lap", "player 1 position", "elements",
                                                "riders"};

std::vector<std::string> LevelWatchLines() {
    std::vector<std::string> lines;
    for (const Debug::Watch& watch : Debug::Instance()->GetWatches()) {
        for (const std::string& name : kLevelWatches) {
            if (watch.name == name) {
                lines.push_back(watch.Line());
            }
        }
    }
    return lines;
}

Object* MiscMember(const char* name) {
    Cast* misc = CastManager::Instance()->GetCast("misc");
    if (!misc) {
        return nullptr;
    }
    for (const auto& member : misc->GetMembers()) {
        if (member->GetName() == name) {
            return member->object;
        }
    }
    return nullptr;
}

} // namespace

namespace gametest {

TEST_F(GameBrisanLevel, TheLevelsWatchesAndTheRemoteEditorComeAndGoWithTheLevel) {
    EXPECT_TRUE(LevelWatchLines().empty());
    GameBrisan& game = Load();
    const std::vector<std::string> lines = LevelWatchLines();
    ASSERT_EQ(lines.size(), kLevelWatches.size());
    EXPECT_EQ(lines[0], "player 1 speed: 0.0 km/h");
    EXPECT_EQ(lines[1], "player 1 lap: 1");
    EXPECT_EQ(lines[2].rfind("player 1 position: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "elements: " + std::to_string(game.GetElements().size()));
    EXPECT_EQ(lines[4], "riders: 6");

    EXPECT_EQ(MiscMember("Remote Editor"), RemoteEditor::Instance());
    EXPECT_EQ(RemoteEditorSettings::Get(), RemoteEditor::Instance());

    game.Exit();
    EXPECT_TRUE(LevelWatchLines().empty());
}

} // namespace gametest
