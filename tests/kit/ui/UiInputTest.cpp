// Which input the editor's UI takes from the game: keys while a text field has the
// keyboard, clicks over the menu strip or a UI window; everything else reaches the game.
#include "kit/os/window.h"
#include "kit/ui/ui.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace os = kit::os;

namespace {

// Injects keys, text and mouse events into a window whose UI runs on the Null renderer, then
// counts which of them come back from PollMessage as game messages. Frames links the two sides: it
// empties the waiting events and then builds UI frames, so what the UI claims has to be set up by
// an earlier Frames call before the input under test is sent. The draw callback and the tests
// share the focusField flag, which switches the text field on.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kGameAreaY = 150;

bool focusField = false;
char fieldText[32] = "1.0";

// A menu bar and, when asked, a window whose text field takes the keyboard.
void DrawBarAndField(void*) {
    if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("File")) {
            ImGui::MenuItem("Reset");
            ImGui::EndMenu();
        }
        ImGui::EndMainMenuBar();
    }
    if (focusField) {
        ImGui::SetNextWindowPos(ImVec2(10, 40));
        ImGui::Begin("Panel");
        // Focus goes to the next widget submitted, so this has to come before InputText.
        ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##speed", fieldText, sizeof fieldText);
        ImGui::End();
    }
}

class UiInput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        os::WindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.fullscreen = false;
        desc.menuStrip = kit::ui::MenuStripHeight();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(os::CreateGameWindow(desc, &error)) << error;
        ASSERT_TRUE(kit::ui::Start(kit::ui::Renderer::Null));
        kit::ui::SetDraw(DrawBarAndField, nullptr);
        // The flag is a global that outlives a test, so it is cleared before the first frames are
        // built.
        focusField = false;
        Frames();
    }
    void TearDown() override {
        kit::ui::SetDraw(nullptr, nullptr);
        kit::ui::Stop();
        os::ShutdownVideo();
    }
    // Reads the waiting events as the game would, then builds UI frames.
    std::vector<os::Message> Frames(int count = 2) {
        std::vector<os::Message> messages;
        os::Message message;
        // The queue is emptied before any frame of this call is built, so a UI change made by
        // these frames can affect only later input.
        while (os::PollMessage(&message)) {
            messages.push_back(message);
        }
        for (int i = 0; i < count; ++i) {
            kit::ui::BuildFrame();
        }
        return messages;
    }
    static int Count(const std::vector<os::Message>& messages, os::MessageType type) {
        int count = 0;
        for (const os::Message& message : messages) {
            count += message.type == type ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(UiInput, AFocusedTextFieldKeepsTheArrowKeysFromTheGame) {
    kit::ui::TestKey(SDLK_LEFT, true);
    kit::ui::TestKey(SDLK_LEFT, false);
    EXPECT_EQ(Count(Frames(), os::MessageType::KeyDown), 1) << "no field: the game gets the key";

    focusField = true;
    // The focus request, the field taking it, the frame that reads it.
    Frames(3);
    // Ties the zero counts below to the field really holding the keyboard.
    ASSERT_TRUE(kit::ui::WantsKeyboard());
    for (int key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) {
        kit::ui::TestKey(key, true);
        kit::ui::TestKey(key, false);
    }
    kit::ui::TestText("2");
    std::vector<os::Message> messages = Frames();
    EXPECT_EQ(Count(messages, os::MessageType::KeyDown), 0);
    EXPECT_EQ(Count(messages, os::MessageType::KeyUp), 0);
}

TEST_F(UiInput, AClickOverTheGameReachesItAndOneOverTheStripDoesNot) {
    kit::ui::TestMouseButton(kWidth / 2, kGameAreaY, true);
    kit::ui::TestMouseButton(kWidth / 2, kGameAreaY, false);
    std::vector<os::Message> messages = Frames();
    EXPECT_EQ(Count(messages, os::MessageType::LButtonDown), 1);
    EXPECT_EQ(Count(messages, os::MessageType::LButtonUp), 1);
    for (const os::Message& message : messages) {
        // Injected positions count from the window's top and message positions from the strip's
        // bottom: with a strip of 20, row 150 would arrive as 130.
        EXPECT_EQ(message.y, kGameAreaY - kit::ui::MenuStripHeight()) << "game-area rows start under the strip";
    }

    const int overStrip = kit::ui::MenuStripHeight() / 2;
    // The x of 300 keeps the click on the bar but far from the File menu at its left end.
    kit::ui::TestMouseButton(kWidth - 20, overStrip, true);
    kit::ui::TestMouseButton(kWidth - 20, overStrip, false);
    messages = Frames();
    EXPECT_EQ(Count(messages, os::MessageType::LButtonDown), 0);
    EXPECT_EQ(Count(messages, os::MessageType::LButtonUp), 0);
    EXPECT_EQ(Count(messages, os::MessageType::MouseMove), 0);
}

TEST_F(UiInput, AClickOnAMenuOpensItAndItsPopupTakesTheMouse) {
    kit::ui::TestMouseButton(12, kit::ui::MenuStripHeight() / 2, true);
    // A frame is built while the button is down, so the UI sees press and release as separate
    // states.
    Frames(1);
    kit::ui::TestMouseButton(12, kit::ui::MenuStripHeight() / 2, false);
    Frames();
    // Over the open popup, below the strip.
    kit::ui::TestMouseMove(20, kit::ui::MenuStripHeight() + 8);
    Frames();
    // A point below the strip normally belongs to the game, so the open popup is what claims it
    // here.
    EXPECT_TRUE(kit::ui::WantsMouse());
    kit::ui::TestMouseButton(20, kit::ui::MenuStripHeight() + 8, true);
    EXPECT_EQ(Count(Frames(), os::MessageType::LButtonDown), 0);
}
