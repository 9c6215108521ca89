// GameBrisan: the text commands of the editor and the game window, the messages of
// the game elements, and the deletion and renaming of elements.
//
// Deletion is safe against any pointer: the level's elements are found by comparing
// pointers, so a pointer that is not one of them (freed already, a settings object, an
// element the state or the track owns) is never followed, only logged.
#include "ingame/GameBrisan.h"

#include "core/BannerAdManager.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/EditorCommands.h"
#include "core/MessageNames.h"
#include "core/MessageTable.h"
#include "core/StringUtil.h"
#include "editor/CObjectSettingsDialog.h"
#include "elements/GameElement.h"
#include "elements/traffic/TrafficManager.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "ingame/detail/GameBrisanShared.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/RwGraphics.h"
#include "render/TextManager.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <cstring>

using namespace game_brisan;

namespace {

// The editor's and the window's commands.
namespace Command {
using namespace EditorCommand;
constexpr const char* kCreateLightmaps = "Create Lightmaps";
constexpr const char* kLoadLightmaps = "Load Lightmaps";
constexpr const char* kSaveLightmaps = "Save Lightmaps";
constexpr const char* kSwitchToCamera = "Switch to camera";
constexpr const char* kLostFocus = "lost focus";
} // namespace Command

constexpr const char* kBannerAdClass = "BannerAdElement";

constexpr const char* kIngameMenu = "ingame_menu";
constexpr const char* kTutorialMenu = "tutorial";
constexpr const char* kTutorialTextVariable = "%tutorial_text%";
// Spacing between the tutorial texts of two controller layouts: text 12 is id 12 for layout 0 and
// 2012 for layout 2, so tutorial numbers have to stay below 1000 to keep the layouts apart.
constexpr int kTutorialTextsPerLayout = 1000;

// Exact comparison, letter case and spaces included, so "Lost Focus" is not "lost focus". Neither
// pointer may be null; SystemMessage returns on a null command before its first call.
bool Is(const char* command, const char* name) { return std::strcmp(command, name) == 0; }

// A message of the state's that came without its data: a log line, and nothing done.
intptr_t IgnoredWithoutData(const MessageName& message) {
    DebugWarning("GameBrisan: message %d without data ignored\n", message.Id());
    return 0;
}

// Compared as objects, never followed.
template <typename T> bool Holds(const std::vector<T*>& list, const Object* object) {
    // The upcast brings every list's item type to an Object address before comparing, so one
    // helper serves elements, particle systems and bikes alike. A null `object` would match a null
    // entry, which is why callers rule null out first.
    return std::any_of(list.begin(), list.end(),
                       [object](const T* item) { return static_cast<const Object*>(item) == object; });
}

// These commands are known but do nothing here. SystemMessage asks this first and returns 0 for
// them, so they never reach its chain of comparisons.
bool IsAcceptedWithoutEffect(const char* command) {
    for (const char* name : {Command::kCreateLightmaps, Command::kLoadLightmaps, Command::kSaveLightmaps,
                             Command::kObjectUpdated}) {
        if (Is(command, name)) {
            return true;
        }
    }
    return false;
}

} // namespace

// [SECTION] Commands

