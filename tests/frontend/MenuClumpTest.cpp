// Menu models on the kit's null device: the shared cache, the material colours the
// items write and adopt, the disabled look, and what a render leaves behind.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuClump.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/Light.h"
#include "render/World.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = kit::gfx;

// The two colours differ in every channel, so a test can tell from one value which slot it came
// from. Both are opaque, which makes the alpha of the disabled look visible as a change.
constexpr gfx::Rgba kFace = {10, 20, 30, 255}, kRim = {40, 50, 60, 255};

// A unit quad of two triangles, the first in material 0 (the face), the second in
// material 1 (the rim).
std::string PlateFile() {
    gfx::Geometry* g = gfx::GeometryCreate(4, 2, gfx::kGeometryPositions);
    g->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // The number after the corners is the material slot. Slots are numbered in the order the loop
    // below adds the materials, so kFace has to come first there to be slot 0.
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{0, 2, 3}, 1};
    for (const gfx::Rgba& colour : {kFace, kRim}) {
        gfx::Material* material = gfx::MaterialCreate();
        material->colour = colour;
        gfx::GeometryAddMaterial(g, material);
        // Gives up only this function's hold on the material. The geometry keeps it, as its
        // colours are still written to the file further down; the geometry itself is handed to the
        // atomic in the same way.
        gfx::MaterialDestroy(material);
    }
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    // The atomic uses the clump's own frame, so placing or scaling the clump places the plate
    // directly, with no second transform in between.
    atomic->frame = clump->frame;
    gfx::ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    // Built from the byte range and not from a C string, so the zero bytes of the binary file stay
    // in.
    return {bytes.begin(), bytes.end()};
}

// Returns the material inside the model itself, not a copy, so two items that share a model give
// the same object here. The item must have a clump; a missing atomic or slot throws through at().
gfx::Material& MaterialOf(const MenuClump& item, int slot) {
    std::vector<gfx::Atomic*> atomics;
    item.GetClump()->GetAtomics(atomics);
    return *atomics.at(0)->geometry->materials.at(size_t(slot));
}

int32_t State(int state) {
    int32_t value = 0;
    gfx::RenderStateGet(state, value);
    return value;
}

// The null device at 800 x 600 in a world with a sun and an ambient light (the second
// off), the primary camera drawing, "plate.dff" among the menu models, the cache
// started with the own camera unless a test ends it.
class MenuClumps : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        testsupport::WriteFile("data/common/Menu/Screens/Clumps/plate.dff", PlateFile());
        ASSERT_TRUE(RenderWare::CreateWorld(&world));
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetWorld(&world);
        camera = graphics->GetPrimaryCamera();
        graphics->SetCamera(camera, true);
        ASSERT_TRUE(sun.Create() && ambient.Create());
        world.AddLight(&sun, true);
        world.AddLight(&ambient, true);
        // One light on and one off: a render that merely switched every light back on, or off,
        // would not match the states it found.
        ambient.SetEnabled(false);
        MenuClump::StaticInit(true);
        // The update stays open for the whole test, so the items are rendered in the middle of a
        // camera's drawing. TearDown ends it.
        ASSERT_TRUE(camera->BeginUpdate());
        // Whatever the set-up logged is dropped here, so that a test can count the lines its own
        // items cause.
        Debug::Instance()->ClearRecentLines();
    }
    void TearDown() override {
        // The items go first, while the cache that owns their models still runs, because an item
        // that goes writes its colours back. The lights then leave the world before it is
        // destroyed, and the graphics singleton lets go of the camera and of the world, which is a
        // member of this fixture and ends with it.
        screen.Clear();
        MenuClump::StaticShutdown();
        camera->EndUpdate();
        world.RemoveLight(&sun);
        world.RemoveLight(&ambient);
        RwGraphics::Instance()->SetCamera(nullptr, true);
        RwGraphics::Instance()->SetWorld(nullptr);
        world.DestroyRwWorld();
        FileSystem::Instance()->RemovePath("<CP>");
        FileSystem::Instance()->RemovePath("<PP>");
        NullGraphics::TearDown();
    }
    void Load(const std::string& items) {
        ASSERT_TRUE(screen.Load(menutest::Screen("<Screen>\n" + items + "</Screen>")));
        // Sets the transition to shown directly, so a test can render at once without running
        // updates first.
        screen.StartTransition(Menu::kTransitionShown);
    }
    MenuClump& Item(int index) { return static_cast<MenuClump&>(screen.GetItemAt(index)); }
    size_t Render() {
        // The device record keeps growing across frames; emptied here, its size afterwards is the
        // number of draws of this one render.
        gfx::NullDeviceRecord().draws.clear();
        screen.Render();
        return gfx::NullDeviceRecord().draws.size();
    }

    World world;
    DirectionalLight sun;
    AmbientLight ambient;
    Camera* camera = nullptr;
    menutest::RecordingMenu screen;
};

