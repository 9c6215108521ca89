// The menus' display items as the player sees them, at 320 x 240 on the GL device with
// the built fonts, pictures and models, the running time fixed at a quarter second (the
// pulse at its peak): every item and look on one screen, and the front end's "preload"
// screen with its macros, read from the screen archive as the menu state reads it, and
// the save prompts over the main menu.
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "frontend/FrontendClasses.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuClump.h"
#include "frontend/menu/MenuStaticText.h"
#include "frontend/menu/MenuVirtualKeyboard.h"
#include "frontend/menu/XmlParser.h"
#include "kit/gfx/camera.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr float kPulsePeak = 0.25f;

// The menus' fonts by the names the menu state gives them.
struct FontRow {
    const char* image;
    const char* names[3];
};
const FontRow kFonts[] = {
    {"normal.tga", {"normal", "selected", "default"}},
    {"menu_heading.tga", {"heading", nullptr, nullptr}},
    {"menu_title.tga", {"title", nullptr, nullptr}},
};

class MenuPicture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"data/common/misc/fonts", "data/pc/Menu", "data/common/Menu/Screens/Clumps"}) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(testsupport::RunFolder() + "/" + folder, folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::copy_file(testsupport::RunFolder() + "/data/common/text_english.csv",
                                   "data/common/text_english.csv");
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        RwInstallFileSystem(); // the kits read the game's files through the file system
        window = testsupport::OpenHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceGL);
        graphics->SetWindow(window, -1);
        graphics->SetScreenSize(kWidth, kHeight);
        graphics->SetFullScreen(false);
        ASSERT_TRUE(graphics->Initialise()) << "no GL 3.3 context on the offscreen window";
        graphics->CreateCamera();
        primary = graphics->GetPrimaryCamera();
        ASSERT_TRUE(RenderWare::CreateWorld(&world));
        graphics->SetWorld(&world);
        graphics->SetCamera(primary, true);
        TextureManager::Instance()->Init();
        TextManager::Instance()->LoadTexts("english");
        TextDisplay* display = TextDisplay::Instance();
        display->Init();
        for (const FontRow& row : kFonts) {
            auto font = std::make_unique<Font>();
            ASSERT_TRUE(font->Load(std::string("<CP>\\misc\\fonts\\<TP>\\") + row.image, Font::kDefaultCharset));
            for (const char* name : row.names) {
                if (name) {
                    display->AddFont(font.get(), name);
                }
            }
            fonts.push_back(std::move(font));
        }
        display->SetViewport(0.0f, 0.0f, float(kWidth), float(kHeight));
        RegisterFrontendClasses();
        MenuClump::StaticInit(true);
        TimeInfo::Instance()->Reset();
        TimeInfo::Instance()->Update(kPulsePeak);
    }
    void TearDown() override {
        screen.reset();
        MenuClump::StaticShutdown();
        TimeInfo::Instance()->Reset();
        TextDisplay::Instance()->Exit();
        fonts.clear();
        TextManager::Instance()->Clear();
        TextureManager::Instance()->Clear();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetWorld(nullptr);
        graphics->SetCamera(nullptr, false);
        world.DestroyRwWorld();
        if (graphics->GetPrimaryCamera()) {
            graphics->DestroyCamera();
        }
        graphics->Exit();
        testsupport::CloseHiddenWindow(window);
        FileSystem* files = FileSystem::Instance();
        files->RemovePath("<PP>");
        files->RemovePath("<CP>");
        files->RemovePath("<TP>");
    }
    // `bind` binds the screen's edit values before its items are built.
    void Load(std::unique_ptr<XmlNode> root, const std::function<void(Menu&)>& bind = nullptr) {
        screen = std::make_unique<Menu>();
        if (bind) {
            bind(*screen);
        }
        ASSERT_TRUE(screen->Load(std::move(root)));
        screen->StartTransition(Menu::kTransitionShown);
    }
    // One frame of the screen at the camera's scale, as the menus draw it.
    testsupport::Picture Draw(const std::function<void()>& over = nullptr) {
        EXPECT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.2f, 0.3f, 0.2f, 1.0f), kit::gfx::kClearImage | kit::gfx::kClearZ);
        screen->SetScale(kWidth * Menu::kScalePerWidth, kHeight * Menu::kScalePerHeight);
        TextDisplay* display = TextDisplay::Instance();
        display->SetFont("normal");
        display->globalScaleX = kWidth * Menu::kScalePerWidth;
        display->globalScaleY = kHeight * Menu::kScalePerHeight;
        screen->Render();
        display->globalScaleX = display->globalScaleY = 1.0f;
        if (over) {
            over();
        }
        primary->EndUpdate();
        return testsupport::ReadPicture(primary->GetRaster());
    }

    void* window = nullptr;
    Camera* primary = nullptr;
    World world;
    std::vector<std::unique_ptr<Font>> fonts;
    std::unique_ptr<Menu> screen;
};