int GameBrisan::SystemMessage(const char* command, void* first, void* second) {
    if (!command) {
        return 0;
    }
    // A cast from void* adjusts nothing, so the sender must have passed an Object address. For the
    // create and camera commands `first` is really a class name or an int; `object` is then
    // meaningless, and those branches read `first` instead.
    Object* object = static_cast<Object*>(first);
    if (IsAcceptedWithoutEffect(command)) {
        return 0;
    }
    if (Is(command, Command::kShowObjectSettings)) {
        if (objectsBrowser) {
            objectsBrowser->Show();
        }
    } else if (Is(command, Command::kLoadSettings)) {
        LoadAllSettings();
    } else if (Is(command, Command::kSaveSettings)) {
        SaveAllSettings();
    } else if (Is(command, Command::kReloadText)) {
        // Emptied before loading, so that no text of the earlier tables is left beside the
        // reloaded ones. The result goes into textsLoaded, which thus tells whether the reload
        // worked.
        TextManager::Instance()->Clear();
        GameParameters::Instance()->textsLoaded = LoadLocaleTexts();
    } else if (Is(command, Command::kReset)) {
        Restart();
    } else if (Is(command, Command::kRenameObject)) {
        // The editor has the element and the tree item holding the new label.
        auto* item = static_cast<CObjectSettingsDialog::TreeItem*>(second);
        if (!first || !item) {
            DebugWarning("GameBrisan: rename object without an element or a tree item\n");
            return 0;
        }
        if (!IsLevelElement(object)) {
            DebugWarning("GameBrisan: rename refused, not an element of the level\n");
            return 0;
        }
        // The downcast is sound because IsLevelElement has just found this address among the
        // GameElement pointers of `elements`. This is the one path of the method that can return
        // something other than 0.
        return RenameGameElement(static_cast<GameElement*>(object), item->text.c_str()) ? 1 : 0;
    } else if (Is(command, Command::kPasteSettings)) {
        // The leading :: picks the free function. Inside the class the plain name would find the
        // member PasteSettings, which takes other arguments; the copy branch below does the same.
        if (!object || !::PasteSettings(kEditorClipboardFile, object)) {
            DebugWarning("GameBrisan: paste settings: nothing pasted from %s\n", kEditorClipboardFile);
        }
    } else if (Is(command, Command::kCopySettings)) {
        // For this command `second` is a name, not a tree item as in the rename command. It may be
        // null and is then passed on as an empty text.
        const char* name = static_cast<const char*>(second);
        if (!object || !::CopySettings(kEditorClipboardFile, object, name ? name : "")) {
            DebugWarning("GameBrisan: copy settings: nothing copied to %s\n", kEditorClipboardFile);
        }
    } else if (Is(command, Command::kSelectGameElement)) {
        if (objectsBrowser) {
            objectsBrowser->SelectObject(object);
            objectsBrowser->Repaint();
        }
    } else if (Is(command, Command::kCreateGameElement)) {
        if (first) {
            CreateGameElement(static_cast<const char*>(first), nullptr);
        }
    } else if (Is(command, Command::kDeleteObject)) {
        // Deletes at once, unlike the delete message, which waits for the end of the frame. A null
        // object fails both tests, since OwnerOutsideLevel answers null for it, and ends in the
        // last log line.
        if (IsLevelElement(object)) {
            DeleteGameElement(static_cast<GameElement*>(object));
        } else if (const char* owner = OwnerOutsideLevel(object)) {
            DebugWarning("GameBrisan: delete refused, the element belongs to %s\n", owner);
        } else {
            DebugWarning("GameBrisan: delete object: not an element of the level, nothing deleted\n");
        }
    } else if (Is(command, Command::kSwitchToCamera)) {
        if (first) {
            SwitchToCamera(*static_cast<const int*>(first));
        }
    } else if (Is(command, Command::kLostFocus)) {
        PauseOnLostFocus();
    }
    return 0; // any other text does nothing
}

void GameBrisan::SaveAllSettings() {
    // Emptied first because the text is read again after the loop: whatever the save calls leave
    // in it decides which of the two boxes appears, and text from an earlier save would falsely
    // report success.
    savedFilesText.clear();
    for (int i = 0; i < kSettingsFileCount; ++i) {
        const SettingsFile& row = kSettingsFiles[i];
        Cast* cast = CastManager::Instance()->GetCast(row.cast);
        // The bikes cast has a writer of its own; every other row of the table goes through
        // SaveSettings.
        if (std::strcmp(row.cast, "bikes") == 0) {
            SaveBikeSettings(cast, row.folder, row.file, false);
        } else {
            SaveSettings(cast, row.folder, row.file, false);
        }
    }
    if (!savedFilesText.empty()) {
        DebugMessageBox("Settings saved:\n\n%s", savedFilesText.c_str());
    } else {
        DebugMessageBox("*********** WARNING ***********\n\nNO SETTINGS SAVED\n\n");
    }
}

void GameBrisan::LoadAllSettings() {
    for (int i = 0; i < kSettingsFileCount; ++i) {
        const SettingsFile& row = kSettingsFiles[i];
        LoadSettings(CastManager::Instance()->GetCast(row.cast), row.folder, row.file, false);
    }
    // Refilled once, after the last file, so the tree shows the casts as the whole load left them.
    FillBrowser();
}

