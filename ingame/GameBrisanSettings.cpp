// GameBrisan: the settings files of the level's casts, the dynamic objects they hold,
// and the creation of game elements by class name.
#include "ingame/GameBrisan.h"

#include "core/AsciiSerializer.h"
#include "core/BannerAdManager.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Matrix3.h"
#include "core/Registries.h"
#include "core/StringUtil.h"
#include "editor/CObjectSettingsDialog.h"
#include "elements/ElementClasses.h"
#include "elements/GameElement.h"
#include "elements/PriorityCheckElement.h"
#include "elements/traffic/TrafficManager.h"
#include "game/GameParameters.h"
#include "ingame/detail/GameBrisanShared.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/World.h"

#include <cstdio>
#include <cstring>
#include <iterator>

using namespace game_brisan;

namespace {

// Elements made in this run of the program; names those made without one.
int elementCounter = 0;

constexpr const char* kTrafficRouteClass = "TrafficRoute";
constexpr const char* kBannerAdClass = "BannerAdElement";

// Joins class and number with an underscore: TrafficRoute and 3 give TrafficRoute_3. Text beyond
// 159 characters is cut off rather than overrunning the buffer.
std::string NumberedName(const char* className, int number) {
    char text[160];
    std::snprintf(text, sizeof text, "%s_%d", className, number);
    return text;
}

} // namespace

// Case does not count, so bike_1 and BIKE_1 are the same name. The object passed as except is left
// out by pointer, which lets an object's own name be tested against the other members. A null cast
// holds no names.
bool GameBrisan::CastHoldsName(const Cast* cast, const std::string& name, const Object* except) {
    if (!cast) {
        return false;
    }
    for (const auto& member : cast->GetMembers()) {
        if (member->object != except && StringUtil::EqualsNoCase(member->GetName(), name)) {
            return true;
        }
    }
    return false;
}

const char* GameBrisan::CastOfClass(const char* className) { return CastOfElementClass(className); }

// The settings files of a level in the order the editor loads and saves them.
const GameBrisan::SettingsFile GameBrisan::kSettingsFiles[] = {
    {"<CP>\\settings\\global\\", "misc.txt", "misc"},
    {"<CP>\\settings\\global\\", "global.txt", "global"},
    {"<CP>\\settings\\global\\", "hud.txt", "hud"},
    {"<CP>\\settings\\global\\", "sfx.txt", "sfx"},
    {"<CP>\\settings\\global\\", "anims.txt", "anims"},
    {"<CP>\\settings\\global\\", "aiglobal.txt", "aiglobal"},
    {"<CP>\\settings\\global\\", "tracks.txt", "tracks"},
    {"<CP>\\settings\\global\\", "weapons.txt", "weapons"},
    {"<CP>\\settings\\global\\", "bikes.txt", "bikes"},
    {"<PP>\\settings\\global\\", "particles.txt", "particles"},
    {"<PP>\\settings\\global\\", "forceFeedback.txt", "forceFeedback"},
    {"<LP>\\settings\\display\\", "display.txt", "display"},
    {"<CLP>\\settings\\objects\\", "objects.txt", "objects"},
    {"<LP>\\settings\\objects\\", "levelparticles.txt", "levelparticles"},
    {"<LP>\\settings\\objects\\", "banner.txt", "banner"},
    {"<CLP>\\settings\\level\\", "level.txt", "level"},
    {"<CLP>\\settings\\level\\", "levelai.txt", "levelai"},
    {"<CLP>\\settings\\level\\", "levelsfx.txt", "levelsfx"},
    {"<CLP>\\settings\\level\\", "traffic.txt", "traffic"},
    {"<CLP>\\settings\\level\\", "tutorials.txt", "tutorials"},
    {"<PP>\\settings\\", "platform.txt", "platform"},
};
const int GameBrisan::kSettingsFileCount = static_cast<int>(std::size(kSettingsFiles));

// ReadBikeFiles loads these in this order. Too many names for kBikeFileCount fail to compile, but
// too few would leave null pointers at the end of the array.
const char* const GameBrisan::kBikeFiles[kBikeFileCount] = {
    "Veloka v1.txt",    "Veloka v2.txt",    "Veloka v3.txt",  "Kestov v1.txt",  "Kestov v2.txt",
    "Kestov v3.txt",    "Soltara v1.txt",   "Soltara v2.txt", "Soltara v3.txt", "Tarsk 950 v1.txt",
    "Tarsk 950 v2.txt", "Tarsk 950 v3.txt", "Vortan v1.txt",  "Vortan v2.txt",  "Vortan v3.txt",
    "Orvan v1.txt",     "Orvan v2.txt",     "Orvan v3.txt"};

void GameBrisan::LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled) {
    ::LoadSettings(cast, folder, file, scrambled, this);
}

void GameBrisan::SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled) {
    // An editor save may go where the shipped files are only in an archive.
    FileSystem::Instance()->CreateFolderFor((std::string(folder) + file).c_str());
    ::SaveSettings(cast, folder, file, scrambled, &savedFilesText, true);
}

