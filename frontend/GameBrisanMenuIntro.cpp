// GameBrisanMenu: the start-up picture, the intro videos, the attract video after the
// menus' idle time, the menu music and the deletion queue of the frame's end.
//
// The intro runs as a table: each state waits for its video to end (or "menu select" to
// stop it) and starts the next one; a video the player cannot play passes at once.
#include "frontend/GameBrisanMenu.h"

#include "core/AudioStream.h"
#include "core/Debug.h"
#include "core/GameElementAccess.h"
#include "core/InputController.h"
#include "core/InputMapperGameBrisan.h"
#include "core/RwAudio.h"
#include "core/VideoPlayer.h"
#include "frontend/BrisanMenu.h"
#include "frontend/LoadingScreen.h"
#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "kit/os/os.h"
#include "render/Camera.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr float kLoadingSeconds = 6.0f;
constexpr const char* kStartupPicture = "<PP>\\Menu\\<TP>\\startup.tga";
constexpr int kShownFrames = 3;
constexpr unsigned kStartupFrameMs = 30;
constexpr const char* kMenuSong = "RW:<PP>\\SFX\\songmenu.rws";

constexpr const char* kLogo1Video = "<PP>\\Videos\\logo1.avi";
constexpr const char* kLogo2Video = "<PP>\\Videos\\logo2.avi";
constexpr const char* kSoundLogoVideo = "<PP>\\Videos\\soundlogo.avi";
constexpr const char* kIntroVideo = "<PP>\\Videos\\intro.avi";
constexpr const char* kAttractVideo = "<PP>\\Videos\\attract_mode.avi";

// The intro's table: when the state's video has ended, the next video and its state.
struct IntroStep {
    int state;
    const char* nextVideo;
    int nextState;
};
constexpr IntroStep kIntroSteps[] = {
    {GameBrisanMenu::kIntroLogo1, kLogo2Video, GameBrisanMenu::kIntroLogo2},
    {GameBrisanMenu::kIntroLogo2, kSoundLogoVideo, GameBrisanMenu::kIntroSoundLogo},
    {GameBrisanMenu::kIntroSoundLogo, kIntroVideo, GameBrisanMenu::kIntroMovie},
};

bool AnyPlayerHolds(int action) {
    InputController* input = InputController::Instance();
    for (int player = 0; player < InputMapperGameBrisan::kPlayers; ++player) {
        if (input->GetValue(action, player) != 0.0f) {
            return true;
        }
    }
    return false;
}

// One frame of the primary camera cleared to black, with the picture over it when there
// is one, shown.
void ShowFrame(Texture* picture) {
    if (!picture) {
        ShowFrameOverBlack(nullptr);
        return;
    }
    ShowFrameOverBlack([picture] {
        PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        const float window[4] = {0.0f, 0.0f, camera->GetWidth(), camera->GetHeight()};
        const float wholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        RenderUtil::DrawTexturedRect(picture->GetRaster(), window, wholePicture, kColorWhite);
    });
}
} // namespace

// [SECTION] Start-up

// Init step 4: the intro on the program's first start (not while soaking), its decoder
// loading while the start-up picture shows, else the loading bar.
void GameBrisanMenu::BeginStartupPicture() {
    const GameParameters* parameters = GameParameters::Instance();
    introState = parameters->firstStart && !parameters->soakTest ? kIntroLogo1 : kIntroMenus;
    if (introState == kIntroLogo1) {
        VideoPlayer::Instance()->Prepare();
    }
    if (parameters->firstStart) {
        ShowStartupPicture();
    } else {
        LoadingScreen::Instance()->Begin(kLoadingSeconds, true);
    }
}

void GameBrisanMenu::ShowStartupPicture() {
    TextureManager* textures = TextureManager::Instance();
    Texture* picture = textures->GetTexture(kStartupPicture, nullptr, false);
    if (!picture) {
        DebugWarning("GameBrisanMenu: no start-up picture %s; the start shows black\n", kStartupPicture);
    }
    for (int frame = 0; frame < kShownFrames; ++frame) {
        ShowFrame(picture);
        kit::os::SleepMs(kStartupFrameMs);
    }
    textures->DeleteTexture(picture);
}