TEST_F(MenuPicture, EveryItemAndLook) {
    Load(XmlParser::ParseGameFile(testsupport::FixturesFolder() + "/menu/screen_every_item.xml", true));
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 0u);
    screen->GetItem("dimmed")->Disable();
    screen->GetItem("dimmed model")->Disable();
    screen->GetItem("alter")->SetAlter(true);
    static_cast<MenuStaticText*>(screen->GetItem("highlight"))->SetHighlight(true);
    screen->GetItem("tagged")->Disable();
    screen->GetItem("grey")->Disable();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_every_item", Draw()));
}

TEST_F(MenuPicture, EveryButtonState) {
    MessageServer::Instance()->Init(); // the input's message id
    int volume = 50, music = 0, bikeClass = 1, bike = 4, cell = 4;
    Load(XmlParser::ParseGameFile(testsupport::FixturesFolder() + "/menu/screen_button_states.xml", true),
         [&](Menu& menu) {
             menu.RegisterVariable("volume", &volume);
             menu.RegisterVariable("music", &music);
             menu.RegisterVariable("class", &bikeClass);
             menu.RegisterVariable("bike", &bike);
             menu.RegisterVariable("cell", &cell);
             menu.textVariables = {{"%volume%", "50"}, {"%music%", "0"}, {"%bike%", "CLASS 2 BIKE 5"}, {"%cell%", "5"}};
         });
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 0u);
    screen->SelectItem("play");
    screen->GetItem("locked")->Disable();
    // Every value button shows its arrows while selected: each is selected by hand.
    for (const char* name : {"volume", "music", "bike", "cell", "keys"}) {
        screen->GetItem(name)->Select();
    }
    screen->GetItem("cell")->OnMessage(messages::kMenuRight.Id(), nullptr); // the right arrow lights up
    ASSERT_EQ(cell, 5);
    auto* keyboard = static_cast<MenuVirtualKeyboard*>(screen->GetItem("keys"));
    keyboard->Show();
    ASSERT_TRUE(keyboard->SelectKey("K"));
    Draw(); // the targets' rectangles come from their first drawing
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_button_states", Draw()));
    screen.reset();
    MessageServer::Instance()->Shutdown();
}

TEST_F(MenuPicture, ThePreloadScreenWithItsMacros) {
    FileSystem::Instance()->AddDataFile("<PP>\\Menu\\menuxml.dat", false);
    Load(XmlParser::ParseGameFile("<CP>\\Menu\\Screens\\preload.xml", true));
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_preload", Draw()));
    FileSystem::Instance()->RemoveDataFile("<PP>\\Menu\\menuxml.dat");
}

// Each save prompt over the front end's screen, shown as the menus show it: the prompt
// draws over the screen behind it, in the same 800 x 600 virtual screen.
TEST_F(MenuPicture, TheSavePromptsOverTheFrontEnd) {
    FileSystem::Instance()->AddDataFile("<PP>\\Menu\\menuxml.dat", false);
    MessageServer::Instance()->Init();
    Load(XmlParser::ParseGameFile("<CP>\\Menu\\Screens\\main.xml", true));
    for (const char* prompt : {"pc_read_failed", "pc_read_restored", "pc_write_ok", "pc_write_failed"}) {
        SCOPED_TRACE(prompt);
        SaveGameMenu* menu = SaveGameMenu::Instance();
        menu->SetMenu(prompt);
        ASSERT_TRUE(menu->HasScreen());
        menu->GetScreen()->StartTransition(Menu::kTransitionShown);
        menu->GetScreen()->Update(0.0f);
        EXPECT_TRUE(testsupport::MatchesStoredPicture(std::string("menu_") + prompt, Draw([&] { menu->Render(); })));
        menu->Close();
    }
    EXPECT_EQ(testsupport::RecordedBoxes().size(), 0u);
    MessageServer::Instance()->Shutdown();
    FileSystem::Instance()->RemoveDataFile("<PP>\\Menu\\menuxml.dat");
}

} // namespace