void GameBrisan::SwitchToCamera(int index) {
    CameraManager* cameras = CameraManager::Instance();
    // The old control is switched off before activeIndex changes, because afterwards the index no
    // longer leads to it.
    if (CameraControl* current = cameras->GetCameraControl(cameras->activeIndex[0])) {
        current->Deactivate();
    }
    const int count = static_cast<int>(cameras->cameraControls.size());
    // An index outside the list falls back to the first control: with three controls 2 stays 2,
    // while 3 and -1 become 0. The list may also be empty, so the lookup below is checked for
    // null.
    cameras->activeIndex[0] = index >= 0 && index < count ? index : 0;
    if (CameraControl* chosen = cameras->GetCameraControl(cameras->activeIndex[0])) {
        chosen->Activate();
    }
}

void GameBrisan::PauseOnLostFocus() {
    // Does nothing when the state is not running, is paused already (the kind of that pause is
    // kept) or has the race menu open.
    if (!running || paused || GameParameters::Instance()->raceMenuOpen) {
        return;
    }
    // The menu comes first and the pause depends on it; otherwise a menu that failed to open would
    // leave the game paused with nothing on screen to resume from.
    if (BrisanMenu::Instance()->SetMenu(kIngameMenu)) {
        Pause(false, kPauseMenu);
    }
}

// [SECTION] Messages

intptr_t GameBrisan::OnMessage(int messageId, void* data) {
    // Each row ties a message id to the member that answers it. A new message needs a row here and
    // a handler taking the data pointer and returning intptr_t, which checks for null data itself.
    static constexpr MessageRow<GameBrisan> kRows[] = {
        {messages::kDeleteGameElement, &GameBrisan::QueueElementDeletion},
        {messages::kFindGameElement, &GameBrisan::FindElementByName},
        {messages::kDisplayTutorialMessage, &GameBrisan::DisplayTutorialMessage},
    };
    return AnswerMessage(kRows, *this, messageId, data);
}

intptr_t GameBrisan::QueueElementDeletion(void* data) {
    if (!data) {
        return IgnoredWithoutData(messages::kDeleteGameElement);
    }
    // Queued once; the entry is a pointer to compare, followed only if it is still an
    // element of the level when the frame ends.
    GameElement* element = static_cast<GameElement*>(data);
    // Only noted here and carried out by DeleteQueuedElements, so `elements` keeps its contents
    // and the object stays alive while the frame is still running. The search keeps a second
    // request for the same element from adding a second entry.
    if (std::find(deleteQueue.begin(), deleteQueue.end(), element) == deleteQueue.end()) {
        deleteQueue.push_back(element);
    }
    return 0;
}

intptr_t GameBrisan::FindElementByName(void* data) {
    if (!data) {
        return IgnoredWithoutData(messages::kFindGameElement);
    }
    const char* name = static_cast<const char*>(data);
    // Searched from the back, so of several elements with the same name the one added last is
    // found. Letter case counts here, unlike in the name check of a rename.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->GetName() == name) {
            // The pointer travels back as the message's integer result, with 0 for not found. The
            // level still owns the element, so the receiver must not free it.
            return reinterpret_cast<intptr_t>(*it);
        }
    }
    return 0;
}

intptr_t GameBrisan::DisplayTutorialMessage(void* data) {
    if (!data) {
        return IgnoredWithoutData(messages::kDisplayTutorialMessage);
    }
    ShowTutorialMessage(*static_cast<const int*>(data));
    return 0;
}

void GameBrisan::ShowTutorialMessage(int number) {
    if (raceEndTime != 0.0f) {
        return; // the race is decided
    }
    BrisanMenu* menu = BrisanMenu::Instance();
    if (!menu->SetMenu(kTutorialMenu)) {
        return; // no box to wait under
    }
    // Each controller layout has its own wording of a tutorial text: number 5 with layout 1 gives
    // id 5 + 1000 * 1 = 1005.
    const int id = number + kTutorialTextsPerLayout * GameParameters::Instance()->controller_layout;
    std::string tutorialText = TextManager::Instance()->GetText(id);
    // Works on the local copy, so the text table keeps its placeholders and the next showing picks
    // up the key bindings of that moment.
    ReplaceKeyPlaceholders(tutorialText);
    menu->SetTextVariable(kTutorialTextVariable, tutorialText);
    Pause(false, kPauseTutorial);
}