// Init step 17: the first start plays logo 1 over black frames, any other starts the
// music; the first start is over.
void GameBrisanMenu::StartIntroOrMusic() {
    if (introState == kIntroLogo1) {
        PlayVideo(kLogo1Video, kIntroLogo1);
    } else {
        StartMusic();
    }
    GameParameters::Instance()->firstStart = false;
}

// [SECTION] Frame

bool GameBrisanMenu::UpdateIntro(float dt) {
    if (introState == kIntroMenus) {
        CountIdleTime(dt);
        StartAttractWhenIdle();
    }
    if (introState == kIntroMenus) {
        return true;
    }
    VideoPlayer* video = VideoPlayer::Instance();
    if (SelectPressed() && video->IsPlaying()) {
        video->Stop();
    }
    if (video->IsPlaying()) {
        return false;
    }
    const auto step = std::find_if(std::begin(kIntroSteps), std::end(kIntroSteps),
                                   [this](const IntroStep& row) { return row.state == introState; });
    if (step != std::end(kIntroSteps)) {
        PlayVideo(step->nextVideo, step->nextState);
        return false;
    }
    // The intro or the attract video has ended: the menus, with fresh music.
    introState = kIntroMenus;
    StartMusic();
    return false;
}

void GameBrisanMenu::StartAttractWhenIdle() {
    if (idleTime > kIdleSecondsToAttract) {
        idleTime = 0.0f;
        PlayVideo(kAttractVideo, kIntroAttract);
    }
}

void GameBrisanMenu::PlayVideo(const char* path, int next) {
    PresentBlackFrames();
    StopMusic();
    introState = next;
    selectHeld = true; // a select held as the video starts does not stop it
    if (!VideoPlayer::Instance()->Play(path)) {
        DebugTrace("GameBrisanMenu: no video %s; it passes\n", path);
    }
}

// "menu select" pressed by either player since the last update.
bool GameBrisanMenu::SelectPressed() {
    const bool down = AnyPlayerHolds(BrisanMenu::kActionSelect);
    const bool pressed = down && !selectHeld;
    selectHeld = down;
    return pressed;
}

bool GameBrisanMenu::DrawsNothing() const {
    return VideoPlayer::Instance()->IsPlaying() || introState <= kIntroMovie;
}

// "play intro video": the intro over the menus, as the attract video plays.
intptr_t GameBrisanMenu::PlayIntroVideo(void*) {
    if (introState == kIntroMenus && !VideoPlayer::Instance()->IsPlaying()) {
        PlayVideo(kIntroVideo, kIntroAttract);
    }
    return 0;
}

// [SECTION] Music and black frames

void GameBrisanMenu::StartMusic() {
    StopMusic();
    music = RwAudio::Instance()->CreateStream(kMenuSong);
    music->Play();
}

void GameBrisanMenu::StopMusic() {
    if (!music) {
        return;
    }
    music->Stop();
    RwAudio::Instance()->DestroyStream(music);
    music = nullptr;
}

void GameBrisanMenu::PresentBlackFrames() {
    for (int frame = 0; frame < kShownFrames; ++frame) {
        ShowFrame(nullptr);
    }
}

// [SECTION] Deletion queue

intptr_t GameBrisanMenu::QueueElementDeletion(void* data) {
    RenderObject* element = GameElementAccess::Get().AsRenderObject(static_cast<GameElement*>(data));
    if (!element) {
        DebugWarning("GameBrisanMenu: \"delete game element\" without an element ignored\n");
        return 0;
    }
    if (std::find(deleteQueue.begin(), deleteQueue.end(), element) == deleteQueue.end()) {
        deleteQueue.push_back(element);
    }
    return 0;
}

void GameBrisanMenu::DeleteQueuedElements() {
    std::vector<RenderObject*> queued;
    queued.swap(deleteQueue);
    for (RenderObject* element : queued) {
        if (IsCreatedElement(element)) {
            DeleteObject(element);
        } else {
            DebugWarning("GameBrisanMenu: a queued element is not one of the menus'; left alone\n");
        }
    }
}
