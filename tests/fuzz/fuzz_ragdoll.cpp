// The ragdoll file reader on any bytes, then the ragdoll it describes: bodies and
// joints are built, put into a world, stepped once and taken out. Every template has
// its shape and every joint two bodies of the file.
#include "kit/phys/Ragdoll.h"
#include "kit/phys/World.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <string>

namespace {

// A chain of twelve bones "b0" .. "b11".
int BoneOf(const std::string& name) {
    if (name.size() < 2 || name[0] != 'b' || name.size() > 3) {
        return -1;
    }
    int bone = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        bone = bone * 10 + (name[i] - '0');
    }
    return bone < 12 ? bone : -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kit::phys::RagdollTemplates templates;
    std::vector<std::string> warnings;
    std::string error;
    if (!kit::phys::ReadRagdollFile(bytes.data(), bytes.size(), "fuzz.xml", BoneOf, &templates, &warnings,
                                    &error)) {
        fuzz::Check(templates.bodies.empty());
        return 0;
    }
    for (const kit::phys::RagdollBodyTemplate& body : templates.bodies) {
        fuzz::Check(body.shape != nullptr && body.bone >= 0 && body.mass > 0);
    }
    for (const kit::phys::RagdollJointTemplate& joint : templates.joints) {
        fuzz::Check(joint.bodyA >= 0 && joint.bodyB >= 0 && joint.bodyA < int(templates.bodies.size()) &&
                    joint.bodyB < int(templates.bodies.size()));
    }
    templates.SortByBone();
    std::vector<int> parents(12);
    for (int i = 0; i < 12; ++i) {
        parents[size_t(i)] = i - 1;
    }
    std::unique_ptr<kit::phys::Ragdoll> ragdoll(
        kit::phys::Ragdoll::Create(templates, parents, kit::phys::RagdollBodySettings{}));
    if (ragdoll) {
        kit::phys::World world;
        ragdoll->AddToWorld(world);
        world.Step(0.02f);
        ragdoll->RemoveFromWorld();
    }
    return 0;
}
