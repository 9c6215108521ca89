// GameBrisan's level pieces, built by the steps of Init: the level and its players, the
// level's folders, texts, fonts and casts, the sounds and the music, the world and the
// track, the riders' grid places and the race state, and the loading screen.
//
// Index
//   [SECTION] Players, folders, texts and casts
//   [SECTION] Sounds and music
//   [SECTION] World and track
//   [SECTION] The grid and the race state
//   [SECTION] Loading screen
#include "ingame/GameBrisan.h"

#include "core/AudioEvent.h"
#include "core/AudioEventNames.h"
#include "core/AudioStream.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/ForceFeedback.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/StartupConfig.h"
#include "core/StringUtil.h"
#include "elements/GameElement.h"
#include "elements/TutorialMessage.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "frontend/LoadingScreen.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameTexts.h"
#include "game/LevelSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "ingame/detail/GameBrisanShared.h"
#include "kit/gfx/texture.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/DisplaySettings.h"
#include "render/EffectsCamera.h"
#include "render/Font.h"
#include "render/Hud.h"
#include "render/MotionBlur.h"
#include "render/RwGraphics.h"
#include "render/RwGraphicsSettings.h"
#include "render/RwTextureUtil.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "render/WorldTransparencyPipeline.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AiBendTable.h"
#include "riders/ai/AiRaceStrategyParameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

using namespace game_brisan;

namespace {

// The fonts of the level: image, then the names it is registered under.
struct FontRow {
    const char* image;
    const char* names[10];
};
const FontRow kFonts[] = {
    {"normal_ingame.tga",
     {"HUDwhite", "HUDblack", "selected", "deselected", "default", "text", "normal", "heading", "title",
      "debug"}},
    {"pc_buttons.tga", {"button", "buttons"}},
    {"hud_1.tga", {"hud"}},
    {"hud_lcd.tga", {"hud_lcd"}},
    {"bar.tga", {"bar"}},
};

// The casts made after the level archive is added, in their order.
const char* const kLevelCasts[] = {"hud",      "particles",      "forceFeedback", "sfx",     "anims",
                                   "aiglobal", "weapons",        "misc",          "bikes",   "display",
                                   "objects",  "levelparticles", "level",         "levelai", "levelsfx",
                                   "traffic",  "tutorials",      "platform",      "banner"};

// The music number of the level loads of one run: 3, 4, ... 8, 1, 2, 3 ...
int musicCounter = 1;

} // namespace

// [SECTION] Players, folders, texts and casts

void GameBrisan::SetUpLevelAndPlayers() {
    GameParameters* parameters = GameParameters::Instance();
    if (!parameters->startFromConfig) {
        levelNumber = parameters->activeTrack;
    } else {
        levelNumber = GetStartupInt(StartupKeys::kLevel);
        parameters->activeTrack = levelNumber;
        parameters->player_count =
            HasStartupKey(StartupKeys::kPlayerCount) ? GetStartupInt(StartupKeys::kPlayerCount) : 1;
        parameters->game_mode = ConfigGameMode(levelNumber, parameters->player_count);
        // The race reads player 1's slot; a refused value keeps the one it has.
        if (HasStartupKey(StartupKeys::kPlayerCharacter)) {
            ReadStartupInt(StartupKeys::kPlayerCharacter,
                           parameters->player_character[GameParameters::kFirstPlayerSlot]);
        }
        if (HasStartupKey(StartupKeys::kPlayerBike)) {
            ReadStartupInt(StartupKeys::kPlayerBike, parameters->bike[GameParameters::kFirstPlayerSlot]);
        }
    }
    DebugTrace("Active track %d, Level number %d, Game mode %d \n", parameters->activeTrack, levelNumber,
               parameters->game_mode);
    DebugPrint("This is track %d\n", levelNumber);
}

void GameBrisan::ApplyVideoOptions() {
    GameParameters* parameters = GameParameters::Instance();
    // A race started from the configuration takes its "shadows" key (a refused value
    // keeps the option as it is); the menus' choice otherwise.
    if (parameters->startFromConfig && HasStartupKey(StartupKeys::kShadows)) {
        ReadStartupInt(StartupKeys::kShadows, parameters->shadows);
    }
    Bike::shadowsOn = parameters->shadows != 0;
    DebugTrace("Projected shadows %s\n", Bike::shadowsOn ? "on" : "off");
}

