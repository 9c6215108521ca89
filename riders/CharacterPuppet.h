#pragma once
// The visible body of one rider. Stand-in until the rider animations land: it loads the
// rider model (shared by all puppets, the first loads it, later ones clone it) with
// the rider type's texture dictionary and hidden parts, follows its rider and draws
// the model, faded near the camera. While the model is missing the kit's dummy cube
// is drawn as a seated torso on the bike.
#include "core/Quaternion.h"
#include "core/RenderObject.h"
#include "core/Vector.h"

#include <string>
#include <vector>

class Character;
class Clump;
class ClumpLOD;

class CharacterPuppet : public RenderObject {
public:
    static constexpr int kLevels = 3;
    static constexpr int kParts = 14; // atomics A to N
    static constexpr float kLevelDistances[2] = {15.0f, 20.0f};
    // The seated torso drawn in place of a missing model: its size (across, up,
    // along, metres) and its centre's height up the rider's axis.
    static constexpr float kTorsoSize[3] = {0.4f, 0.7f, 0.3f};
    static constexpr float kTorsoHeight = 1.0f;

    // "Male_1" .. "Male_6" for rider types 0-5 (type 0's outside).
    static std::string Folder(int riderType);
    // The atomics a rider type hides: the letters of A..N it does not show.
    static std::vector<int> HiddenParts(int riderType);
    static int GetPuppetCount() { return puppetCount; }
    static ClumpLOD* GetSharedModel() { return sharedModel; }

    explicit CharacterPuppet(int riderType);
    ~CharacterPuppet() override;
    CharacterPuppet(const CharacterPuppet&) = delete;
    CharacterPuppet& operator=(const CharacterPuppet&) = delete;
    const char* GetClassName() const override { return "CharacterPuppet"; }

    void SetCharacter(Character* rider) { owner = rider; }
    Character* GetCharacter() const { return owner; }
    ClumpLOD* GetModel() const { return model; }
    // Level 0's clump (the ragdolls build on it).
    Clump* GetClump() const;
    // False while level 0 of the model failed to load: the torso stands in.
    static bool IsModelLoaded() { return modelLoaded; }

    void Update(float dt) override;
    void Render() override;
    // The near fade: 1 beyond 1 m in front of the camera, 0 nearer than 0.5 m.
    static float AlphaForDepth(float depth);

private:
    void LoadDictionary(int riderType);
    // The active level placed at the puppet (the torso scaled and raised).
    void PlaceActiveLevel();

    Character* owner = nullptr;
    ClumpLOD* model = nullptr;
    int riderType = 0;

    static inline ClumpLOD* sharedModel = nullptr;
    static inline int puppetCount = 0;
    static inline bool modelLoaded = false;
};