void GameBrisan::SaveBikeSettings(Cast* cast, const char* folder, const char* file, bool scrambled) {
    FileSystem::Instance()->CreateFolderFor((std::string(folder) + file).c_str());
    ::SaveBikeSettings(cast, folder, file, scrambled, &savedFilesText, true);
}

void GameBrisan::ReadBikeFiles(int firstProgress) {
    for (int i = 0; i < kBikeFileCount; ++i) {
        LoadSettings(GetCast("bikes"), "<CP>\\settings\\global\\", kBikeFiles[i], false);
        // Progress moves one step after every second file and stops at 13. Starting from 5, i = 1
        // reports 5, i = 3 reports 6 and i = 17 reports 13. A negative firstProgress loads the
        // files without any report.
        if (firstProgress >= 0 && i % 2 == 1 && firstProgress + i / 2 <= 13) {
            Progress(firstProgress + i / 2);
        }
    }
}

void GameBrisan::CopySettings(const char* file, Object* object, const char* name) {
    ::CopySettings(file, object, name);
}

void GameBrisan::PasteSettings(const char* file, Object* object, void*) { ::PasteSettings(file, object); }

int GameBrisan::GetPriorityThreshold() { return GameParameters::Instance()->player_count == 2 ? 2 : 0; }

// Reads the block into a short-lived probe instead of an element of its real class, so the
// priority is known without going through CreateGameElement.
int GameBrisan::ProbePriority(File* block) {
    PriorityCheckElement probe;
    AsciiSerializer reader(block, false);
    reader.SerializeObject("XXX", &probe);
    return probe.priority;
}

bool GameBrisan::CreateDynamicObject(const std::string& storedType, const std::string& name) {
    constexpr const char* kClassPrefix = "class ";
    // rfind with position 0 matches only at the very start. "class TrafficRoute" passes and goes
    // on as TrafficRoute; a bare TrafficRoute is refused and nothing is made.
    if (storedType.rfind(kClassPrefix, 0) != 0) {
        return false;
    }
    return CreateGameElement(storedType.c_str() + std::strlen(kClassPrefix), name.c_str()) != nullptr;
}

GameElement* GameBrisan::CreateGameElement(const char* className, const char* name) {
    // 1, 2: made by the registry, listed, drawn with the world.
    GameElement* element = GameElementRegistry().Create(className, true);
    // Nothing has been listed, drawn or counted yet, so a class the registry cannot make needs no
    // undoing here.
    if (!element) {
        return nullptr;
    }
    elements.push_back(element);
    // The world the graphics hold now comes first; the member world only stands in when there is
    // none. With neither, the element is still made and listed but is added to no world here.
    if (World* current = RwGraphics::Instance()->GetWorld()) {
        current->AddRenderObject(element, IsTransparentElementClass(className));
    } else if (world) {
        world->AddRenderObject(element, IsTransparentElementClass(className));
    }
    // 3: traffic routes and ad billboards join their managers.
    if (std::strcmp(className, kTrafficRouteClass) == 0) {
        TrafficManager::Instance()->AddRoute(element);
    } else if (std::strcmp(className, kBannerAdClass) == 0) {
        BannerAdManager::Instance()->AddAdElement(element);
    }
    // 4: its cast, under its name or one made from the class and the counter; a number
    // whose name the cast holds already (saved in an earlier run) is skipped.
    Cast* cast = CastManager::Instance()->GetCast(CastOfClass(className));
    // Counts named elements too, so made numbers can have gaps: after two named elements, the
    // first unnamed one tries number 3.
    ++elementCounter;
    // Declared outside the if because name may point into its text until the cast or the element
    // is given it below.
    std::string madeName;
    if (!name || !*name) {
        madeName = NumberedName(className, elementCounter);
        // The loop raises the shared counter itself, so later elements do not try the same taken
        // numbers again. With the counter at 4 and numbers 4 and 5 held, it stops at 6. Without a
        // cast the first made name stands.
        while (cast && CastHoldsName(cast, madeName, nullptr)) {
            madeName = NumberedName(className, ++elementCounter);
        }
        name = madeName.c_str();
    }
    // A name given by the caller goes in as it is; only made names were tested for duplicates
    // above.
    if (cast) {
        cast->Add(element, name, 1);
    } else {
        element->SetName(name);
    }
    // 5: ten units in front of the current camera.
    if (Camera* camera = RwGraphics::Instance()->GetCamera()) {
        // The offset lies along the camera's own z axis, so it is turned by the orientation before
        // the position is added. Unturned, it would point along the world's z wherever the camera
        // looks.
        element->SetPosition(camera->GetPosition() + camera->GetOrientation().Transform(Vector3(0, 0, 10)));
    }
    // 6: the browser lists it, selected.
    FillBrowser();
    // Selecting comes after FillBrowser, since the new element has to be in the list first.
    // Without a browser the element is simply returned.
    if (objectsBrowser) {
        objectsBrowser->SelectObject(element);
    }
    return element;
}
