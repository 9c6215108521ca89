#include "elements/Explosion.h"

#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "elements/ThrowEffects.h"
#include "render/ParticleEmitter.h"

Explosion::Explosion(const Vector3& at, const Quaternion& turn) {
    Register();
    ++liveCount;
    Setup(kLive, at, turn);
}

Explosion::~Explosion() {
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
    ParticleEmitter* source = throw_effects::GetParticles(throw_effects::kExplosionParticles, index);
    if (!source)
        return;
    const int count = throw_effects::TakeParticles(emission[index], dt, *source, false);
    EmittedParticle particle;
    particle.position = position;
    for (int i = 0; i < count; ++i)
        if (!source->Emit(particle))
            break;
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
