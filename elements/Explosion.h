#pragma once
// What a grenade leaves when it bursts: fire and smoke from the three shared
// "Explosion Particles" sources at its place for 5 s. It draws nothing itself. The
// grenade adds it to the world's render list; it removes and deletes itself when its
// time is up, or at once on "delete all airborne projectiles" (a restart).
#include "elements/GameElement.h"

class Explosion : public GameElement {
public:
    static constexpr int kLive = 0;
    static constexpr int kCleared = -1;
    static constexpr float kLifeTime = 5.0f;
    static constexpr int kSources = 3;

    Explosion(const Vector3& at, const Quaternion& turn);
    ~Explosion() override;
    Explosion(const Explosion&) = delete;
    Explosion& operator=(const Explosion&) = delete;

    const char* GetClassName() const override { return "Explosion"; }
    void Render() override {}
    void Update(float dt) override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Live again at the place: each source owes one particle, 5 s to go.
    void Setup(int newKind, const Vector3& at, const Quaternion& turn);
    // Source i's share of the frame, at the explosion's place.
    void Emit(int index, float dt);

    int GetKind() const { return kind; }
    float GetLifeTime() const { return lifeTime; }
    bool IsDone() const { return done; }
    // Live explosions, for the harness and the tests.
    static int GetLiveCount() { return liveCount; }

private:
    void RemoveAndDelete();

    bool done = false;
    int kind = kCleared;
    float lifeTime = kLifeTime;
    float emission[kSources] = {};
    static inline int liveCount = 0;
};
