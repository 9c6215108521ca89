// The front end's game state. Init is a list of steps in the order they must run (the
// menus' archive before their texts and fonts, the casts before the settings files
// that fill them, the menu manager before its first screen); Exit undoes them.
//
// Index
//   [SECTION] Init
//   [SECTION] Frame
//   [SECTION] Exit
#include "frontend/GameBrisanMenu.h"

#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapperGameBrisan.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/MessageTable.h"
#include "core/ObjectsBrowser.h"
#include "core/RwAudio.h"
#include "core/VideoPlayer.h"
#include "core/StringUtil.h"
#include "frontend/BrisanMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/MenuDisplayInfo.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
#include "frontend/menu/MenuClump.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/GameTexts.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "game/SoundVolumes.h"
#include "game/TrackSettings.h"
#include "kit/gfx/camera.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/Immediate3DCache.h"
#include "render/RwGraphics.h"
#include "render/RwGraphicsSettings.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {
// The screens on which the idle time counts.
constexpr const char* kIdleScreens[] = {"start", "main"};
constexpr const char* kMenuFolder = "Menu\\";
// Stays registered from Init until Exit, unlike the menu, font, sound and settings archives, which
// Init removes again after use.
constexpr const char* kScreenArchive = "<LP>\\menuxml.dat";
constexpr const char* kMenuArchive = "<LP>\\menu.dat";
constexpr const char* kFontArchive = "<PP>\\misc\\misc.dat";
constexpr const char* kFontDictionary = "<PP>\\Misc\\menufonts.dict";
constexpr const char* kFontFolder = "<CP>\\misc\\fonts\\<TP>\\";
constexpr const char* kMenuWaves = "<PP>\\SFX\\menusfx.rws";
constexpr const char* kSoundArchive = "<PP>\\sfx\\sfx.dat";
constexpr const char* kSettingsArchive = "<PP>\\settings\\settings.dat";

// The menus' fonts: each image and the names it is registered under.
struct FontRow {
    const char* image;
    // Unfilled places are null and LoadTextsAndFonts skips them. The first row uses all seven, so
    // an eighth name there needs a larger array.
    const char* names[7];
};
const FontRow kFonts[] = {
    {"normal.tga", {"normal", "text", "deselected", "selected", "default", "HUDwhite", "debug"}},
    {"menu_heading.tga", {"heading"}},
    {"menu_title.tga", {"title"}},
    {"hud_1.tga", {"hud"}},
    {"bar.tga", {"bar"}},
    {"pc_buttons.tga", {"button", "buttons"}},
};

// AddToCast drops an object without a message when its cast is not found, so a cast the steps
// below rely on has to be created from this list first.
const char* const kCasts[] = {"misc",    "global", "sfx",    "bikes",    "display",
                              "objects", "level",  "tracks", "platform", "savedata"};

Cast* GetCast(const char* name) { return CastManager::Instance()->GetCast(name); }

// Does nothing for an unknown cast or a null object, so callers can pass the result of a lookup
// unchecked.
void AddToCast(const char* cast, Object* object, const char* name) {
    if (Cast* target = GetCast(cast); target && object) {
        target->Add(object, name);
    }
}

// The argument is a position that rises through Init (1, 2, 3, 4, 7, 8, 9, 10), not an increment;
// a new step needs a value between those of its neighbours.
void Progress(int segments) { LoadingScreen::Instance()->ShowProgress(segments, true); }

} // namespace

GameBrisanMenu::GameBrisanMenu() { GameParameters::Instance()->startFromConfig = false; }

GameBrisanMenu::~GameBrisanMenu() {
    // Exit clears the flag, so a state that was already left is not torn down twice, and one whose
    // Init never ran is not torn down at all.
    if (loaded) {
        Exit();
    }
}

// Returns null when there is no memory for the state, instead of throwing.
GameState* GameBrisanMenu::CreateInstance() { return new (std::nothrow) GameBrisanMenu(); }

// [SECTION] Init

void GameBrisanMenu::Init() {
    // Set before the first step acquires anything, so the destructor's Exit also covers an Init
    // that was cut short.
    loaded = true;
    elapsedTime = 0.0f;
    idleTime = 0.0f;
    StartGraphicsAndAudio();
    OpenMenuArchives();
    LoadTextsAndFonts();
    CreateCastsAndSounds();
    StartMenus();
    StartEditorTools();
    RegisterSettingsObjects();
    FillBrowser();
    LoadSettingsFiles();
    OpenFirstScreen();
    // Until this is set, Update does no more than count elapsed time and Render returns at once,
    // so neither touches menus that are half set up.
    running = true;
    LoadingScreen::Instance()->End();
    StartIntroOrMusic();
}

