/*
 * Keeps a row of clumps, one per detail level, and updates and draws just the active one. Update
 * measures how deep the active level lies in front of the camera, turns that depth into a level
 * index and, when the index changes, has SetLOD hand placement and animation over to the new
 * level. Inactive levels are not updated, so what they hold is stale until that hand-over. The set
 * owns its clumps and deletes them when the row is rebuilt or destroyed.
 */
#include "render/ClumpLOD.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/RenderContext.h"
#include "render/RwGraphics.h"
#include "render/RwMatrixConvert.h"

#include <algorithm>
#include <limits>

namespace {

constexpr float kDistances[4] = {20, 25, 60, 65};
constexpr float kLevelSwitchFade = 0.2f;

// Distance along the camera's viewing axis, not straight-line: a clump 30 ahead and 40 to the side
// has depth 30, not 50. Behind the camera it is negative, which picks level 0 with the default
// distances, as does the 0 returned when something is missing.
float Depth(Clump* level, Camera* camera) {
    if (!level || !camera || !level->GetFrame() || !camera->GetFrame())
        return 0;
    const kit::gfx::Matrix& c = kit::gfx::FrameGetLTM(camera->GetFrame());
    kit::gfx::V3 p = kit::gfx::FrameGetLTM(level->GetFrame()).pos;
    return kit::gfx::Dot(p - c.pos, c.at);
}

} // namespace

ClumpLOD::ClumpLOD(int count) { MakeLevels(count); }

ClumpLOD::~ClumpLOD() {
    for (Clump* level : levels)
        delete level;
}

// Starts over: the old clumps are freed, the slots become null, and distances changed through
// SetDistance go back to the defaults.
void ClumpLOD::MakeLevels(int count) {
    for (Clump* level : levels)
        delete level;
    levelCount = std::max(0, count);
    levels.assign(levelCount, nullptr);
    distances.resize(levelCount);
    for (int i = 0; i < levelCount; ++i) {
        // Past the fourth level: 50, 60, 70 ... (levels no model uses).
        distances[i] = i < 4 ? kDistances[i] : 50.0f + 10.0f * float(i - 4);
    }
    active = 0;
}

Clump* ClumpLOD::GetLevel(int level) const {
    return level >= 0 && level < int(levels.size()) ? levels[level] : nullptr;
}

bool ClumpLOD::LoadLevel(int level, const char* directory, const char* fileName, const char* texturePath,
                         int flags) {
    std::string name = fileName ? fileName : "";
    // At least one character must remain once the four of the extension are cut off; the extension
    // itself is not checked.
    if (name.size() <= 4) {
        DebugError("ClumpLOD: Could not load LOD %s.\n", name.c_str());
        return false;
    }
    if (level < 0)
        return false;
    if (level >= levelCount) {
        // MakeLevels deletes whatever the row holds, so the pointers are set aside and the row
        // emptied before it grows. Without the clear, the kept clumps would be freed and then put
        // back.
        std::vector<Clump*> kept = levels;
        levels.clear();
        MakeLevels(level + 1);
        for (size_t i = 0; i < kept.size(); ++i)
            levels[i] = kept[i];
    }
    // "car.dff" at level 2 becomes "carC.dff".
    std::string levelName = name.substr(0, name.size() - 4) + char('A' + level) + ".dff";
    delete levels[level];
    // One flag serves the whole set, so the level loaded last decides it; load all levels with the
    // same flags.
    animated = !(flags & Clump::kLoadBindPose);
    levels[level] = animated ? new AnimatedMirrorableClump : new Clump;
    if (!levels[level]->LoadClump((std::string(directory ? directory : "") + levelName).c_str(), texturePath,
                                  flags)) {
        DebugError("ClumpLOD: Could not load LOD %s.\n", levelName.c_str());
        return false;
    }
    return true;
}

