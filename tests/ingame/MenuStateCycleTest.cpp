// The menus and the race, one after the other twice, through the program's state switch:
// the second menu visit holds the casts, listeners and stream the first held, and the end leaves no cast,
// stream, texture, world or listener behind (leaks are the sanitiser's).
#include "core/CastManager.h"
#include "core/GameModes.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "frontend/BrisanMenu.h"
#include "frontend/GameBrisanMenu.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFrames = 10;

struct Held {
    int casts, streams;
    size_t textures, listeners;
    bool world;
};

Held WhatIsHeld() {
    return {CastManager::Instance()->GetCount(), RwAudio::Instance()->GetStreamCount(),
            TextureManager::Instance()->GetTextures().size(),
            MessageServer::Instance()->GetListeners().size(), RwGraphics::Instance()->GetWorld() != nullptr};
}

class MenuStateCycle : public gametest::GameBrisanLevel {
protected:
    void Switch(const char* state) {
        program->RequestGame(state);
        program->SetGame();
        for (int frame = 0; frame < kFrames; ++frame) {
            program->Update(kFrame);
            program->Render();
        }
    }
    MainProgram* program = MainProgram::Instance();
};

TEST_F(MenuStateCycle, MenuRaceMenuRaceLeavesNothingBehind) {
    GameParameters* parameters = GameParameters::Instance();
    std::vector<Held> menuVisits;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Switch(GameBrisanMenu::kStateName);
        ASSERT_NE(dynamic_cast<GameBrisanMenu*>(program->GetCurrentState()), nullptr);
        menuVisits.push_back(WhatIsHeld());
        parameters->game_mode = kGameModeRace;
        parameters->activeTrack = 1;
        parameters->player_count = 1;
        Switch(BrisanMenu::kInGameState);
        ASSERT_NE(dynamic_cast<GameBrisan*>(program->GetCurrentState()), nullptr);
    }
    // The textures are the screens' own (the first visit shows the language screen).
    EXPECT_EQ(menuVisits[0].casts, menuVisits[1].casts);
    EXPECT_EQ(menuVisits[0].listeners, menuVisits[1].listeners);
    EXPECT_EQ(menuVisits[1].streams, 1) << "the menu song, the race's gone";
    EXPECT_EQ(menuVisits[0].streams, 1) << "the menu song";
    program->Exit();
    const Held after = WhatIsHeld();
    EXPECT_EQ(after.casts, 0);
    EXPECT_EQ(after.streams, 0);
    EXPECT_EQ(after.textures, 0u);
    EXPECT_EQ(after.listeners, 0u);
    EXPECT_FALSE(after.world);
}

} // namespace
