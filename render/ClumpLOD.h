#pragma once
// Several detail levels of one model ("carA.dff", "carB.dff", ... for "car.dff");
// each frame draws the level whose switch distance lies beyond the model's depth
// in front of the camera. Levels loaded without kLoadBindPose are animated
// (AnimatedMirrorableClump): a level switch carries the animation slot, its time,
// the delta slot and its time over with 0.2 s fades. Bikes load plain levels.
#include <string>
#include <vector>

class Clump;

class ClumpLOD {
public:
    explicit ClumpLOD(int levelCount = 0);
    ClumpLOD(const ClumpLOD&) = delete;
    ClumpLOD& operator=(const ClumpLOD&) = delete;
    virtual ~ClumpLOD();
    virtual void Render();
    virtual void Update(float dt, int playerIndex);
    virtual bool Load(const char* directory, const char* fileName, const char* texturePath, int count,
                      int flags);
    virtual bool LoadLevel(int level, const char* directory, const char* fileName, const char* texturePath,
                           int flags);
    virtual ClumpLOD* Clone(const char* prefix, const char* suffix, bool animated);

    void SetLOD(int level);
    int SelectLOD(int playerIndex);
    // The level for a depth d in front of the camera (first distance above d).
    int LevelForDepth(float depth, int playerCount, int gameMode) const;
    void KeepLevelThisFrame() { keepLevel = true; }
    int GetLevelCount() const { return levelCount; }
    int GetActiveLevel() const { return active; }
    bool IsAnimated() const { return animated; }
    Clump* GetLevel(int level) const;
    const std::vector<float>& GetDistances() const { return distances; }
    // The depth up to which a level is drawn (levels past the count are left alone).
    void SetDistance(int level, float distance) {
        if (level >= 0 && level < int(distances.size()))
            distances[level] = distance;
    }

private:
    void MakeLevels(int count);
    int levelCount = 0;
    std::vector<float> distances;
    std::vector<Clump*> levels;
    int active = 0;
    bool keepLevel = false;
    bool animated = false;
};
