// Editing the running level through the browser's parameter dialogs: every object's
// dialog applied without an edit changes nothing, an edit reaches the race at once, and
// File > Save keeps it (or, failing, keeps the old file whole).
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/RemoteEditor.h"
#include "elements/GameElement.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "game/SettingsFiles.h"
#include "ingame/GameBrisan.h"
#include "kit/os/disk.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gametest::GameBrisanLevel;
using Record = CObjectSettingsDialog::SettingsDialog;

// The object's dialog, opened through the browser as a double-click does.
CInputDialog& OpenDialog(CObjectSettingsDialog& browser, Object* object, const std::string& title) {
    browser.OpenSettingsDialog(object, title);
    return *browser.SettingsDialogs().back()->dialog;
}

// The dialog's first number row of that label; null when it has none.
ParameterInputFloat* FloatRow(CInputDialog& dialog, const char* label) {
    for (const auto& widget : dialog.Widgets()) {
        if (widget->GetKind() == ParameterInput::Kind::Float && widget->Label() == label) {
            return static_cast<ParameterInputFloat*>(widget.get());
        }
    }
    return nullptr;
}

// Types the value into the row and applies the dialog.
void TypeAndApply(CInputDialog& dialog, ParameterInputFloat& row, float value) {
    row.edit.text = ParameterInput::FloatText(value);
    dialog.Apply();
}

// A "Settings" button's dialog, clicked open as the user does; null when there is none.
CInputDialog* OpenPopup(CObjectSettingsDialog& browser, CInputDialog& dialog, const char* label) {
    for (const auto& widget : dialog.Widgets()) {
        if (widget->GetKind() == ParameterInput::Kind::Button && widget->Label() == label) {
            dialog.Click(widget->firstId + CInputDialog::kSettingsButton);
            browser.RunDialogRequests();
            return browser.SettingsDialogs().back()->dialog.get();
        }
    }
    return nullptr;
}

// Classes whose settings text an unedited Apply may change, and why. None today: every
// class of level 1's casts writes back what its dialog read.
struct Exemption {
    const char* className;
    const char* why;
};
const std::vector<Exemption> kExempt = {};

