// The menus' content: the three fonts, every picture and both models in the run folder
// as the builder writes them, the same bytes on every run, and the models' two
// materials (face and rim).
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/texture.h"
#include "tools/content/Content.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// These paths are relative to the run folder. The list is a minimum, not the whole output: a
// generated file missing from it is still compared byte for byte by the test below, but only a
// path named here fails the test when the builder stops writing it.
const char* const kExpected[] = {
    "data/common/misc/fonts/pc/normal.tga",
    "data/common/misc/fonts/pc/menu_heading.tga",
    "data/common/misc/fonts/pc/menu_title.tga",
    "data/pc/Menu/Screens/pc/backdrop.tga",
    "data/pc/Menu/Screens/pc/panel.tga",
    "data/pc/Menu/Screens/pc/selection_border.tga",
    "data/pc/Menu/Screens/pc/tick.tga",
    "data/pc/Menu/Screens/pc/silver.tga",
    "data/pc/Menu/Screens/pc/gold.tga",
    "data/pc/Menu/Screens/pc/male_1.tga",
    "data/pc/Menu/Screens/pc/male_2.tga",
    "data/pc/Menu/Screens/pc/male_3.tga",
    "data/pc/Menu/Screens/pc/male_4.tga",
    "data/pc/Menu/Screens/pc/male_5.tga",
    "data/pc/Menu/Screens/pc/male_6.tga",
    "data/pc/Menu/Screens/pc/blank_thumbnail.tga",
    "data/pc/Menu/Screens/pc/map.tga",
    "data/common/Menu/Screens/Clumps/panel.dff",
    "data/common/Menu/Screens/Clumps/keyboard.dff",
    "data/common/Menu/Screens/Clumps/showroom_screen.dff",
};

} // namespace

TEST(MenuContent, TheFontsPicturesAndModelsAreInTheRunFolderAsEveryRunWritesThem) {
    const std::vector<content::GeneratedFile> first = content::MenuContentFiles();
    const std::vector<content::GeneratedFile> second = content::MenuContentFiles();
    // The loop indexes both lists with one counter, so unequal lengths must end the test here
    // rather than read past the shorter list.
    ASSERT_EQ(first.size(), second.size());
    std::set<std::string> generated;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].path, second[i].path);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files; the
        // message names the path instead.
        EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].path << " differs between two runs";
        // ReadFile gives a string, so the generated bytes are turned into one as well before the
        // two are compared. Zero bytes inside a file count, since both strings carry their length.
        const std::string built = testsupport::ReadFile(testsupport::RunFolder() + "/" + first[i].path);
        EXPECT_TRUE(built == std::string(first[i].bytes.begin(), first[i].bytes.end()))
            << first[i].path << " in the run folder is not what the builder writes";
        generated.insert(first[i].path);
    }
    for (const char* path : kExpected) {
        EXPECT_TRUE(std::filesystem::exists(testsupport::RunFolder() + "/" + path)) << path;
        // A path containing "fonts" needs only to exist on disk. The other paths must also come
        // from MenuContentFiles, so a leftover file in the run folder can't stand in for one that
        // is no longer generated.
        if (std::string(path).find("fonts") == std::string::npos) {
            EXPECT_EQ(generated.count(path), 1u) << path;
        }
    }
}

TEST(MenuContent, EachModelIsOneAtomicWithAFaceAndARimMaterial) {
    for (const content::GeneratedFile& file : content::MenuContentFiles()) {
        if (file.path.ends_with(".dff")) {
            // The bytes are parsed straight from the generated list, not from the run folder; the
            // test above ties the two together.
            kit::gfx::Clump* clump = kit::gfx::ClumpRead(file.bytes.data(), file.bytes.size(), false);
            ASSERT_NE(clump, nullptr) << file.path;
            // This has to be fatal: the next line takes atomics[0], and the material count below
            // guards materials[0] and materials[1] in the same way.
            ASSERT_EQ(clump->atomics.size(), 1u) << file.path;
            const kit::gfx::Geometry* geometry = clump->atomics[0]->geometry;
            ASSERT_EQ(geometry->materials.size(), 2u) << file.path;
            // Only a difference in colour is asked for, so swapping face and rim would still pass.
            EXPECT_NE(geometry->materials[0]->colour, geometry->materials[1]->colour) << file.path;
            kit::gfx::ClumpDestroy(clump);
        }
    }
}

// The 3-D scene's objects: in the run folder as the builder writes them, every model
// readable and every texture it names among the pictures written beside it.
TEST(MenuContent, TheSceneObjectsAreInTheRunFolderAndNameOnlyTexturesThatAreWritten) {
    const std::vector<content::GeneratedFile> files = content::MenuObjectFiles();
    // Texture names are gathered in a pass of their own before a model is read, because a model
    // may come earlier in the list than its pictures.
    std::set<std::string> pictures;
    for (const content::GeneratedFile& file : files) {
        const std::string built = testsupport::ReadFile(testsupport::RunFolder() + "/" + file.path);
        EXPECT_TRUE(built == std::string(file.bytes.begin(), file.bytes.end())) << file.path;
        if (file.path.ends_with(".tga")) {
            // The stem drops folder and extension, so "a/b/wood.tga" is kept as "wood", the form
            // in which a material names its texture.
            pictures.insert(std::filesystem::path(file.path).stem().string());
        }
    }
    int models = 0;
    for (const content::GeneratedFile& file : files) {
        if (!file.path.ends_with(".dff")) {
            continue;
        }
        // Each .dff counts once, whatever its number of atomics. The total expected at the end is
        // 3 + 10 + 7 + 26 = 46, so adding or dropping a model means changing that sum.
        ++models;
        kit::gfx::Clump* clump = kit::gfx::ClumpRead(file.bytes.data(), file.bytes.size(), false);
        ASSERT_NE(clump, nullptr) << file.path;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            for (const kit::gfx::Material* material : atomic->geometry->materials) {
                // A material may go without a texture, and then there is no name to look up.
                if (material->texture) {
                    EXPECT_EQ(pictures.count(material->texture->name), 1u)
                        << file.path << ": " << material->texture->name;
                }
            }
        }
        kit::gfx::ClumpDestroy(clump);
    }
    // The floor, the walls, the dressing and the ten caustics; the map's plate, five markers,
    // reticle and both clumps of its 13 routes.
    EXPECT_EQ(models, 3 + 10 + 7 + 2 * 13);
}
