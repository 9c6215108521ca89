#pragma once
// Picture tests of the built content, the one set-up of the bike, rider and level
// pictures: the GL device in a world of the test's, the run folder's archives the
// fixture names copied into the test's folder and added in that order, and the model
// paths a level sets (the texture manager started, "<PP>" data\pc, "<CP>" data\common,
// "<TP>" pc). A derived fixture names its archives in its constructor, calls SetUp
// first and TearDown last; TearDown takes the paths and archives away again (when the
// GL device failed to start, there are none).
//
//     class BikePicture : public testsupport::ContentPicture {
//     protected:
//         BikePicture() : ContentPicture({"bikes"}) {}
//     };
#include "core/FileSystem.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The texture manager started and the model and texture paths set, as a level does.
inline void AddModelPaths() {
    TextureManager::Instance()->Init();
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    files->SetPath("<TP>", "pc");
}

inline void RemoveModelPaths() {
    FileSystem* files = FileSystem::Instance();
    files->RemovePath("<PP>");
    files->RemovePath("<CP>");
    files->RemovePath("<TP>");
    TextureManager::Instance()->Clear();
}

class ContentPicture : public GLGraphics {
protected:
    // The run folder's archives by name ("bikes", "characters", "weapons", ...).
    explicit ContentPicture(std::vector<std::string> archives) : archives(std::move(archives)) {}

    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        for (const std::string& archive : archives)
            AddRunArchive(archive);
        AddModelPaths();
        contentAdded = true;
    }
    void TearDown() override {
        if (contentAdded) {
            RemoveModelPaths();
            for (auto archive = archives.rbegin(); archive != archives.rend(); ++archive)
                RemoveRunArchive(*archive);
        }
        StopGraphics(&world);
    }

    World world;

private:
    std::vector<std::string> archives;
    bool contentAdded = false;
};

} // namespace testsupport
