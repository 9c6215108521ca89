#pragma once
// The front end's game state: graphics and audio, the menus' archives, texts, fonts,
// sounds and settings, then the first screen through the menu manager; each frame the
// menus, each frame drawn over the clear colour. Created by name ("GameBrisanMenu",
// RegisterFrontendClasses).
//
// Messages: "read game data" reads the save game (SaveGamePC::Read; 1 unless the prompt
// says it failed), "write game data" writes it quietly (SaveGamePC::Write; 1 when the
// file holds the live record); any other message answers 0.
//
// The first screen is the one the race asked to come back to (GameParameters
// nextMenu, then cleared), else "profile_startup". The menus' own archives: "<LP>" is
// "<PP>Menu\" while the state runs; "<LP>\menuxml.dat" holds the screens.
//
// Not yet here: the start-up and attract videos, the menu music, the 3-D scene behind
// the menus, and the editor's objects browser of this state.
#include "core/GameState.h"

#include <vector>

class Font;
class InputMapperGameBrisan;

class GameBrisanMenu : public GameState {
public:
    static constexpr const char* kStateName = "GameBrisanMenu";
    static constexpr const char* kFirstScreen = "profile_startup";
    static constexpr const char* kPreloadScreen = "preload";

    GameBrisanMenu();
    ~GameBrisanMenu() override;
    static GameState* CreateInstance();

    void Init() override;
    void Exit() override;
    void Update(float dt) override;
    void Render() override;
    intptr_t OnMessage(int messageId, void* data) override;

private:
    void StartGraphicsAndAudio();
    void OpenMenuArchives();
    void LoadTextsAndFonts();
    void CreateCastsAndSounds();
    void StartMenus();
    void RegisterSettingsObjects();
    void LoadSettingsFiles();
    void OpenFirstScreen();

    intptr_t ReadGameData(void* data);
    intptr_t WriteGameData(void* data);

    void ClearCasts();
    void DeleteFonts();
    void ShutDownServices();

    std::vector<Font*> fonts;
    InputMapperGameBrisan* inputMapper = nullptr;
    float elapsedTime = 0.0f;
    bool loaded = false;
};
