#pragma once
// The video player the frame step feeds while a video plays. The front end installs
// the real player at start-up; until it does, this default answers: it never plays.
class VideoPlayer {
public:
    // The installed player, or the do-nothing default.
    static VideoPlayer* Instance();
    // Installs a player (not owned); null goes back to the default.
    static void Install(VideoPlayer* player);

    virtual ~VideoPlayer() = default;
    // Once, when the game window has been made.
    virtual void Init() {}
    // Every frame step while IsPlaying().
    virtual void Update(float dt) { (void)dt; }
    virtual bool IsPlaying() const { return false; }
    virtual void Exit() {}
};
