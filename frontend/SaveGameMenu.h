#pragma once
// The save game's prompts ("pc_read_failed", "pc_write_ok", ...): one small screen shown
// over the menus, which has the input and the drawing while it is open (the menu manager
// hands it the frame). SaveGamePC opens them and closes them when the player answers.
//
// A screen change names the next screen (ShowMenu, or the screen's "SetMenu name") and
// starts the shown one's exit: a fade-out, or without fade at once faded out; the update
// that finds it faded out loads the next one, or closes the prompt for "END". A switch
// without fade shows the new screen at once (every item at rest) and updates it once.
// The screen's "Return n" is the update's answer. Player 0's menu actions reach it as the
// menu manager's do, each press once (a key held when a screen opens is no press).
#include "core/MessageListener.h"
#include "core/Singleton.h"
#include "frontend/menu/Menu.h"

#include <memory>
#include <string>

class SaveGameMenu : public Singleton<SaveGameMenu>, public MessageListener {
public:
    static constexpr const char* kCloseName = "END";
    static constexpr size_t kMaxNameLength = 127;
    static constexpr const char* kScreenFolder = "<CP>\\Menu\\Screens\\";

    // Drops the shown screen and loads "<CP>\Menu\Screens\<name>.xml", fading in; a
    // missing file is logged and leaves no screen (no prompt open).
    void SetMenu(const std::string& name);
    // The next screen (see above); without a screen it loads at once.
    void ShowMenu(const std::string& name, bool fade);
    // A screen is there and fully shown.
    bool IsShown() const;
    // A prompt is open: the menu manager gives it the frame.
    bool HasScreen() const { return menu != nullptr; }
    Menu* GetScreen() const { return menu.get(); }
    const std::string& GetCurrentName() const { return currentName; }
    const std::string& GetPendingName() const { return pendingName; }
    // The screen's commands "SetMenu name" and "Return n"; others are ignored.
    intptr_t OnMessage(int messageId, void* data) override;
    // The frame of the prompt; its answer ("Return n"), 0 without one.
    int Update(float dt);
    // The screen in the 800 x 600 virtual screen scaled to the current camera.
    void Render();
    // Closes any prompt at once (a game state's exit).
    void Close();

private:
    friend class Singleton<SaveGameMenu>;
    SaveGameMenu() = default;

    // The pending change once the screen has faded out; false while it has not.
    bool TakePendingChange();
    void ReadInput();

    static constexpr int kMenuActions = 6;
    std::unique_ptr<Menu> menu;
    bool fade = false;
    std::string pendingName;
    std::string currentName;
    int returnCode = 0;
    bool held[kMenuActions] = {true, true, true, true, true, true};
};
