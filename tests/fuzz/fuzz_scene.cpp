// The clump, world and clip readers on any bytes: the first byte picks the reader.
// Each gives a well-formed result (every triangle names a vertex and a material that
// are there, frames form one tree, skins name bones they have, a clip plays on an
// interpolator of its node count) or none, never reads past the input (the input is
// copied to a block of its exact size).
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/world.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    kit::gfx::SetLogHook([](const char*) {});
    kit::gfx::WorldSectorRegisterPlugin(0xBABEFACE, 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    if (size == 0) {
        return 0;
    }
    size_t rest = size - 1;
    auto block = std::make_unique<uint8_t[]>(rest ? rest : 1);
    if (rest) {
        std::memcpy(block.get(), data + 1, rest);
    }
    if (data[0] % 3 == 2) {
        if (kit::gfx::Animation* clip = kit::gfx::AnimationRead(block.get(), rest)) {
            kit::gfx::Interpolator* in =
                kit::gfx::InterpolatorCreate(clip->numNodes, kit::gfx::kStandardKeyFrameSize);
            fuzz::Check(kit::gfx::InterpolatorSetCurrentAnim(in, clip));
            kit::gfx::InterpolatorSetCurrentTime(in, clip->duration * 0.5f);
            kit::gfx::InterpolatorDestroy(in);
            kit::gfx::AnimationDestroy(clip);
        }
    } else if (data[0] % 3 == 0) {
        if (kit::gfx::Clump* clump = kit::gfx::ClumpRead(block.get(), rest, false)) {
            std::vector<kit::gfx::Frame*> frames = kit::gfx::FrameListHierarchy(clump->frame);
            for (kit::gfx::Atomic* atomic : clump->atomics) {
                fuzz::Check(kit::gfx::GeometryIsValid(atomic->geometry));
                fuzz::Check(std::find(frames.begin(), frames.end(), atomic->frame) != frames.end());
                if (const kit::gfx::Skin* skin = kit::gfx::GeometryGetSkin(atomic->geometry)) {
                    for (const auto& indices : skin->indices)
                        for (uint8_t index : indices)
                            fuzz::Check(index < skin->boneCount);
                }
                kit::gfx::SkinAtomicSetHierarchy(atomic, kit::gfx::FrameGetHierarchy(clump->frame));
                kit::gfx::AtomicGetWorldBoundingSphere(atomic);
            }
            for (kit::gfx::Frame* frame : frames)
                kit::gfx::HierarchyUpdateMatrices(frame->hierarchy);
            kit::gfx::ClumpDestroy(clump);
        }
    } else if (kit::gfx::World* world = kit::gfx::WorldRead(block.get(), rest, false)) {
        for (const kit::gfx::WorldSector* sector : world->sectors) {
            for (const kit::gfx::Triangle& t : sector->triangles) {
                for (uint16_t v : t.vertex)
                    fuzz::Check(v < sector->positions.size());
                fuzz::Check(t.material < world->materials.size());
            }
            for (const kit::gfx::SectorPluginData& plugin : sector->plugins)
                fuzz::Check(plugin.bytes.size() == 8);
        }
        kit::gfx::WorldDestroy(world);
    }
    return 0;
}
