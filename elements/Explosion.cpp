/*
 * Feeds shared particle sources for a limited time and then deletes itself. Setup makes the
 * explosion live, each Update lets the sources emit and runs the clock down, and the update after
 * the one that reaches zero leaves the render list and deletes the object. It must therefore be
 * created with new, and a caller may not touch it once Update or OnMessage has ended it.
 */
#include "elements/Explosion.h"

#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "elements/ThrowEffects.h"

Explosion::Explosion(const Vector3& at, const Quaternion& turn) {
    Register();
    ++liveCount;
    Setup(kLive, at, turn);
}

Explosion::~Explosion() {
    // Undoes the constructor's Register, so no message reaches a deleted object.
    MessageServer::Instance()->UnregisterListener(this);
    kind = kCleared;
    --liveCount;
}

void Explosion::Setup(int newKind, const Vector3& at, const Quaternion& turn) {
    kind = kCleared;
    kind = newKind;
    done = false;
    for (float& owed : emission)
        owed = 1.0f;
    SetPosition(at);
    SetRotation(turn);
    lifeTime = kLifeTime;
}

void Explosion::Update(float dt) {
    if (done) {
        kind = kCleared;
        RemoveAndDelete();
        return;
    }
    if (kind == kCleared)
        return;
    for (int index = 0; index < kSources; ++index)
        Emit(index, dt);
    lifeTime -= dt;
    if (lifeTime <= 0.0f)
        done = true;
}

void Explosion::Emit(int index, float dt) {
    throw_effects::EmitShare(throw_effects::kExplosionParticles, index, emission[index], dt, false,
                             [&](EmittedParticle& particle) { particle.position = position; });
}

intptr_t Explosion::OnMessage(int messageId, void*) {
    if (messages::kDeleteAllAirborneProjectiles.Is(messageId)) {
        kind = kCleared;
        RemoveAndDelete();
    }
    return 0;
}

void Explosion::RemoveAndDelete() {
    throw_effects::LeaveRenderList(this);
    delete this;
}