// Graphics, audio at the player's volumes, the start-up picture or the loading bar, and
// the message server.
void GameBrisanMenu::StartGraphicsAndAudio() {
    RwGraphics::Instance()->Initialise();
    RwGraphics::Instance()->CreateCamera();
    RwAudio::Instance()->Startup();
    ApplySoundVolumes();
    BeginStartupPicture();
    Progress(1);
    MessageServer::Instance()->Init();
    // Comes after the message server's Init; Exit keeps the mirrored order and takes this listener
    // off before the server's Shutdown.
    Register();
}

// "<LP>" is the menus' folder; its archives, the textures and the immediate cache.
void GameBrisanMenu::OpenMenuArchives() {
    FileSystem* files = FileSystem::Instance();
    // The two parts are joined with nothing between them, so the resolved "<PP>" must end in a
    // separator: "Data\" gives "Data\Menu\". The path has to be set before the archives below,
    // whose names begin with "<LP>".
    files->SetPath("<LP>", (files->ResolvePath("<PP>") + kMenuFolder).c_str());
    files->AddDataFile(kScreenArchive, true);
    files->AddDataFile(kMenuArchive, true);
    TextureManager::Instance()->Init();
    Immediate3DCache::Instance()->Init();
    Progress(2);
}

void GameBrisanMenu::LoadTextsAndFonts() {
    FileSystem* files = FileSystem::Instance();
    // A failed load does not stop Init; the result is kept in the flag, which ShutDownServices
    // sets back to false.
    GameParameters::Instance()->textsLoaded = LoadStartTexts("GameBrisanMenu");
    TextDisplay::Instance()->Init();
    TextureManager* textures = TextureManager::Instance();
    // If the font dictionary cannot be read, a newly created one takes its place and the fonts are
    // loaded all the same.
    if (!textures->ReadDictionary(kFontDictionary, true)) {
        textures->CreateDictionary();
    }
    files->AddDataFile(kFontArchive, true);
    for (const FontRow& row : kFonts) {
        Font* font = new (std::nothrow) Font();
        // Without memory for a font its names stay unregistered, and the remaining rows are still
        // tried.
        if (!font) {
            continue;
        }
        // A missing image is logged; the font stays empty and draws nothing.
        font->Load(std::string(kFontFolder) + row.image, Font::kDefaultCharset);
        // This list owns the fonts. The text display gets the same pointer under several names
        // (seven for "normal.tga"), so freeing by name would delete one font repeatedly.
        fonts.push_back(font);
        for (const char* name : row.names) {
            if (name) {
                TextDisplay::Instance()->AddFont(font, name);
            }
        }
    }
    files->RemoveDataFile(kFontArchive);
    Progress(3);
}

// The casts, the menus' waves and their sound events.
void GameBrisanMenu::CreateCastsAndSounds() {
    for (const char* name : kCasts) {
        CastManager::Instance()->CreateCast(name);
    }
    RwAudio* audio = RwAudio::Instance();
    AddToCast("misc", audio, "RenderWare Audio");
    // The sound archive is registered just around the read of the waves and removed straight after
    // it.
    FileSystem::Instance()->AddDataFile(kSoundArchive, false);
    audio->ReadDictionary(kMenuWaves);
    FileSystem::Instance()->RemoveDataFile(kSoundArchive);
    Progress(4);
    // If the list cannot be allocated, the menus' sound events are left out and Init carries on.
    if (auto* menuSounds = new (std::nothrow) AudioEventList()) {
        for (const char* name : audio_events::kMenuEvents) {
            menuSounds->AddEvent(name, nullptr);
        }
        audio->AddEventList(menuSounds); // the audio layer owns its lists
        AddToCast("sfx", menuSounds, "Menu Sound Effects");
    }
}