void GameBrisan::SetLevelPaths() {
    FileSystem* files = FileSystem::Instance();
    char folder[512];
    std::snprintf(folder, sizeof folder, "%slevel%02d\\", files->ResolvePath("<PP>").c_str(), levelNumber);
    DebugTrace("Setting level path to: %s\n", folder);
    files->SetPath("<LP>", folder);
    std::snprintf(folder, sizeof folder, "<PP>level%02d", levelNumber);
    files->SetPath("<LP>", folder);
    Progress(3);
    std::snprintf(folder, sizeof folder, "%s\\level%02d", files->ResolvePath("<CP>").c_str(), levelNumber);
    files->SetPath("<CLP>", folder);
    std::snprintf(folder, sizeof folder, "<CP>\\level%02d", levelNumber);
    files->SetPath("<CLP>", folder);
}

void GameBrisan::LoadFonts() {
    FileSystem* files = FileSystem::Instance();
    GameParameters* parameters = GameParameters::Instance();
    parameters->textsLoaded = LoadLocaleTexts();
    TextDisplay::Instance()->Init();
    TextureManager* textures = TextureManager::Instance();
    textures->Init();
    DebugTrace("Texture Dictionary: Read %s\\gamefonts.dict\n", files->ResolvePath("<LP>").c_str());
    if (!textures->ReadDictionary("<PP>\\Misc\\gamefonts.dict", true)) {
        textures->CreateDictionary();
    }
    files->AddDataFile("<PP>\\misc\\misc.dat", true);
    for (const FontRow& row : kFonts) {
        Font* font = new (std::nothrow) Font();
        if (!font) {
            continue;
        }
        // A missing image is logged; the font stays empty and draws nothing.
        font->Load(std::string("<CP>\\misc\\fonts\\<TP>\\") + row.image, Font::kDefaultCharset);
        fonts.push_back(font);
        for (const char* name : row.names) {
            if (name) {
                TextDisplay::Instance()->AddFont(font, name);
            }
        }
    }
    files->RemoveDataFile("<PP>\\misc\\misc.dat");
}

bool GameBrisan::LoadLocaleTexts() { return LoadStartTexts("GameBrisan"); }

void GameBrisan::CreateCasts() {
    for (const char* name : kLevelCasts) {
        CastManager::Instance()->CreateCast(name);
    }
}

void GameBrisan::AddSettingsObjects() {
    AddToCast("display", &rwGraphicsSettings, "RenderWare");
    AddToCast("anims", CharacterAnims::Instance(), "Game Animations");
    AddToCast("weapons", WeaponSettings::Instance(), "Weapons");
    AddToCast("levelai", AiRaceStrategyParameters::Instance(), "AI Race Strategy Parameters");
    AddToCast("display", &prelighting, "World Prelighting");
    AddToCast("aiglobal", DifficultySettings::Instance(), "AI Game Settings");
    AddToCast("level", LevelSettings::Instance(), "Level Settings");
    AddToCast("display", DisplaySettings::Instance(), "Display Settings");
    AddToCast("levelai", &DifficultySettings::Instance()->track, "AI Track Settings");
    AddToCast("forceFeedback", ForceFeedback::Instance(), "ForceFeedback");
    motionBlur = std::make_unique<MotionBlur>();
    AddToCast("platform", motionBlur.get(), "MotionBlur");
}

// [SECTION] Sounds and music

void GameBrisan::LoadSounds() {
    FileSystem* files = FileSystem::Instance();
    RwAudio* audio = RwAudio::Instance();
    files->AddDataFile("<PP>\\sfx\\sfx.dat", false);
    AddToCast("misc", audio, "RenderWare Audio");
    audio->ReadDictionary("<PP>\\SFX\\globalsfx.rws");
    audio->ReadDictionary("<LP>\\SFX\\levelsfx.rws");
    const std::string vox = std::string("<PP>\\SFX\\") + GameParameters::Instance()->GetLanguageName() +
                            "\\vox" + std::to_string(RandomInt(3) + 1) + ".rws";
    audio->ReadDictionary(vox.c_str());
    files->RemoveDataFile("<PP>\\sfx\\sfx.dat");
    Progress(7);

    CreateAudioEventLists();
    auto* menuSounds = new (std::nothrow) AudioEventList();
    if (menuSounds) {
        for (const char* name : audio_events::kMenuEvents) {
            menuSounds->AddEvent(name, nullptr);
        }
        audio->AddEventList(menuSounds); // the audio layer owns its lists
        AddToCast("sfx", menuSounds, "Menu Sound Effects");
    }
}