// [SECTION] Elements

bool GameBrisan::IsLevelElement(const Object* object) const { return object && Holds(elements, object); }

const char* GameBrisan::OwnerOutsideLevel(const Object* object) const {
    if (!object) {
        return nullptr;
    }
    // These two lists are owned by the state and freed with its particle systems, so deleting one
    // of their members through an editor command would leave a dangling pointer behind.
    if (Holds(particleSystems, object) || Holds(sparkClones, object)) {
        return "the state";
    }
    for (const auto& [id, element] : Track::Instance()->GetElements()) {
        if (static_cast<const Object*>(element) == object) {
            return "the track";
        }
    }
    return nullptr;
}

bool GameBrisan::DeleteGameElement(GameElement* element) {
    // Everything below follows the pointer, so this comparison has to come first.
    if (!IsLevelElement(element)) {
        DebugWarning("GameBrisan: DeleteGameElement: not an element of the level, left alone\n");
        return false;
    }
    // 1: out of the render lists and the element list.
    for (World* drawing : {RwGraphics::Instance()->GetWorld(), world}) {
        if (drawing) {
            drawing->RemoveRenderObject(element);
        }
    }
    // The check at the top guarantees that find succeeds; erasing at end() would be undefined.
    // From here on IsLevelElement answers false for this element.
    elements.erase(std::find(elements.begin(), elements.end(), element));
    // 2: out of its casts and managers.
    const char* className = element->GetClassName();
    CastManager* casts = CastManager::Instance();
    // Removed from "objects" whatever its class, then from the cast of its class. For most classes
    // CastOfClass names "objects" too, so the second step then repeats the first.
    if (Cast* objects = casts->GetCast("objects")) {
        objects->Remove(element);
    }
    if (Cast* own = casts->GetCast(CastOfClass(className))) {
        own->Remove(element);
    }
    TrafficManager::Instance()->RemoveRoute(element);
    if (std::strcmp(className, kBannerAdClass) == 0) {
        BannerAdManager::Instance()->RemoveAdElement(element);
    }
    // Nothing the level holds refers to it any more; then it goes.
    ClearReferencesTo(element);
    // 3: the tree without it.
    FillBrowser();
    DebugTrace("GameBrisan: deleted game element %s\n", element->GetName().c_str());
    delete element;
    return false;
}

void GameBrisan::ClearReferencesTo(GameElement* element) {
    // Takes the element out of the pending queue too, so an element deleted directly by a command
    // is not met again at the end of the frame.
    deleteQueue.erase(std::remove(deleteQueue.begin(), deleteQueue.end(), element), deleteQueue.end());
    auto unparent = [element](GameElement* child) {
        // Children are not deleted with their parent; they only lose the cached pointer to it,
        // which would otherwise dangle.
        if (child && child->cachedParent == element) {
            child->cachedParent = nullptr;
        }
    };
    std::for_each(elements.begin(), elements.end(), unparent);
    std::for_each(particleSystems.begin(), particleSystems.end(), unparent);
    std::for_each(sparkClones.begin(), sparkClones.end(), unparent);
    for (const auto& [id, trackElement] : Track::Instance()->GetElements()) {
        // The track's elements need not be GameElements. The cast gives null for the others, and
        // unparent accepts null.
        unparent(dynamic_cast<GameElement*>(trackElement));
    }
    if (objectsBrowser) {
        objectsBrowser->ForgetObject(element);
    }
}

void GameBrisan::DeleteQueuedElements() {
    std::vector<GameElement*> queued;
    // The loop runs over a swapped-out list because DeleteGameElement erases from deleteQueue by
    // way of ClearReferencesTo, which would invalidate the iterators of a loop over deleteQueue
    // itself. Anything queued during these deletions waits for the next call.
    queued.swap(deleteQueue);
    for (GameElement* element : queued) {
        if (IsLevelElement(element)) {
            DeleteGameElement(element);
        } else {
            DebugWarning("GameBrisan: queued element no longer in the level, skipped\n");
        }
    }
}

