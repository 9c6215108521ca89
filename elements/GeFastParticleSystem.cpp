#include "elements/GeFastParticleSystem.h"

#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {
// Room for one element's whole settings block.
constexpr int kSettingsCopySize = 16384;
constexpr const char* kCopyName = "blah";
} // namespace

GeFastParticleSystem::~GeFastParticleSystem() {
    for (GeFastParticleSystem* clone : clones)
        clone->source = nullptr;
    if (source)
        source->RemoveClone(this);
}

void GeFastParticleSystem::Update(float dt) {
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
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenMemory(new char[kSettingsCopySize](), kSettingsCopySize);
    if (!file)
        return;
    {
        AsciiSerializer writer(file, true);
        Serialize(writer, kCopyName);
    }
    file->seek(0, SEEK_SET);
    AsciiSerializer reader(file, false);
    other->Serialize(reader, kCopyName);
    files->Close(file);
}