TEST_F(MenuClumps, ItemsNamingOneFileShareItsModelAndTheColoursWrittenLast) {
    // The items load in order into one model: slot 0 becomes red, then green from the second item,
    // while slot 1 gets its blue from the first and is not written again.
    Load(R"(<Clump name="first" clump="plate.dff" color="255,0,0" color2="0,0,255,100"/>
            <Clump clump="plate.dff" color="0,255,0"/>)");
    EXPECT_EQ(MenuClump::GetCachedModelCount(), 1);
    ASSERT_EQ(Item(0).GetClump(), Item(1).GetClump());
    EXPECT_EQ(MaterialOf(Item(0), 0).colour, (gfx::Rgba{0, 255, 0, 255})); // three numbers: opaque
    EXPECT_EQ(MaterialOf(Item(0), 1).colour, (gfx::Rgba{0, 0, 255, 100}));
    // The second item had no "color2": it adopts what the model carries.
    EXPECT_EQ(Item(1).GetColour(1), (gfx::Rgba{0, 0, 255, 100}));
    // With this flag the device multiplies the material colour into what it draws; without it the
    // colours would be stored but not seen. PlateFile asks only for positions and never sets the
    // flag itself.
    EXPECT_TRUE(Item(0).GetClump()->GetRpClump()->atomics.front()->geometry->flags &
                gfx::kGeometryModulateMaterialColour);
    EXPECT_GT(Render(), 0u);
    EXPECT_EQ(MaterialOf(Item(1), 0).colour, (gfx::Rgba{0, 255, 0, 255})); // for both draws

    // An item that goes writes its own colours back, over the ones written after it.
    screen.RemoveItem("first");
    // Index 0 is now the item that was second. It asked for green, yet its slot 0 reads red after
    // the removal, because the model is still the shared one.
    ASSERT_EQ(screen.GetItemCount(), 1);
    EXPECT_EQ(MaterialOf(Item(0), 0).colour, (gfx::Rgba{255, 0, 0, 255}));
}

TEST_F(MenuClumps, AnItemWithoutColoursAdoptsTheModelsAndDisabledIsHalfTransparent) {
    Load(R"(<Clump clump="plate.dff" position="0.1,0.2,1" uniscale="2"/>)");
    EXPECT_EQ(Item(0).GetColour(0), kFace);
    EXPECT_EQ(Item(0).GetColour(1), kRim);
    EXPECT_EQ(Item(0).GetUniformScale(), 2.0f);
    Item(0).Disable();
    EXPECT_EQ(MaterialOf(Item(0), 0).colour, kFace); // at the next render
    Render();
    // Only the alpha is replaced, the face keeps its 10, 20, 30. Enabling the item must then bring
    // back 255, so the adopted colour may not be overwritten by the half-transparent one.
    EXPECT_EQ(MaterialOf(Item(0), 0).colour, (gfx::Rgba{10, 20, 30, MenuClump::kDisabledAlpha}));
    EXPECT_EQ(MaterialOf(Item(0), 1).colour, (gfx::Rgba{40, 50, 60, MenuClump::kDisabledAlpha}));
    Item(0).Enable();
    Render();
    EXPECT_EQ(MaterialOf(Item(0), 0).colour, kFace);
    EXPECT_EQ(MaterialOf(Item(0), 1).colour, kRim);
    // The model stands at its place from the view window's corner, half a turn about y.
    EXPECT_NEAR(Item(0).GetClump()->GetPosition()->x, 0.5f, 1e-6f);
    // The item says z 1 and the model stands at 1.5, just as x goes from 0.1 to 0.5: positions in
    // a screen file are not world positions. They are computed, hence the tolerance.
    EXPECT_NEAR(Item(0).GetClump()->GetPosition()->z, 1.5f, 1e-6f);
    EXPECT_EQ(Item(0).GetClump()->GetScale().y, 2.0f);
}