bool GameBrisan::RenameGameElement(GameElement* element, const char* text) {
    if (!IsLevelElement(element)) {
        DebugWarning("GameBrisan: rename refused, not an element of the level\n");
        return false;
    }
    // Refuses null, an empty text, a double quote and line breaks, before anything is changed.
    if (!text || !*text || std::strpbrk(text, "\"\r\n")) {
        DebugWarning("GameBrisan: rename refused, a settings file cannot hold the name <%s>\n",
                     text ? text : "");
        return false;
    }
    // The element's member in its own cast keeps its folder ("Crates|").
    Cast* cast = CastManager::Instance()->GetCast(CastOfClass(element->GetClassName()));
    const bool member =
        cast && std::any_of(cast->GetMembers().begin(), cast->GetMembers().end(),
                            [element](const auto& record) { return record->object == element; });
    if (!member) {
        DebugWarning("GameBrisan: rename refused, %s is in no cast of its class\n",
                     element->GetName().c_str());
        return false;
    }
    const std::string& oldName = element->GetName();
    // Only the part after the last bar is replaced: "Crates|Big|Box3" renamed to "Box4" becomes
    // "Crates|Big|Box4", and a plain "Box3" becomes "Box4".
    const size_t bar = oldName.rfind('|');
    const std::string newName =
        (bar == std::string::npos ? std::string() : oldName.substr(0, bar + 1)) + text;
    bool clash = false;
    for (const auto& record : cast->GetMembers()) {
        // The element's own record is left out, so changing only the letter case, such as "box" to
        // "Box", is no clash. The loop runs on after a hit to report each clashing member.
        if (record->object != element && StringUtil::EqualsNoCase(record->GetName(), newName)) {
            DebugMessageBox("name not unique");
            clash = true;
        }
    }
    if (clash || newName == oldName) {
        return false;
    }
    // Reached only when all checks have passed, so a refused rename leaves the element exactly as
    // it was.
    element->SetName(newName);
    return true;
}

// [SECTION] Browser

const GameBrisan::CastName GameBrisan::kBrowserCasts[] = {
    {"global", "Global"},
    {"hud", "Hud"},
    {"particles", "Particles"},
    {"forceFeedback", "Force Feedback"},
    {"sfx", "SFX"},
    {"anims", "Animations"},
    {"aiglobal", "AI_Global"},
    {"tracks", "Tracks"},
    {"weapons", "Weapons"},
    {"misc", "Misc"},
    {"bikes", "Bikes"},
    {"display", "Display"},
    {"objects", "Objects"},
    {"levelparticles", "Level Particles"},
    {"level", "Level"},
    {"levelai", "Level AI"},
    {"levelsfx", "Level SFX"},
    {"traffic", "Traffic"},
    {"tutorials", "Tutorials"},
    {"platform", "Platform"},
    {"banner", "Banner Ad Objects"},
};
// Taken from the table itself, so a row added to or removed from kBrowserCasts needs no change
// here.
const int GameBrisan::kBrowserCastCount = static_cast<int>(std::size(kBrowserCasts));

void GameBrisan::FillBrowser() {
    if (!objectsBrowser) {
        return;
    }
    // The tree is always rebuilt whole, in table order, rather than patched, so callers need only
    // bring the casts up to date first.
    objectsBrowser->ClearTree();
    for (const CastName& row : kBrowserCasts) {
        objectsBrowser->AddCast(GetCast(row.cast), row.displayName);
    }
    // Comes after the casts are added, since only then is it known whether the selected object is
    // still listed.
    objectsBrowser->DropUnlistedSelection();
}

void GameBrisan::ForgetRacersInBrowser() {
    if (!objectsBrowser || !objectsBrowser->GetSelectedObject()) {
        return;
    }
    Object* selected = objectsBrowser->GetSelectedObject();
    BikerManager* bikers = BikerManager::Instance();
    // Compares the selection with the bikes and then with each rider, so this must run while
    // BikerManager still lists them. A selection that is neither is kept.
    bool racer = Holds(bikers->GetBikes(), selected);
    for (int i = 0; i < bikers->GetRiderCount(); ++i) {
        Character* rider = bikers->GetCharacter(i);
        // A rider slot may be empty; the null test skips it.
        racer = racer || (rider && static_cast<Object*>(rider) == selected);
    }
    if (racer) {
        objectsBrowser->ForgetObject(selected);
    }
}
