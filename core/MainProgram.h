#pragma once
// MainProgram: owns the one current game state and switches between states by class
// name. Init reads the project keys of "data\pc\config.txt", sets the path aliases
// <PP>, <TP>, <CP> and <SP> (SetSavePath) and starts the state "Game" + Project (or the one requested
// before). A state asks for a switch with RequestGame; the switch happens at the end
// of the next Update: the old state gets Exit and is deleted, the new one is created
// through GameStateRegistry and gets Init. An unknown name aborts the program.
#include "core/Singleton.h"

#include <string>

class GameState;

// Set by Init for the path aliases.
extern std::string projectPath;
extern std::string textureSetPath;
extern std::string commonPath;

// Where Init hands the volume keys the configuration has: the game parameters, above
// core/, install theirs at start-up (game/GameClasses.cpp); until then the do-nothing
// default drops them.
class VolumeDefaults {
public:
    virtual ~VolumeDefaults() = default;
    virtual void SetVolumeDefault(const char* /*key*/, int /*value*/) {}

    // The installed one, or the do-nothing default.
    static VolumeDefaults& Get();
    // Not owned; null puts the default back.
    static void Install(VolumeDefaults* defaults);
};

class MainProgram : public Singleton<MainProgram> {
public:
    // Ends the program after an unknown state name was shown (exit code 3); tests
    // install one that records the code and returns.
    using AbortHook = void (*)(int code);

    static constexpr int kVolumeKeyCount = 10;

    static void SetAbortHook(AbortHook hook);

    // False only when "data\pc\config.txt" cannot be loaded (no state is started).
    bool Init();
    // The save folder "<SP>" and the file system's save root: the configuration's
    // "SavePath" when it has one, else kit::os::UserDataFolder(); without either "<PP>"
    // (with a warning). Needs the configuration loaded and "<PP>" known; Init calls it.
    static void SetSavePath();
    void RequestGame(const std::string& name);
    // Switches to the requested state at once.
    void SetGame();
    bool Update(float dt);
    // False without a current state.
    bool Render();
    int SystemMessage(const char* command, void* first = nullptr, void* second = nullptr);
    virtual bool IsActive();
    bool Exit();

    GameState* GetCurrentState() const { return current; }
    const std::string& GetRequestedGame() const { return requested; }

private:
    friend class Singleton<MainProgram>;
    MainProgram() = default;

    GameState* current = nullptr;
    std::string requested;
};