TEST_F(MenuClumps, ARenderLeavesLightsCameraProjectionAndStatesAsItFoundThem) {
    struct Case {
        const char* what;
        bool ownCamera;
    } cases[] = {{"own camera", true}, {"current camera", false}};
    for (const Case& c : cases) {
        // SetUp has already started a cache and the first round leaves an item behind. That item
        // goes before StaticInit starts the cache again with the other kind of camera.
        screen.Clear();
        MenuClump::StaticInit(c.ownCamera);
        Load(R"(<Clump clump="plate.dff"/>)");
        // Each state is set one below a constant commonly used for drawing with transparency, so a
        // render that set the common value and left it there would be noticed.
        gfx::RenderStateSet(gfx::kStateAlphaTestFunction, gfx::kAlphaAlways - 1);
        gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha - 1);
        gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha - 1);
        std::vector<bool> lightsBefore;
        world.GetLightStates(lightsBefore);
        EXPECT_GT(Render(), 0u) << c.what;
        std::vector<bool> lightsAfter;
        world.GetLightStates(lightsAfter);
        EXPECT_EQ(lightsAfter, lightsBefore) << c.what;
        // Still the sun and the ambient light: a light added just for the models would make it
        // three.
        EXPECT_EQ(world.GetLights().size(), 2u) << c.what;
        EXPECT_EQ(RwGraphics::Instance()->GetCamera(), camera) << c.what;
        // Drawing through the own camera must leave the primary one open again, since TearDown
        // ends that update.
        EXPECT_TRUE(camera->IsUpdating()) << c.what;
        // This matters most in the second case, where the current camera itself draws the models
        // and its projection could be left changed.
        EXPECT_EQ(camera->GetRwCamera()->projection, gfx::kPerspective) << c.what;
        EXPECT_EQ(State(gfx::kStateAlphaTestFunction), gfx::kAlphaAlways - 1) << c.what;
        EXPECT_EQ(State(gfx::kStateSrcBlend), gfx::kBlendSrcAlpha - 1) << c.what;
        EXPECT_EQ(State(gfx::kStateDestBlend), gfx::kBlendInvSrcAlpha - 1) << c.what;
    }
}

TEST_F(MenuClumps, AnItemMadeWithoutACacheLogsOnceAndDrawsNothing) {
    // Ends the cache SetUp started, so the item below finds none when it loads.
    MenuClump::StaticShutdown();
    Load(R"(<Clump clump="plate.dff" color="255,0,0"/>)");
    const auto& lines = Debug::Instance()->GetRecentLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("no model cache is started"), std::string::npos) << lines.front();
    EXPECT_EQ(Item(0).GetClump(), nullptr);
    EXPECT_EQ(Render(), 0u);
    screen.Update(0.1f);
    // Still one line after a render and an update, so the message belongs to the loading and does
    // not come back each frame.
    EXPECT_EQ(lines.size(), 1u);
    // An item that outlives its cache writes into no model when it goes.
    MenuClump::StaticInit(true);
    // The colour gives the item something to write back when it goes. By then its cache has ended
    // and a new, empty one has started, which the leaving item must not fill: the count stays 0.
    Load(R"(<Clump clump="plate.dff" color="1,2,3"/>)");
    MenuClump::StaticShutdown();
    MenuClump::StaticInit(true);
    screen.Clear();
    EXPECT_EQ(MenuClump::GetCachedModelCount(), 0);
}

} // namespace
