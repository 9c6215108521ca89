#pragma once
// Where a tool window was last left, so that it reopens there. One record per window,
// named after it ("Control Panel", "Objects Browser", ...), one line each in the file
// window-positions.txt under $XDG_CONFIG_HOME/vostek/ (else ~/.config/vostek/):
//
//     "<name>" x y w h check
//
// x and y are the window's top-left corner inside the game window, w and h its size,
// and check = x + y + w + h in 32-bit arithmetic. A line whose check is wrong or that
// does not hold five numbers is taken as absent. The file is written through the game's
// safe save (a temporary beside it renamed over it), so a failed write keeps the old
// file; records of other windows in it are kept as they are.
//
// Use: Moved on every move of the window (it stores only), SaveWhenDue once a frame
// (it writes when the drag has ended, at most once a second) and SaveNow at exit.
// Without a writable folder every save quietly fails; windows then open centred.
#include <cstdint>
#include <string>

class WindowPosition {
public:
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    static constexpr const char* kFileName = "window-positions.txt";
    // How much of a restored window's title bar stays inside the game window.
    static constexpr int kVisibleTitle = 32;
    static constexpr double kSaveInterval = 1.0;

    // The file in the user's configuration folder.
    static std::string DefaultFile();

    explicit WindowPosition(std::string name, std::string file = DefaultFile());
    virtual ~WindowPosition() = default;

    // Takes the window's rectangle and computes its check.
    void Store(const Rect& rect);
    // Writes the stored record; false when the file cannot be written.
    bool Save();
    // The stored record of this window from the file; false (out untouched) when it
    // is absent or broken.
    bool Load(Rect* out) const;
    // The top-left corner for the window's next appearance inside an area of the
    // given size: the loaded one, moved in only as far as keeps kVisibleTitle pixels of
    // its title bar visible; else the window centred. `restored` says which.
    Rect Restore(int width, int height, int areaWidth, int areaHeight, bool* restored = nullptr) const;

    // Stores a move and remembers that it is not saved yet.
    void Moved(const Rect& rect);
    // Saves an unsaved move once no drag is under way and kSaveInterval has passed
    // since the last save (`now` in seconds).
    void SaveWhenDue(double now, bool dragging);
    // Saves an unsaved move at once (exit).
    void SaveNow();

    const Rect& Stored() const { return stored; }
    int32_t Check() const { return check; }
    const std::string& Name() const { return name; }

    // The check of a rectangle: its four numbers added in 32-bit arithmetic.
    static int32_t CheckOf(const Rect& rect);

private:
    std::string name;
    std::string file;
    Rect stored;
    int32_t check = 0;
    bool unsaved = false;
    bool everSaved = false;
    double lastSave = 0.0;
};