// The menu manager with its display settings, the menus' models and the loading screen.
void GameBrisanMenu::StartMenus() {
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    AddToCast("level", TrackSelectionDisplayInfo::Instance(), "Track Selection Display");
    for (int rider = 0; rider < CharacterDisplayInfo::kMenuRiders; ++rider) {
        // Shown names count from 1 while the index counts from 0: index 0 becomes "Menu Display
        // Rider 1".
        const std::string name = StringUtil::Format("Menu Display Rider %d", rider + 1);
        AddToCast("level", CharacterDisplayInfo::Get(rider), name.c_str());
    }
    BrisanMenu::Instance()->Init(false);
    MenuClump::StaticInit(false);
    Progress(7);
    // A stand-by screen for the rest of the loading; OpenFirstScreen replaces it near the end of
    // Init.
    BrisanMenu::Instance()->SetMenu(kPreloadScreen);
    Progress(8);
    // Owned by this state and handed to the controller as a raw pointer. It may stay null when
    // memory runs out, which Exit checks for.
    inputMapper = new (std::nothrow) InputMapperGameBrisan();
    if (inputMapper) {
        InputController::Instance()->RegisterInputMapper(inputMapper);
    }
}

// These objects exist outside this state, and the casts are merely given pointers to them. The
// casts must have been made by CreateCastsAndSounds by now.
void GameBrisanMenu::RegisterSettingsObjects() {
    AddToCast("display", &rwGraphicsSettings, "RenderWare");
    AddToCast("global", GameSettings::Instance(), "Game Settings");
    AddToCast("level", LevelSettings::Instance(), "Level Settings");
    AddToCast("tracks", GameMissions::Instance(), "Game Missions");
    AddToCast("tracks", TrackSettings::Instance(), "track Settings");
    AddToCast(SaveGamePC::kCastName, SaveGamePC::Instance(), SaveGamePC::kObjectName);
}

void GameBrisanMenu::LoadSettingsFiles() {
    FileSystem::Instance()->AddDataFile(kSettingsArchive, true);
    // Reads rows 0 to 5 of the seven, so the order of kSettingsFiles matters: a file moved to the
    // last row is no longer read at start.
    for (int i = 0; i < kInitSettingsFiles; ++i) {
        const SettingsFile& row = kSettingsFiles[i];
        LoadSettings(GetCast(row.cast), row.folder, row.file, false);
    }
    FileSystem::Instance()->RemoveDataFile(kSettingsArchive);
    Progress(9);
}

// The screen the race asked to come back to, else the language screen on the first
// start and the title after it; the models' archive is no longer needed.
void GameBrisanMenu::OpenFirstScreen() {
    GameParameters* parameters = GameParameters::Instance();
    // A copy, because the request is cleared below. With "main" requested, this start opens
    // "main", and a later start without a new request falls back to the choice by firstStart.
    const std::string next = parameters->nextMenu;
    const char* first = parameters->firstStart ? kLanguageScreen : kFirstScreen;
    BrisanMenu::Instance()->SetMenu(next.empty() ? first : next.c_str());
    parameters->SetNextMenu("");
    RwAudio::Instance()->RestartVoices();
    FileSystem::Instance()->RemoveDataFile(kMenuArchive);
    Progress(10);
}

// [SECTION] Frame

void GameBrisanMenu::Update(float dt) {
    RwGraphics* graphics = RwGraphics::Instance();
    elapsedTime += dt;
    if (!running) {
        return;
    }
    GameParameters::Instance()->Update(dt);
    // False means the menus are not running, for instance during a video; their update and the
    // camera reset are then skipped.
    if (UpdateIntro(dt)) {
        BrisanMenu::Instance()->Update(dt);
        graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    }
    // Runs after the menus' update, so an element queued during the frame stays valid until its
    // end. It is outside the condition above, so the queue is also emptied while the menus stand
    // still.
    DeleteQueuedElements();
}

void GameBrisanMenu::CountIdleTime(float dt) {
    const std::string& screen = BrisanMenu::Instance()->menu;
    // The comparison is by content, since the searched value is a std::string, and it is exact,
    // including letter case.
    const bool titleScreen = std::find(std::begin(kIdleScreens), std::end(kIdleScreens), screen) != std::end(kIdleScreens);
    if (titleScreen && !SaveGameMenu::Instance()->HasScreen()) {
        idleTime += dt;
    }
    InputController* input = InputController::Instance();
    // Relies on the action numbers being consecutive from kActionUp to kActionBack; an action
    // numbered outside that range would not reset the idle time.
    for (int action = BrisanMenu::kActionUp; action <= BrisanMenu::kActionBack; ++action) {
        if (input->GetValue(action, BrisanMenu::kAnyPlayer) != 0.0f) {
            idleTime = 0.0f;
        }
    }
}

