// The browser's parameter dialogs: one per object, replaced in place when opened again,
// applied back into the object, rebuilt when the object asks, closed when it goes.
#include "core/Cast.h"
#include "core/GameState.h"
#include "core/Object.h"
#include "editor/CObjectSettingsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Record = CObjectSettingsDialog::SettingsDialog;

// An object with one float, and a "changed" hint on read-back when asked.
class Tunable : public Object {
public:
    void Serialize(Serializer& serializer, const char* name) override {
        serializer.BeginSection("Tunable", name);
        if (askRebuild && serializer.IsReading()) {
            serializer.Hint("changed", nullptr);
        }
        serializer.SerializeFloat("speed", speed);
        serializer.EndSection();
    }
    float speed = 1.0f;
    bool askRebuild = false;
};

// Records the commands the dialogs send.
class RecordingState : public GameState {
public:
    intptr_t OnMessage(int, void*) override { return 0; }
    void Init() override {}
    void Exit() override {}
    void Update(float) override {}
    void Render() override {}
    int SystemMessage(const char* command, void* first, void*) override {
        sent.push_back(command);
        objects.push_back(static_cast<Object*>(first));
        return 1;
    }
    std::vector<std::string> sent;
    std::vector<Object*> objects;
};

class SettingsDialogs : public testing::Test {
protected:
    void SetUp() override {
        browser.Create();
        browser.SetCommandTarget(&state);
    }
    CInputDialog& DialogOf(size_t index) { return *browser.SettingsDialogs().at(index)->dialog; }
    // Types a speed into a dialog's row and applies it.
    void TypeSpeed(CInputDialog& dialog, const char* text) {
        for (const auto& widget : dialog.Widgets()) {
            if (widget->GetKind() == ParameterInput::Kind::Float) {
                static_cast<ParameterInputFloat&>(*widget).edit.text = text;
            }
        }
        dialog.Apply();
    }

    RecordingState state;
    CObjectSettingsDialog browser;
};

} // namespace

TEST_F(SettingsDialogs, OneDialogPerObjectReplacedInPlace) {
    Tunable bike, light;
    browser.OpenSettingsDialog(&bike, "Bike");
    ASSERT_EQ(browser.SettingsDialogs().size(), 1u);
    EXPECT_EQ(DialogOf(0).Title(), "Bike");
    EXPECT_TRUE(DialogOf(0).IsShown());
    EXPECT_EQ(DialogOf(0).Widgets().size(), 2u) << "the title and the speed";

    // Left somewhere on screen, then opened again: the new dialog takes its place.
    DialogOf(0).view.placed = true;
    DialogOf(0).view.x = 140;
    DialogOf(0).view.y = 60;
    const CInputDialog* first = &DialogOf(0);
    browser.OpenSettingsDialog(&light, "Light");
    browser.OpenSettingsDialog(&bike, "Bike again");
    ASSERT_EQ(browser.SettingsDialogs().size(), 2u);
    EXPECT_NE(&DialogOf(0), first);
    EXPECT_EQ(DialogOf(0).Title(), "Bike again");
    EXPECT_TRUE(DialogOf(0).view.moveTo);
    EXPECT_EQ(DialogOf(0).view.x, 140);
    EXPECT_EQ(DialogOf(0).view.y, 60);
    EXPECT_FALSE(DialogOf(1).view.moveTo) << "a new object's dialog goes where dialogs first go";

    browser.Destroy();
    EXPECT_TRUE(browser.SettingsDialogs().empty());
}

TEST_F(SettingsDialogs, ApplyWritesBackSendsObjectUpdatedAndRebuildsWhenAsked) {
    Tunable bike;
    browser.OpenSettingsDialog(&bike, "Bike");
    TypeSpeed(DialogOf(0), "2.5");
    EXPECT_EQ(bike.speed, 2.5f);
    EXPECT_EQ(state.sent, std::vector<std::string>{"object updated"});
    EXPECT_EQ(state.objects, std::vector<Object*>{&bike});

    // "changed" while read back: a fresh dialog in the same place once drawn.
    bike.askRebuild = true;
    DialogOf(0).view.placed = true;
    DialogOf(0).view.x = 33;
    const CInputDialog* before = &DialogOf(0);
    TypeSpeed(DialogOf(0), "3");
    EXPECT_EQ(&DialogOf(0), before) << "not while it runs";
    browser.RunDialogRequests();
    ASSERT_EQ(browser.SettingsDialogs().size(), 1u);
    EXPECT_NE(&DialogOf(0), before);
    EXPECT_EQ(DialogOf(0).view.x, 33);
    EXPECT_EQ(bike.speed, 3.0f);
}

TEST_F(SettingsDialogs, ADestroyedObjectTakesItsDialogsAndItemsAlong) {
    Cast cast;
    auto bike = std::make_unique<Tunable>();
    Tunable light;
    cast.Add(bike.get(), "Bike");
    cast.Add(&light, "Light");
    browser.AddCast(&cast, "Misc");
    ASSERT_TRUE(browser.SelectObject(bike.get()));
    browser.OpenSettingsDialog(bike.get(), "Bike");
    browser.OpenSettingsDialog(&light, "Light");
    CInputDialog& stale = DialogOf(0);

    cast.Remove(bike.get());
    bike.reset();
    EXPECT_EQ(browser.GetSelectedObject(), nullptr);
    EXPECT_EQ(browser.GetTree().GetSelectedItem(), nullptr);
    EXPECT_EQ(browser.GetRoots()[0]->children.size(), 1u) << "its item went";
    EXPECT_FALSE(stale.IsShown());
    stale.Apply(); // a click still on its way: nothing is read back
    EXPECT_TRUE(state.sent.empty());
    browser.RunDialogRequests();
    ASSERT_EQ(browser.SettingsDialogs().size(), 1u);
    EXPECT_EQ(DialogOf(0).Title(), "Light");
}
