// GameBrisanMenu: the editor's text commands, the menus' settings files and the game
// elements made, renamed and deleted in the editor.
//
// Elements are compared as pointers and followed only when they are among the created
// elements, so a pointer to anything else (a settings object, a freed element) is never
// used. Refusals go through the shell's message box (DebugMessageBox), as the race's do.
#include "frontend/GameBrisanMenu.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/EditorCommands.h"
#include "core/FileSystem.h"
#include "core/GameElementAccess.h"
#include "core/Matrix3.h"
#include "core/ObjectsBrowser.h"
#include "core/RemoteEditorSettings.h"
#include "core/RenderObject.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "game/GameTexts.h"
#include "game/SettingsFiles.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/World.h"

#include <algorithm>
#include <cstring>

namespace {

// The editor's commands.
namespace Command = EditorCommand;

// The elements made in the menus belong to the menu scene: its cast "level" is saved to
// and read from one of the settings files, so "save settings" keeps them.
constexpr const char* kSceneCast = "level";
constexpr const char* kClassPrefix = "class ";
constexpr const char* kUnstorableCharacters = "\"\r\n";
constexpr const char* kRemoteEditorName = "Remote Editor";

// The boxes of the editor's misuse.
constexpr const char* kOnlyGameElements = "only game elements!";
constexpr const char* kNameNotUnique = "name not unique";

bool Is(const char* command, const char* name) { return std::strcmp(command, name) == 0; }

Cast* GetCast(const char* name) { return CastManager::Instance()->GetCast(name); }

bool Storable(const char* name) { return name && *name && !std::strpbrk(name, kUnstorableCharacters); }

// Whether a member of the cast but `except` has the name, letter case ignored (as the
// settings files match names).
bool CastHoldsName(const Cast* cast, const std::string& name, const Object* except) {
    return cast && std::any_of(cast->GetMembers().begin(), cast->GetMembers().end(), [&](const auto& member) {
               return member->object != except && StringUtil::EqualsNoCase(member->GetName(), name);
           });
}

// The cast that has the object as a member, null for none.
Cast* CastHolding(const Object* object) {
    CastManager* casts = CastManager::Instance();
    for (int i = 0; i < casts->GetCount(); ++i) {
        Cast* cast = casts->GetCastByIndex(i);
        if (cast && std::any_of(cast->GetMembers().begin(), cast->GetMembers().end(),
                                [&](const auto& member) { return member->object == object; })) {
            return cast;
        }
    }
    return nullptr;
}

} // namespace

const GameBrisanMenu::SettingsFile GameBrisanMenu::kSettingsFiles[7] = {
    {"misc", "<CP>\\menu\\settings\\misc\\", "misc.txt"},
    {"display", "<CP>\\menu\\settings\\display\\", "display.txt"},
    {"global", "<CP>\\settings\\global\\", "global.txt"},
    {"sfx", "<CP>\\settings\\global\\", "sfx.txt"},
    {"tracks", "<CP>\\settings\\global\\", "tracks.txt"},
    {"level", "<CP>\\menu\\settings\\level\\", "level.txt"},
    {"platform", "<PP>\\settings\\", "platform.txt"},
};

const GameBrisanMenu::BrowserCast GameBrisanMenu::kBrowserCasts[8] = {
    {"misc", "Misc"},       {"display", "Display"}, {"global", "Global"}, {"sfx", "SFX"},
    {"objects", "Objects"}, {"level", "Level"},     {"tracks", "Tracks"}, {"savedata", "Save Data"},
};

// [SECTION] Commands