void GameBrisanMenu::Render() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    if (!running || !camera || DrawsNothing()) {
        return;
    }
    TextDisplay::Instance()->SetViewport(0.0f, 0.0f, camera->GetWidth(), camera->GetHeight());
    graphics->SetCamera(camera, false);
    graphics->BeginPaint();
    camera->Clear(kColorBlack, kit::gfx::kClearImage | kit::gfx::kClearZ | kit::gfx::kClearStencil);
    // If the camera cannot begin, the menus are not drawn, but EndPaint still runs to close the
    // BeginPaint above.
    if (camera->BeginUpdate()) {
        BrisanMenu::Instance()->Render();
        camera->EndUpdate();
    }
    graphics->EndPaint(true);
}

// A new message needs one row here and a handler that takes the data pointer and returns intptr_t,
// even if it ignores the data as the two save game handlers do.
intptr_t GameBrisanMenu::OnMessage(int messageId, void* data) {
    static constexpr MessageRow<GameBrisanMenu> kRows[] = {
        {messages::kReadGameData, &GameBrisanMenu::ReadGameData},
        {messages::kWriteGameData, &GameBrisanMenu::WriteGameData},
        {messages::kDeleteGameElement, &GameBrisanMenu::QueueElementDeletion},
        {messages::kPlayIntroVideo, &GameBrisanMenu::PlayIntroVideo},
    };
    return AnswerMessage(kRows, *this, messageId, data);
}

intptr_t GameBrisanMenu::ReadGameData(void*) {
    // Compares with kFailed alone, so every other outcome, including one added to the enum later,
    // answers 1.
    return SaveGamePC::Instance()->Read() != SaveGamePC::ReadOutcome::kFailed ? 1 : 0;
}

intptr_t GameBrisanMenu::WriteGameData(void*) {
    constexpr bool kQuiet = true;
    return SaveGamePC::Instance()->Write(kQuiet) ? 1 : 0;
}

// [SECTION] Exit

void GameBrisanMenu::Exit() {
    // Cleared first, so that an Update or Render arriving during the teardown does not reach the
    // menus.
    running = false;
    loaded = false;
    FileSystem::Instance()->RemoveDataFile(kScreenArchive);
    // The casts hold pointers to the created elements and other objects, so they are emptied
    // before those are freed further down. It also removes "<LP>", which is why the screen archive
    // named through that path goes first.
    ClearCasts();
    BrisanMenu::Instance()->Shutdown();
    StopMusic();
    VideoPlayer::Instance()->Stop(); // a video cut short by the exit: its sound goes with the audio
    DeleteCreatedElements();
    if (inputMapper) {
        // Unregistered before it is deleted, or the controller would be left with a pointer to
        // freed memory.
        InputController::Instance()->UnregisterInputMapper(inputMapper);
        delete inputMapper;
        inputMapper = nullptr;
    }
    if (objectsBrowser) {
        objectsBrowser->Destroy();
        objectsBrowser.reset();
    }
    MessageServer::Instance()->UnregisterListener(this);
    DeleteFonts();
    ShutDownServices();
}

void GameBrisanMenu::ClearCasts() {
    CastManager* casts = CastManager::Instance();
    // Empties the casts one by one while the manager can still reach them by index; the manager's
    // own list is dropped afterwards.
    for (int i = 0; i < casts->GetCount(); ++i) {
        if (Cast* cast = casts->GetCastByIndex(i)) {
            cast->Clear();
        }
    }
    casts->Clear();
    FileSystem::Instance()->RemovePath("<LP>");
}

void GameBrisanMenu::DeleteFonts() {
    for (Font* font : fonts) {
        delete font;
    }
    // Leaves no freed pointers behind, so another Init starts from an empty list.
    fonts.clear();
}

// Releases what Init started, with the graphics camera, one of the first things made, going last.
// The models' shared data is shut down ahead of the textures.
void GameBrisanMenu::ShutDownServices() {
    MenuClump::StaticShutdown();
    TextureManager::Instance()->Clear();
    Immediate3DCache::Instance()->Exit();
    TextManager::Instance()->Clear();
    // Kept in step with the text manager just cleared, so the flag does not report texts that are
    // gone.
    GameParameters::Instance()->textsLoaded = false;
    TextDisplay::Instance()->Exit();
    RwAudio::Instance()->Clear();
    MessageServer::Instance()->Shutdown();
    RwGraphics::Instance()->DestroyCamera();
}
