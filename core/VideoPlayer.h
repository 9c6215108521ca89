#pragma once
// The video player the frame step feeds while a video plays. The front end installs
// the real player at start-up; until it does, this default answers: it never plays, so
// every Play answers "no video" and the caller goes on at once.
class VideoPlayer {
public:
    // The installed player, or the do-nothing default.
    static VideoPlayer* Instance();
    // Installs a player (not owned); null goes back to the default.
    static void Install(VideoPlayer* player);

    virtual ~VideoPlayer() = default;
    // Once, when the game window has been made.
    virtual void Init() {}
    // A video is to play soon: what playing needs starts loading in the background.
    virtual void Prepare() {}
    // Every frame step while IsPlaying().
    virtual void Update(float dt) { (void)dt; }
    virtual bool IsPlaying() const { return false; }
    // Starts the video file (a game path); false when it cannot be played.
    virtual bool Play(const char* path) {
        (void)path;
        return false;
    }
    // Ends the video playing now; nothing without one.
    virtual void Stop() {}
    virtual void Exit() {}
};