void GameBrisan::StartMusic() {
    ++musicCounter;
    char name[64];
    std::snprintf(name, sizeof name, "RW:<PP>\\SFX\\song%02d.rws", musicCounter % 8 + 1);
    music = RwAudio::Instance()->CreateStream(name);
    if (music) {
        music->Play();
    }
}

// [SECTION] World and track

void GameBrisan::LoadTrackPath() {
    auto* path = new (std::nothrow) TrackPath();
    if (path && path->Init("<CLP>\\objects\\", 5)) {
        trackPath = path;
        AddRenderObject(path);
        AddToCast("level", path, "Track Path");
    } else {
        delete path;
        trackPath = nullptr;
        DebugError("GameBrisan::Init - level %d has no track path\n", levelNumber);
    }
}

void GameBrisan::LoadWorld() {
    world = new (std::nothrow) World();
    if (!world) {
        return;
    }
    if (!RenderWare::LoadWorld(world, "<LP>\\objects\\level.bsp", "<LP>\\<TP>")) {
        DebugWarning("GameBrisan::LoadWorld - the world of level %d did not load whole\n", levelNumber);
    }
    AddToCast("level", world, "World");
    DebugTrace("Finished loading world.\n");
    if (world->GetRpWorld()) {
        // The sectors' masks are measured along the lap the path was loaded for.
        WorldPVS::SetTrack(trackPath ? trackPath->GetView() : nullptr);
        WorldPVS::SetupVisData(world);
        world->ApplyTextureModging();
        worldTransparency = new (std::nothrow) WorldTransparencyPipeline();
        if (worldTransparency) {
            worldTransparency->Create(world);
        }
    }
}

void GameBrisan::CreateTrack() {
    Track* track = Track::Instance();
    track->SetTrackPath(trackPath);
    if (!track->Create("<CLP>\\objects\\level_collision.bsp")) {
        DebugError("GameBrisan::Init - level %d has no track collision\n", levelNumber);
    }
    track->CreateCollision();
    AddToCast("level", track, "Track");
    if (trackPath) {
        bikeTrack = std::make_unique<LevelBikeTrack>(trackPath);
        BikeTrack::Install(bikeTrack.get());
        // The computer riders' bend table, built at load rather than in the first race frame.
        AiBendTable::Current();
    }
    Hud::Instance()->trackLength = trackPath ? trackPath->GetLength() : 0.0f;
    // The riders' track distances (and the computer riders' pace round the players).
    BikerManager::Instance()->trackLength = Hud::Instance()->trackLength;
}

void GameBrisan::HandGroundParticlesToTrack() {
    // Each "groundparticles_<id>" element goes to the track as element <id>, which
    // then owns and draws it. One without a number, or with the number of an element
    // the track holds already, stays in the element list.
    Track* track = Track::Instance();
    for (auto it = elements.begin(); it != elements.end();) {
        GameElement* element = *it;
        const std::string& name = element->GetName();
        if (name.rfind("groundparticles", 0) != 0) {
            ++it;
            continue;
        }
        const size_t underscore = name.find('_');
        char* end = nullptr;
        const char* digits = underscore == std::string::npos ? "" : name.c_str() + underscore + 1;
        const long id = std::strtol(digits, &end, 10);
        if (end == digits || id < 0 || id > 1000000) {
            DebugWarning("GameBrisan::Init - %s has no track element number; it stays a level element\n",
                         name.c_str());
            ++it;
            continue;
        }
        if (track->GetElement(static_cast<int>(id))) {
            DebugWarning("GameBrisan::Init - track element %ld is taken; %s stays a level element\n", id,
                         name.c_str());
            ++it;
            continue;
        }
        track->AddElement(static_cast<int>(id), element);
        if (world) {
            world->RemoveRenderObject(element);
        }
        it = elements.erase(it);
    }
}