const char* ExemptionOf(const Object& object) {
    for (const Exemption& exemption : kExempt) {
        if (std::strcmp(object.GetClassName(), exemption.className) == 0) {
            return exemption.why;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(GameBrisanLevel, EveryBrowserObjectKeepsItsSettingsThroughAnUneditedApply) {
    GameBrisan& game = Load();
    CObjectSettingsDialog& browser = *game.GetObjectsBrowser();
    int applied = 0;
    for (int c = 0; c < GameBrisan::kBrowserCastCount; ++c) {
        Cast* cast = CastManager::Instance()->GetCast(GameBrisan::kBrowserCasts[c].cast);
        if (!cast) {
            continue;
        }
        for (const auto& member : cast->GetMembers()) {
            Object* object = member->object;
            if (!object || ExemptionOf(*object)) {
                continue;
            }
            const std::string name = member->GetName();
            const std::string before = testsupport::WrittenSettings(*object, name.c_str());
            OpenDialog(browser, object, name).Apply();
            browser.RunDialogRequests();
            EXPECT_EQ(testsupport::WrittenSettings(*object, name.c_str()), before)
                << GameBrisan::kBrowserCasts[c].cast << " " << name << " (" << object->GetClassName() << ")";
            ++applied;
        }
    }
    EXPECT_GT(applied, 100);
    Unload();
}

// Full throttle from the load: the player's speed 300 frames after the start, with the
// engine's torque scaled through the bike's dialog first.
class LiveTuning : public GameBrisanLevel {
protected:
    float SpeedAfterFullThrottle(float torqueScale) {
        testsupport::ScriptedInput input; // registered before the game's mapper: its answers win
        input.Set(kActionAccelerate, 1.0f);
        GameParameters::Instance()->soakTest = true;
        GameBrisan& game = Load();
        Bike* bike = BikerManager::Instance()->GetBikes().at(0);
        if (torqueScale != 1.0f) {
            CObjectSettingsDialog& browser = *game.GetObjectsBrowser();
            CInputDialog* engine = OpenPopup(browser, OpenDialog(browser, bike, "Player Bike"), "Engine");
            ParameterInputFloat* torque = engine ? FloatRow(*engine, "torque") : nullptr;
            EXPECT_NE(torque, nullptr) << "the engine's torque is a row of the bike's Engine dialog";
            if (torque) {
                float value = 0.0f;
                EXPECT_TRUE(ParameterInput::ReadFloat(torque->edit.text, value));
                TypeAndApply(*engine, *torque, value * torqueScale);
            }
        }
        Character* player = BikerManager::Instance()->GetCharacter(0);
        for (int frame = 0; frame < kLongestWait && player->GetState() != CHAR_STATE_RIDING; ++frame) {
            game.Update(kFrameTime);
        }
        EXPECT_EQ(player->GetState(), CHAR_STATE_RIDING);
        for (int frame = 0; frame < kFrames; ++frame) {
            game.Update(kFrameTime);
        }
        const float speed = bike->GetSpeed();
        Unload();
        return speed;
    }
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr int kLongestWait = 900; // the start screen and the countdown
    static constexpr int kFrames = 300;
};

TEST_F(LiveTuning, HalvingTheEngineTorqueInTheBikesDialogSlowsItAtFullThrottle) {
    const float full = SpeedAfterFullThrottle(1.0f);
    const float halved = SpeedAfterFullThrottle(0.5f);
    EXPECT_GT(full, 10.0f);
    EXPECT_LT(halved, 0.9f * full) << "full torque " << full << ", half " << halved;
}

// Dialogs of an element, a bike and the level's settings; the element deleted, the race
// restarted (new bikes), every dialog left applied: only the level's dialog is left.
TEST_F(GameBrisanLevel, DialogsOfDeletedElementsAndRestartedRidersCloseWithThem) {
    GameBrisan& game = Load();
    CObjectSettingsDialog& browser = *game.GetObjectsBrowser();
    GameElement* crate = game.CreateGameElement("WeaponCrate", "crate");
    ASSERT_NE(crate, nullptr);
    OpenDialog(browser, crate, "crate");
    OpenDialog(browser, BikerManager::Instance()->GetBikes().at(0), "bike");
    OpenDialog(browser, LevelSettings::Instance(), "level");
    game.SystemMessage("delete object", crate, nullptr);
    game.SystemMessage("reset", nullptr, nullptr);
    for (const auto& record : browser.SettingsDialogs()) {
        record->dialog->Apply(); // the closed ones read nothing back
    }
    browser.RunDialogRequests();
    ASSERT_EQ(browser.SettingsDialogs().size(), 1u);
    EXPECT_EQ(browser.SettingsDialogs()[0]->object, LevelSettings::Instance());
    game.Update(1.0f / 60.0f);
    Unload();
}

kit::os::LocalTime SaveClock() { return {2026, 12, 24, 18, 30, 0, 4}; }

// A settings file on disk, and its backup of this save.
struct SavedFile {
    std::string path, backup;
};
SavedFile OnDisk(const std::string& name) {
    FileSystem* files = FileSystem::Instance();
    return {kit::os::DiskPath(files->ResolvePath(name)),
            kit::os::DiskPath(files->ResolvePath(SettingsBackupName(name, SaveClock())))};
}

TEST_F(GameBrisanLevel, AnAppliedValueIsSavedBesideABackupOfTheOldAndAFailedSaveKeepsTheOld) {
    SetSettingsClock(&SaveClock);
    GameBrisan& game = Load();
    CObjectSettingsDialog& browser = *game.GetObjectsBrowser();
    CInputDialog& level = OpenDialog(browser, LevelSettings::Instance(), "level");
    ParameterInputFloat* behind = FloatRow(level, "startLineBehindDistance");
    ASSERT_NE(behind, nullptr);
    const SavedFile levelFile = OnDisk("<CLP>\\settings\\level\\level.txt");
    const SavedFile miscFile = OnDisk("<CP>\\settings\\global\\misc.txt");
    // The level's settings come from the archive: the first save writes the loose file.
    TypeAndApply(level, *behind, 17.25f);
    EXPECT_FLOAT_EQ(LevelSettings::Instance()->startLineBehindDistance, 17.25f);
    game.SystemMessage("save settings", nullptr, nullptr);
    const std::string first = testsupport::ReadFile(levelFile.path);
    EXPECT_NE(first.find("\"startLineBehindDistance\" 17.25"), std::string::npos);

    // Edited and saved again: the new value, the old file under the save's time stamp.
    TypeAndApply(level, *behind, 21.5f);
    game.SystemMessage("save settings", nullptr, nullptr);
    EXPECT_NE(testsupport::ReadFile(levelFile.path).find("\"startLineBehindDistance\" 21.5"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(levelFile.backup), first);

    // The remote editor's camera (misc.txt, the first file a save writes) edited, and that
    // file's rename fails: it stays whole as it was, and the save says so.
    CInputDialog& remote = OpenDialog(browser, RemoteEditor::Instance(), "Remote Editor");
    for (const auto& widget : remote.Widgets()) {
        if (widget->GetKind() == ParameterInput::Kind::Bool && widget->Label() == "override camera") {
            static_cast<ParameterInputBool&>(*widget).checked = true;
        }
    }
    remote.Apply();
    ASSERT_TRUE(RemoteEditor::Instance()->OverridesCamera());
    const std::string misc = testsupport::ReadFile(miscFile.path);
    ASSERT_NE(misc.find("\"override camera\" 0"), std::string::npos);
    kit::os::InjectWriteFailure(kit::os::WriteFailure::Rename);
    game.SystemMessage("save settings", nullptr, nullptr);
    const std::string log = testsupport::ReadLog();
    const size_t said = log.find("Could not save settings to");
    ASSERT_NE(said, std::string::npos);
    const std::string line = log.substr(said, log.find('\n', said) - said);
    EXPECT_NE(line.find("misc.txt"), std::string::npos) << line;
    EXPECT_EQ(testsupport::ReadFile(miscFile.path), misc) << "untouched by the failed save";
    Unload();
    SetSettingsClock(nullptr);
}

// The level's sunlight turned red through its dialog: the next frame shows it.
TEST_F(GameBrisanLevel, ALightsColourAppliedInItsDialogChangesThePicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    for (int frame = 0; frame < 30; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    const testsupport::Picture before = Drawn(game);
    Object* sun = nullptr;
    for (const auto& member : CastManager::Instance()->GetCast("display")->GetMembers()) {
        sun = member->GetName() == "Directional Light" ? member->object : sun;
    }
    ASSERT_NE(sun, nullptr);
    CInputDialog& dialog = OpenDialog(*game.GetObjectsBrowser(), sun, "Directional Light");
    ParameterInputColor* colour = nullptr;
    for (const auto& widget : dialog.Widgets()) {
        if (widget->GetKind() == ParameterInput::Kind::Color && widget->Label() == "Color") {
            colour = static_cast<ParameterInputColor*>(widget.get());
        }
    }
    ASSERT_NE(colour, nullptr);
    const char* const kRed[] = {"1", "0.15", "0.1"};
    for (int channel = 0; channel < 3; ++channel) {
        colour->edits[channel].text = kRed[channel];
    }
    dialog.Apply();
    const testsupport::Picture after = Drawn(game);
    EXPECT_NE(after.rgba, before.rgba);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("live_edit_red_sunlight", after));
    Unload();
}
