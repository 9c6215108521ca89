// A menu screen from any bytes: the reader, then the screen built from what it read with
// every registered item class and an owner that answers each command (now and then
// negatively), both transitions with their updates, a render, each menu input sent to
// the selected item of the shown screen and to every item (a key press with the
// input's first byte), with two bound edit values, and every attribute value
// and text of the tree expanded as the items expand them. The test macros of
// tests/fixtures/menu lie where the screen looks for macros, the loops among them too.
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlParser.h"
#include "render/TextManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr int kUpdates = 5; // each transition: ten in all
constexpr float kFrameTime = 0.1f;

// Answers by the argument's length: -2 (step again), -1, 0 or 1.
class AnsweringOwner : public MessageListener {
public:
    intptr_t OnMessage(int /*messageId*/, void* data) override {
        const MenuCommand* command = static_cast<const MenuCommand*>(data);
        fuzz::Check(command && command->argument);
        return intptr_t(std::strlen(command->argument) % 4) - 2;
    }
};

void ExpandAll(Menu& menu, const XmlNode& element) {
    for (int i = 0; i < element.GetAttributeCount(); ++i) {
        menu.ReplaceTextVariables(element.GetAttributeAt(i).GetValue());
    }
    menu.ReplaceTextVariables(element.GetText());
    for (int i = 0; i < element.GetChildCount(); ++i) {
        ExpandAll(menu, element.GetChild(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    const std::filesystem::path screens = "data/common/Menu/Screens";
    std::filesystem::create_directories(screens);
    for (const auto& entry : std::filesystem::directory_iterator(VOSTEK_SOURCE_DIR "/tests/fixtures/menu")) {
        std::filesystem::copy_file(entry.path(), screens / entry.path().filename());
    }
    FileSystem::Instance()->SetPath("<CP>", "data\\common");
    RegisterFrontendClasses();
    TextManager::Instance()->LoadBytes("1;one %2%\n2;two %1%\n30000;%name% 100%\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    MessageServer::Instance()->Init(); // the command names of this input only
    MemFile file;
    char* block = new char[size + 1];
    std::memcpy(block, data, size);
    file.SetBuffer(block, static_cast<int>(size), true);
    std::unique_ptr<XmlNode> root = XmlParser::Parse(file, "fuzz.xml");
    const bool parsed = root != nullptr;

    AnsweringOwner owner;
    Menu menu;
    menu.SetOwner(&owner);
    menu.textVariables = {{"%name%", "[%name%]"}, {"%%", "%1%"}};
    int value = 0, other = 0; // the edit values the test screens bind
    menu.RegisterVariable("value", &value);
    menu.RegisterVariable("other", &other);
    fuzz::Check(menu.Load(std::move(root)) == parsed);
    for (int transition : {Menu::kTransitionFadingIn, Menu::kTransitionFadingOut}) {
        menu.StartTransition(transition);
        for (int i = 0; i < kUpdates; ++i) {
            menu.Update(kFrameTime);
        }
        menu.SelectNext();
        menu.Render();
    }
    menu.StartTransition(Menu::kTransitionShown);
    char typed = size > 0 ? char(data[0]) : 'A';
    for (const MessageName* input : {&messages::kMenuUp, &messages::kMenuDown, &messages::kMenuLeft,
                                     &messages::kMenuRight, &messages::kMenuSelect, &messages::kKeyPress}) {
        if (MenuItem* selected = menu.GetSelectedItem()) {
            selected->OnMessage(input->Id(), nullptr);
        }
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            menu.GetItemAt(i).OnMessage(input->Id(), &typed);
        }
    }
    fuzz::Check((menu.GetSelectedItem() == nullptr) == (menu.GetItemCount() == 0));
    if (const XmlNode* screen = menu.GetRoot()) {
        ExpandAll(menu, *screen);
    }
    return 0;
}