int GameBrisanMenu::SystemMessage(const char* command, void* first, void* second) {
    if (!command || !objectsBrowser) {
        return 0; // the state is not loaded
    }
    Object* object = static_cast<Object*>(first);
    if (Is(command, Command::kShowObjectSettings)) {
        objectsBrowser->Show();
    } else if (Is(command, Command::kLoadSettings)) {
        LoadAllSettings();
    } else if (Is(command, Command::kSaveSettings)) {
        SaveAllSettings();
    } else if (Is(command, Command::kReloadText)) {
        GameParameters::Instance()->textsLoaded = LoadLanguageTexts("GameBrisanMenu");
    } else if (Is(command, Command::kReset)) {
        std::for_each(createdElements.begin(), createdElements.end(),
                      [](RenderObject* element) { GameElementAccess::Get().Reset(element); });
    } else if (Is(command, Command::kRenameObject)) {
        // The editor sends the object and the tree item holding the typed label.
        const char* label = objectsBrowser->EditedLabel(second);
        RenderObject* element = static_cast<RenderObject*>(object);
        if (!label || !IsCreatedElement(element)) {
            DebugWarning("GameBrisanMenu: rename refused, not an element made in the menus or no label\n");
            return 0;
        }
        return RenameObject(element, label) ? 1 : 0;
    } else if (Is(command, Command::kPasteSettings)) {
        if (!object || !PasteSettings(kEditorClipboardFile, object)) {
            DebugWarning("GameBrisanMenu: paste settings: nothing pasted from %s\n", kEditorClipboardFile);
        }
    } else if (Is(command, Command::kCopySettings)) {
        const char* name = static_cast<const char*>(second);
        if (!object || !CopySettings(kEditorClipboardFile, object, name ? name : "")) {
            DebugWarning("GameBrisanMenu: copy settings: nothing copied to %s\n", kEditorClipboardFile);
        }
    } else if (Is(command, Command::kSelectGameElement)) {
        objectsBrowser->SelectObject(object);
        objectsBrowser->Repaint();
    } else if (Is(command, Command::kCreateGameElement)) {
        if (first) {
            CreateObject(static_cast<const char*>(first), nullptr, false);
        }
    } else if (Is(command, Command::kDeleteObject)) {
        if (!object || !GameElementAccess::Get().IsGameElement(object)) {
            DebugMessageBox("%s", kOnlyGameElements);
        } else if (!DeleteObject(static_cast<RenderObject*>(object))) {
            DebugWarning(
                "GameBrisanMenu: delete object: not an element made in the menus, nothing deleted\n");
        }
    } else if (Is(command, Command::kObjectUpdated)) {
        // nothing to do: the menus read their values every frame
    }
    return 0; // any other text does nothing
}

// [SECTION] Settings files

void GameBrisanMenu::LoadSettings(Cast* cast, const char* folder, const char* file, bool scrambled) {
    loadingCast = cast;
    ::LoadSettings(cast, folder, file, scrambled, this);
    loadingCast = nullptr;
}

bool GameBrisanMenu::SaveSettings(Cast* cast, const char* folder, const char* file, bool scrambled) {
    // An editor save may go where the shipped files are only in an archive.
    FileSystem::Instance()->CreateFolderFor((std::string(folder) + file).c_str());
    constexpr bool kBackUp = true;
    return ::SaveSettings(cast, folder, file, scrambled, nullptr, kBackUp);
}

void GameBrisanMenu::LoadAllSettings() {
    for (const SettingsFile& row : kSettingsFiles) {
        LoadSettings(GetCast(row.cast), row.folder, row.file, false);
    }
    FillBrowser();
}

void GameBrisanMenu::SaveAllSettings() {
    for (const SettingsFile& row : kSettingsFiles) {
        SaveSettings(GetCast(row.cast), row.folder, row.file, false);
    }
}

// A dynamic block's element joins the cast whose file is read, so it reads the block's
// values and is saved back into the same file.
bool GameBrisanMenu::CreateDynamicObject(const std::string& storedType, const std::string& name) {
    const bool typed = storedType.rfind(kClassPrefix, 0) == 0;
    Cast* cast = loadingCast ? loadingCast : GetCast(kSceneCast);
    if (!typed || !Storable(name.c_str()) ||
        !MakeElement(storedType.c_str() + std::strlen(kClassPrefix), name, cast)) {
        DebugMessageBox("Could not create Dynamic Object\nclass=<%s> name=<%s>\n", storedType.c_str(),
                        name.c_str());
        return false;
    }
    return true;
}

// [SECTION] Elements

RenderObject* GameBrisanMenu::CreateObject(const char* className, const char* name, bool quiet) {
    Cast* scene = quiet ? nullptr : GetCast(kSceneCast);
    std::string madeName = name && *name ? name : NumberedName(className, scene);
    if (scene && !Storable(madeName.c_str())) {
        DebugWarning("GameBrisanMenu: a settings file cannot hold the name <%s>; nothing made\n",
                     madeName.c_str());
        return nullptr;
    }
    if (CastHoldsName(scene, madeName, nullptr)) {
        DebugMessageBox("%s", kNameNotUnique);
        return nullptr;
    }
    return MakeElement(className, madeName, scene);
}