bool ClumpLOD::Load(const char* directory, const char* fileName, const char* texturePath, int count,
                    int flags) {
    std::string name = fileName ? fileName : "";
    if (name.size() <= 4) {
        DebugError("ClumpLOD: Could not load LOD %s.\n", name.c_str());
        return false;
    }
    MakeLevels(count);
    // A failure ends the loop, leaving the later slots null.
    for (int i = 0; i < count; ++i) {
        if (!LoadLevel(i, directory, fileName, texturePath, flags))
            return false;
    }
    return true;
}

// A depth equal to a distance belongs to the next level: with the defaults 22 gives level 1 and 25
// gives level 2. Past the last distance the last level stays in use, and an empty set gives 0.
int ClumpLOD::LevelForDepth(float depth, int playerCount, int gameMode) const {
    for (int i = 0; i < levelCount; ++i) {
        if (depth < distances[i]) {
            if (i == 0 && playerCount >= 2 && gameMode == kGameModeTwoPlayerGangWar && levelCount > 1)
                return 1;
            return i;
        }
    }
    return std::max(0, levelCount - 1);
}

int ClumpLOD::SelectLOD(int playerIndex) {
    const RenderContext& context = GetRenderContext();
    Clump* level = GetLevel(active);
    float depth = 0;
    if (context.playerCount <= 1) {
        depth = Depth(level, RwGraphics::Instance()->GetCamera());
    } else if (playerIndex <= 1) {
        depth = Depth(level, context.playerCameras[std::max(0, playerIndex)]);
    } else {
        // For an index above 1 the smaller depth of the two views counts, so the level is detailed
        // enough for the nearer one.
        depth = std::min(Depth(level, context.playerCameras[0]), Depth(level, context.playerCameras[1]));
    }
    return LevelForDepth(depth, context.playerCount, context.gameMode);
}

void ClumpLOD::SetLOD(int level) {
    // A level with an empty slot is refused, and the current one stays active.
    if (level == active || !GetLevel(level))
        return;
    Clump* from = GetLevel(active);
    Clump* to = GetLevel(level);
    if (from) {
        to->SetPosition(*from->GetPosition());
        to->SetRotation(*from->GetRotation());
        to->SetScale(from->GetScale());
    }
    auto* fromAnimated = dynamic_cast<AnimatedMirrorableClump*>(from);
    auto* toAnimated = dynamic_cast<AnimatedMirrorableClump*>(to);
    // The flag and both casts must agree: a copy made by Clone with the flag false takes over
    // placement only.
    if (animated && fromAnimated && toAnimated) {
        toAnimated->SetTime(fromAnimated->GetTime());
        toAnimated->SetBlendTime(fromAnimated->GetBlendTime());
        toAnimated->SetAnimation(fromAnimated->GetAnimation(), kLevelSwitchFade);
        toAnimated->SetDeltaAnimation(fromAnimated->GetBlendAnimation(), kLevelSwitchFade);
    }
    active = level;
}

void ClumpLOD::Update(float dt, int playerIndex) {
    if (!keepLevel) {
        int level = SelectLOD(playerIndex);
        if (level != active)
            SetLOD(level);
    }
    if (Clump* level = GetLevel(active))
        level->Update(dt);
    // The hold lasts for one Update and has to be asked for again before the next.
    keepLevel = false;
}

void ClumpLOD::Render() {
    if (Clump* level = GetLevel(active))
        level->Render();
}

ClumpLOD* ClumpLOD::Clone(const char* prefix, const char* suffix, bool isAnimated) {
    ClumpLOD* copy = new ClumpLOD(levelCount);
    copy->distances = distances;
    copy->animated = isAnimated;
    for (int i = 0; i < levelCount; ++i) {
        if (!levels[i])
            continue;
        copy->levels[i] = levels[i]->Clone();
        // The wrapper has no members and acts in its constructor, so it may end with this pass of
        // the loop.
        ClonedClumpWrapper wrapper(copy->levels[i], prefix, suffix);
    }
    return copy;
}
