/*
 * Runs one particle system and keeps linked copies of it in step with its settings. Settings
 * travel as text: the block is written to a memory file, rewound and read into the other element,
 * so a clone gets what Serialize covers and nothing else. Each clone points to its source and the
 * source lists its clones; both ends are unlinked together.
 */
#include "elements/GeFastParticleSystem.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {
// The first room tried for one element's settings block; it doubles while the block
// does not fit, up to the largest room below.
constexpr int kSettingsCopyFirstSize = 16384;
constexpr int kSettingsCopyLargestSize = 1 << 20;
constexpr const char* kCopyName = "blah";
} // namespace

GeFastParticleSystem::~GeFastParticleSystem() {
    // Either side may be deleted first: clones lose their source here, and a clone takes itself
    // off its source's list, so neither keeps a dangling pointer.
    for (GeFastParticleSystem* clone : clones)
        clone->source = nullptr;
    if (source)
        source->RemoveClone(this);
}

void GeFastParticleSystem::Update(float dt) {
    FollowParent();
    SceneryRandomScope scenery; // what the system makes of itself is scenery
    if (PassesQuality())
        system.Update(dt);
}

void GeFastParticleSystem::Render() {
    if (IsInSortedDisplayRange())
        RenderSystem();
}

GeFastParticleSystem* GeFastParticleSystem::Clone() {
    auto* clone = new (std::nothrow) GeFastParticleSystem();
    if (!clone)
        return nullptr;
    CopySettingsTo(clone);
    clone->source = this;
    clones.push_back(clone);
    return clone;
}

void GeFastParticleSystem::RemoveClone(GeFastParticleSystem* clone) {
    auto it = std::find(clones.begin(), clones.end(), clone);
    if (it != clones.end()) {
        (*it)->source = nullptr;
        clones.erase(it);
    }
}

void GeFastParticleSystem::UpdateClones() {
    for (GeFastParticleSystem* clone : clones)
        CopySettingsTo(clone);
}

void GeFastParticleSystem::CopySettingsTo(GeFastParticleSystem* other) {
    if (!other || other == this)
        return;
    File* file = WriteSettingsToMemory();
    if (!file) {
        DebugError("GeFastParticleSystem %s: its settings do not fit %d bytes; the clone keeps its own\n",
                   GetName().c_str(), kSettingsCopyLargestSize);
        return;
    }
    file->seek(0, SEEK_SET);
    {
        // The inner block ends the reader before its file is closed.
        AsciiSerializer reader(file, false);
        other->Serialize(reader, kCopyName);
    }
    FileSystem::Instance()->Close(file);
}

File* GeFastParticleSystem::WriteSettingsToMemory() {
    FileSystem* files = FileSystem::Instance();
    // Seven sizes at most, 16384 doubling to 1048576. A file at its end after writing counts as
    // cut short, even if the block just filled it.
    for (int size = kSettingsCopyFirstSize; size <= kSettingsCopyLargestSize; size *= 2) {
        File* file = files->OpenMemory(new char[size](), size);
        if (!file)
            return nullptr;
        {
            AsciiSerializer writer(file, true);
            Serialize(writer, kCopyName);
        }
        if (!file->Eof())
            return file;
        files->Close(file); // cut short: a half block is never read
    }
    return nullptr;
}