RenderObject* GameBrisanMenu::MakeElement(const char* className, const std::string& name, Cast* cast) {
    GameElementAccess& access = GameElementAccess::Get();
    RenderObject* element = className ? access.Create(className) : nullptr;
    if (!element) {
        return nullptr;
    }
    createdElements.push_back(element);
    if (World* world = RwGraphics::Instance()->GetWorld()) {
        world->AddRenderObject(element, access.IsTransparentClass(className));
    }
    constexpr int kDynamicMember = 1;
    if (cast) {
        ++createdCount;
        cast->Add(element, name.c_str(), kDynamicMember);
    }
    if (Camera* camera = RwGraphics::Instance()->GetCamera()) {
        element->SetPosition(camera->GetPosition() +
                             camera->GetOrientation().Transform(Vector3(0.0f, 0.0f, kCreateDistance)));
    }
    if (cast && objectsBrowser) {
        FillBrowser();
        objectsBrowser->SelectObject(element);
    }
    return element;
}

// "<class>_<n>" with the running count, past the numbers the cast holds already.
std::string GameBrisanMenu::NumberedName(const char* className, const Cast* cast) {
    std::string name;
    int number = createdCount;
    do {
        name = StringUtil::Format("%s_%d", className ? className : "", ++number);
    } while (CastHoldsName(cast, name, nullptr));
    return name;
}

bool GameBrisanMenu::DeleteObject(RenderObject* element) {
    if (!IsCreatedElement(element)) {
        return false;
    }
    if (World* world = RwGraphics::Instance()->GetWorld()) {
        world->RemoveRenderObject(element);
    }
    createdElements.erase(std::find(createdElements.begin(), createdElements.end(), element));
    deleteQueue.erase(std::remove(deleteQueue.begin(), deleteQueue.end(), element), deleteQueue.end());
    for (int i = 0; i < CastManager::Instance()->GetCount(); ++i) {
        if (Cast* cast = CastManager::Instance()->GetCastByIndex(i)) {
            cast->Remove(element);
        }
    }
    if (objectsBrowser) {
        objectsBrowser->ForgetObject(element);
        FillBrowser();
    }
    DebugTrace("GameBrisanMenu: deleted game element %s\n", element->GetName().c_str());
    delete element;
    return true;
}

bool GameBrisanMenu::RenameObject(RenderObject* element, const char* text) {
    if (!IsCreatedElement(element) || !Storable(text)) {
        DebugWarning("GameBrisanMenu: rename refused, a settings file cannot hold the name <%s>\n",
                     text ? text : "");
        return false;
    }
    const std::string& oldName = element->GetName();
    const size_t bar = oldName.rfind('|');
    const std::string newName =
        (bar == std::string::npos ? std::string() : oldName.substr(0, bar + 1)) + text;
    if (CastHoldsName(CastHolding(element), newName, element)) {
        DebugMessageBox("%s", kNameNotUnique);
        return false;
    }
    element->SetName(newName);
    return true;
}

bool GameBrisanMenu::IsCreatedElement(const RenderObject* object) const {
    return object &&
           std::find(createdElements.begin(), createdElements.end(), object) != createdElements.end();
}

void GameBrisanMenu::DeleteCreatedElements() {
    World* world = RwGraphics::Instance()->GetWorld();
    for (RenderObject* element : createdElements) {
        if (world) {
            world->RemoveRenderObject(element);
        }
        delete element;
    }
    createdElements.clear();
    deleteQueue.clear();
}

// [SECTION] Browser

void GameBrisanMenu::StartEditorTools() {
    if (Cast* misc = GetCast("misc"); misc && RemoteEditorSettings::Get()) {
        misc->Add(RemoteEditorSettings::Get(), kRemoteEditorName);
    }
    objectsBrowser = ObjectsBrowserMaker::Instance()->Make(this);
}

void GameBrisanMenu::FillBrowser() {
    if (!objectsBrowser) {
        return;
    }
    objectsBrowser->ClearTree();
    for (const BrowserCast& row : kBrowserCasts) {
        objectsBrowser->AddCast(GetCast(row.cast), row.shownName);
    }
}