// [SECTION] The grid and the race state

void GameBrisan::SendInitBike() {
    if (!trackPath) {
        return;
    }
    // "init bike" goes to each rider's bike, which takes its grid place from it.
    float distance = trackPath->GetStartDistance(LevelSettings::Instance()->startLineBehindDistance);
    MessageServer* server = MessageServer::Instance();
    const int initBike = messages::kInitBike.Id();
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* rider = manager->GetCharacter(i);
        if (rider && rider->GetBike()) {
            server->SendMessageTo(rider->GetBike(), initBike, &distance);
        }
    }
}

void GameBrisan::ChooseRaceState() {
    const int mode = GameParameters::Instance()->game_mode;
    if (mode == kGameModeGangWar || mode == kGameModeTwoPlayerGangWar) {
        raceStateName = "GangRaceState";
    } else if ((mode >= kGameModeRace && mode <= kGameModeSurvival) || mode == kGameModeTwoPlayerRace) {
        raceStateName = "RaceState";
    }
}

// The start menu names the level: the two-player texts go by track, the others by level.
bool GameBrisan::ShowStartRaceMenu() {
    BrisanMenu* menu = BrisanMenu::Instance();
    TextManager* texts = TextManager::Instance();
    if (!menu->SetMenu("ingame_start_race")) {
        return false;
    }
    menu->SetTextVariable("%start_button_text%", texts->GetText(12400));
    if (GameParameters::Instance()->player_count == 2) {
        const int k = ((levelNumber - 1) % 8 + 8) % 8;
        menu->SetTextVariable("%start_level_description1%", texts->GetText(12600 + k));
        menu->SetTextVariable("%start_level_description2%", texts->GetText(12650 + k));
    } else {
        menu->SetTextVariable("%start_level_description1%", texts->GetText(12499 + levelNumber));
        menu->SetTextVariable("%start_level_description2%", texts->GetText(12549 + levelNumber));
    }
    return true;
}

// [SECTION] Loading screen

void GameBrisan::ShowLevelLoadingScreen() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    LoadingScreen* screen = LoadingScreen::Instance();
    // The busy flag brackets the drawing. No loading-screen thread draws besides this
    // one, so there is no hand-over to wait for.
    screen->SetBusy(true);
    TextManager* texts = TextManager::Instance();
    const std::string title = "<scale 0.8><color 167 182 225>" + texts->GetText(80000) + "</color></scale>";
    const int layout = GameParameters::Instance()->controller_layout;
    std::string levelText = texts->GetText(80000 + levelNumber + 1000 * layout);
    ReplaceKeyPlaceholders(levelText);
    const std::string description = "<scale 0.5><color 200 200 200>" + levelText + "</color></scale>";
    // The title and description stay over every later progress frame of the load.
    screen->SetOverlay(LoadingScreen::TitleAndDescription(title, description));
    if (camera) {
        screen->ShowProgress(screen->progress, true);
    }
    screen->SetBusy(false);
}

void GameBrisan::SetAnisotropicFiltering(kit::gfx::TexDictionary* dictionary) {
    DebugTrace("GameBrisan::SetAnisotropicFiltering\n");
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("<LP>\\<TP>\\anisotropic.txt");
    if (!file) {
        DebugTrace("File anisotropic.txt not found!\n");
        return;
    }
    std::vector<std::string> skipped;
    for (std::string line; file->ReadLine(line);) {
        if (line.size() > 256) {
            line.resize(256);
        }
        if (line.size() < 3 || line[0] == '#') {
            continue;
        }
        DebugTrace("  found in file: %s\n", line.c_str());
        StringUtil::ToLower(line);
        skipped.push_back(line);
    }
    files->Close(file);
    if (!dictionary) {
        return;
    }
    const int anisotropy = kit::gfx::TextureGetMaxAnisotropy() / 2;
    RwTextureUtil::ForAllTextures(dictionary, [&](kit::gfx::Texture* texture) {
        std::string name = texture->name;
        StringUtil::ToLower(name);
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
            DebugTrace("  skipped %s\n", texture->name.c_str());
            return;
        }
        kit::gfx::TextureSetAnisotropy(texture, anisotropy);
    });
}
