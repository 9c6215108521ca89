#pragma once
// The loading screen: a background picture in the player's language over the middle
// half of the window and a bar of 20 segments that grows with the loading steps, drawn
// from inside the loading code (there is no loading thread). Between Begin and End every
// shown progress frame draws the background again (after a swap the window's back
// buffer holds nothing to draw over), the segments done so far and the overlay a caller
// set (the race's title and description).
//
// The background is "<PP>\Menu\<TP>\generic_<language>.tga": a missing one falls back
// to the English picture with a warning, then to black; the bar's segment is
// "loading_bar.tga" beside it. The progress and busy fields are kept for the callers'
// tests.
#include "core/Singleton.h"

#include <functional>
#include <memory>
#include <string>

class RenderStateSaver;
class Texture;

// One frame of the primary camera cleared to black, `draw` (when there is one) painting
// over it inside the camera's update, shown; nothing without a primary camera. The
// loading screen's frames and the start-up pictures.
void ShowFrameOverBlack(const std::function<void()>& draw);

class LoadingScreen : public Singleton<LoadingScreen> {
public:
    static constexpr int kSegments = 20;
    using Overlay = std::function<void()>;

    LoadingScreen();
    ~LoadingScreen() override;

    // The arguments (the planned steps and a flag) change nothing but the stored seconds.
    void Begin(float seconds, bool);
    // Keeps the progress (clamped to 0..20); draws only while active. With present: one
    // painted and shown frame of the background, the first `segments` segments and the
    // overlay; without, the segments into the frame the caller paints.
    void ShowProgress(int segments, bool present);
    // 30 ms, the render states as before Begin, three black frames, the pictures freed.
    void End();
    // Drawn over every shown progress frame until End.
    void SetOverlay(Overlay draw) { overlay = std::move(draw); }
    // A race's overlay: the title at (100, 385) of the 800 x 600 screen and the
    // description in the box from (100, 440), 600 x 160 (text-display markup).
    static Overlay TitleAndDescription(std::string title, std::string description);
    void SetBusy(bool on) { busy = on; }

    bool active = false;
    bool busy = false;
    float expectedSeconds = 0.0f;
    int progress = 0;
    int highestProgress = 0;

private:
    void LoadPictures();
    void DrawBackground();
    void DrawSegments(int segments);
    void ShowFrame(bool withBackground);
    void PauseBeforeTheGame();
    void FreePictures();

    Texture* background = nullptr;
    Texture* bar = nullptr;
    std::unique_ptr<RenderStateSaver> states;
    Overlay overlay;
    float scaleX = 0.0f, scaleY = 0.0f;
    float barX = 0.0f, barY = 0.0f;
};
