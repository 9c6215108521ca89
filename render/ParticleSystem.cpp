// The configurable particle system: particles, the billboard factory, the actions and
// the system with its settings and editor controls.
//
// [SECTION] particles
// [SECTION] billboard factory
// [SECTION] actions
// [SECTION] system
#include "render/ParticleSystem.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The labels stand in blend-number order starting at 1, so the combobox index is the blend minus
// 1: "[Source Alpha]" is index 4 and blend 5. Reordering them would change the meaning of stored
// settings.
constexpr const char* kBlendNames = "[Zero][One][Source Color][Inv. Source Color][Source Alpha][Inv. Source "
                                    "Alpha][Dest Alpha][Inv. Dest Alpha][Dest Color][Inv. Dest Color][Source "
                                    "Alpha Sat.]";
constexpr int kFirstBlend = 1, kLastBlend = 11;

// Linear blend of all four channels, alpha included: alpha 1 to 0 at t 0.25 gives 0.75. t is not
// clamped here; Step keeps it at 1 or less.
Color Mix(const Color& from, const Color& to, float t) {
    return Color::FromRGBA((1 - t) * from.r + t * to.r, (1 - t) * from.g + t * to.g,
                           (1 - t) * from.b + t * to.b, (1 - t) * from.a + t * to.a);
}

// A blend number read as its combobox index; outside the list the value stays.
void SerializeBlend(Serializer& serializer, const char* key, int& blend) {
    int index = blend - 1;
    serializer.Hint("combobox", kBlendNames);
    serializer.SerializeInt(key, index);
    // An unchanged value leaves before the range check, so the warning is given only for a newly
    // read number.
    if (!serializer.IsReading() || index + 1 == blend)
        return;
    if (index + 1 < kFirstBlend || index + 1 > kLastBlend) {
        DebugWarning("BillboardParticleFactory: \"%s\" %d is outside 0 to 10; %d kept\n", key, index,
                     blend - 1);
        return;
    }
    blend = index + 1;
}

} // namespace

// [SECTION] particles

void Particle::SetLifeTime(float seconds) {
    // The inverse is stored so that Step multiplies instead of dividing: a life of 2 s gives 0.5.
    // A zero life gets inverse 0 to avoid the division, and the particle dies on its first step
    // with a positive dt.
    life = remaining = seconds;
    inverseLife = seconds != 0.0f ? 1.0f / seconds : 0.0f;
    t = 0.0f;
}

bool Particle::Step(float dt) {
    remaining -= dt;
    // A particle with exactly 0 left still lives through this step; only a negative remainder
    // kills it.
    if (remaining < 0.0f)
        return true;
    t = std::min(t + dt * inverseLife, 1.0f);
    // The colour is computed afresh from the two end colours on every step. Actions that scale
    // alpha afterwards therefore start from a clean value and do not compound from frame to frame.
    colour = Mix(startColour, endColour, t);
    // Position moves with the velocity from before this step's acceleration. From rest with
    // acceleration 10 and dt 0.1, the first step only raises the velocity to 1, and the second
    // moves the particle 0.1.
    position += velocity * dt;
    velocity += acceleration * dt;
    angle += dt * angleSpeed;
    size += dt * sizeSpeed;
    frame += dt * frameSpeed;
    if (frame >= kLastFrame + 1.0f) {
        frame = kLastFrame;
        return true;
    }
    return false;
}

// Copies the simulated state into the billboard that Render draws, so it has to run after Step and
// the actions. The fractional frame is cut to a whole one: 3.9 shows frame 3.
void BillboardParticle::Update(float) {
    billboard.SetPosition(position);
    billboard.size = size;
    billboard.SetAngle(angle);
    billboard.SetColor(colour);
    billboard.SetFrame(int(frame));
}

// [SECTION] billboard factory

void BillboardParticleFactory::Init(Texture* newTexture, int newSource, int newDestination, int newRows,
                                    int newColumns) {
    texture = newTexture;
    sourceBlend = newSource;
    destinationBlend = newDestination;
    rows = newRows;
    columns = newColumns;
    // The count starts as the full sheet, so 4 rows by 4 columns give 16 frames. Serialize treats
    // it as a separate setting and does not recompute it when the rows or columns change.
    frames = newRows * newColumns;
    zWrite = false;
    zTest = true;
    ps2BlendEnable = false;
    a = b = c = d = 0;
    fix = 128;
}

void BillboardParticleFactory::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Billboard Particle Factory", name);
    // The key is left out when there is no texture. Each Hint below is given just before the value
    // it describes, so the pairs must stay together.
    if (texture)
        serializer.SerializeObject("texture", texture);
    SerializeBlend(serializer, "Blend Src", sourceBlend);
    SerializeBlend(serializer, "Blend Dest", destinationBlend);
    serializer.SerializeInt("row count", rows);
    serializer.SerializeInt("column count", columns);
    serializer.SerializeInt("frames count", frames);
    serializer.SerializeBool("Z Write", zWrite);
    serializer.SerializeBool("Z Test", zTest);
    serializer.SerializeBool("PS2 Blend enable", ps2BlendEnable);
    const char* const colourTerms = "[CSrc][CDest][CZero]";
    serializer.Hint("combobox", colourTerms);
    serializer.SerializeInt("A (a-b)*c+d", a);
    serializer.Hint("combobox", colourTerms);
    serializer.SerializeInt("B", b);
    serializer.Hint("combobox", "[ASrc][ADest][AFix]");
    serializer.SerializeInt("C", c);
    serializer.Hint("combobox", colourTerms);
    serializer.SerializeInt("D", d);
    serializer.SerializeInt("FIX", fix);
    serializer.EndSection();
}

// The settings are copied into the particle's own billboard, so later changes to the factory
// affect new particles only. The texture pointer is shared, so the texture must outlive the
// particles.
std::unique_ptr<Particle> BillboardParticleFactory::CreateParticle() {
    auto particle = std::make_unique<BillboardParticle>();
    AnimatedBillboard& billboard = particle->billboard;
    billboard.Init(texture, sourceBlend, destinationBlend);
    billboard.SetColor(kColorWhite);
    billboard.SetSheet(rows, columns);
    // Assigned after SetSheet so that the factory's own count is the one that stands.
    billboard.frameCount = frames;
    billboard.SetFrame(0);
    billboard.zTest = zTest;
    billboard.zWrite = zWrite;
    return particle;
}

// [SECTION] actions

const char* const ParticleAction::kKindNames[kKindCount] = {"Blink", "Fade In", "Fade Out", "Height Wind"};

void ParticleActionBlink::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Blink", name);
    serializer.SerializeFloat("blink speed", speed);
    serializer.EndSection();
}

void ParticleActionBlink::Apply(Particle& particle, int, float) {
    if (speed <= 0.0f)
        return;
    // Each on or off phase lasts 1 / speed seconds. At speed 4, 1.3 s left gives 5, odd and
    // hidden; 1.2 s left gives 4, even and shown. Alpha is overwritten, so a fade earlier in the
    // action list is lost while a later one still scales the result.
    const int n = int(particle.GetRemainingLife() * speed);
    particle.SetAlpha(n % 2 != 0 ? 0.0f : 1.0f);
}

void ParticleActionFadeIn::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Fade In", name);
    serializer.SerializeFloat("time", time);
    serializer.EndSection();
}

void ParticleActionFadeIn::Apply(Particle& particle, int, float) {
    const float age = particle.GetLifeTime() - particle.GetRemainingLife();
    // With time 2, age 0.5 and alpha 0.8 the result is 0.2. A time of 0 never gets here for an age
    // of 0 or more, so there is no division by zero.
    if (age < time)
        particle.SetAlpha(particle.GetAlpha() * age / time);
}

void ParticleActionFadeOut::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Fade Out", name);
    serializer.SerializeFloat("time", time);
    serializer.EndSection();
}

void ParticleActionFadeOut::Apply(Particle& particle, int, float) {
    const float left = particle.GetRemainingLife();
    // Step has already removed particles with negative life, so the factor lies between 0 and 1:
    // 0.1 s left of a 0.5 s fade gives 0.2. It multiplies the current alpha, so it combines with a
    // fade in.
    if (left < time)
        particle.SetAlpha(particle.GetAlpha() * left / time);
}

void ParticleActionHeightWind::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Height Wind", name);
    serializer.SerializeFloat("Start height", startHeight);
    serializer.SerializeVector3("Wind speed", wind);
    serializer.EndSection();
}

void ParticleActionHeightWind::Apply(Particle& particle, int, float dt) {
    // The wind shifts the position and leaves the velocity alone, so its push ends as soon as the
    // particle is at or below the start height. Wind 5 over dt 0.1 moves it 0.5.
    if (particle.GetPosition()->y > startHeight)
        particle.SetPosition(*particle.GetPosition() + wind * dt);
}

// The kind numbers are stored in settings as "Action Type", so existing values must keep their
// meaning.
std::unique_ptr<ParticleAction> ParticleActionFactory(int kind) {
    switch (kind) {
    case ParticleAction::kBlink:
        return std::make_unique<ParticleActionBlink>();
    case ParticleAction::kFadeIn:
        return std::make_unique<ParticleActionFadeIn>();
    case ParticleAction::kFadeOut:
        return std::make_unique<ParticleActionFadeOut>();
    case ParticleAction::kHeightWind:
        return std::make_unique<ParticleActionHeightWind>();
    default:
        DebugError("ParticleActionFactory: illegale type (%d)\n", kind);
        return nullptr;
    }
}

// [SECTION] system

ParticleSystem::ParticleSystem() {
    // Entry 0 is a placeholder, which puts each kind at its number plus 1; SerializeActions
    // subtracts that 1 again.
    newActionLabels = "[New Action]";
    for (const char* kind : ParticleAction::kKindNames)
        newActionLabels += std::string("[") + kind + "]";
}

// Clear hands live particles to the factory, so a factory that is set must outlive the system.
ParticleSystem::~ParticleSystem() { Clear(); }

Particle* ParticleSystem::EmitParticle() {
    if (int(particles.size()) >= maxParticles)
        return nullptr;
    if (!factory) {
        // The flag limits the warning to one for each system, since Update may try to emit many
        // times a frame.
        if (!warnedNoFactory)
            DebugWarning("ParticleSystem %s: no particle factory, nothing is emitted\n", GetName().c_str());
        warnedNoFactory = true;
        return nullptr;
    }
    std::unique_ptr<Particle> particle = factory->CreateParticle();
    if (!particle)
        return nullptr;
    particle->SetPosition(positionEmitter.GetValue());
    particle->SetVelocity(velocityEmitter.GetValue());
    particle->SetAcceleration(accelerationEmitter.GetValue());
    particle->SetAngle(angleEmitter.GetValue());
    particle->SetDeltaAngle(angleSpeedEmitter.GetValue());
    particle->SetSize(sizeEmitter.GetValue());
    particle->SetDeltaSize(sizeSpeedEmitter.GetValue());
    particle->SetFrame(0.0f);
    particle->SetAnimSpeed(frameSpeedEmitter.GetValue());
    particle->SetStartColor(startColour);
    particle->SetEndColor(endColour);
    // Setting the life also resets the colour position t to 0, so the particle begins at its start
    // colour.
    particle->SetLifeTime(lifeTimeEmitter.GetValue());
    // The emitters work in the system's own axes. The position is turned and then moved to the
    // system's place, while the velocity is only turned; the acceleration is used as drawn,
    // without the turn.
    particle->SetPosition(rotation.Rotate(*particle->GetPosition()) + position);
    particle->SetVelocity(rotation.Rotate(particle->GetVelocity()));
    particles.push_back(std::move(particle));
    // The list owns the particle through a pointer, so the returned address stays valid while
    // others come and go, until this one dies or Clear runs.
    return particles.back().get();
}

void ParticleSystem::Update(float dt) {
    if (autoGenerate) {
        // Fractions carry over between frames. Rate 10 and dt 0.25 add 2.5, which emits three and
        // leaves -0.5; the next frame reaches 2.0 and emits two, making five in half a second.
        accumulator += dt * rate;
        while (accumulator > 0.0f) {
            EmitParticle();
            // One is subtracted even when the particle was refused, so the loop ends at a full
            // pool and no backlog bursts out later.
            accumulator -= 1.0f;
        }
    }
    // Particles emitted just above are in the list already and take a full step of dt in this same
    // pass.
    for (auto it = particles.begin(); it != particles.end();) {
        Particle& particle = **it;
        if (particle.Step(dt)) {
            // The particle moves out to the factory, leaving an empty pointer in the list for
            // erase to drop; the reference must not be used after this.
            if (factory)
                factory->DestroyParticle(std::move(*it));
            it = particles.erase(it);
            continue;
        }
        // Actions run in list order between Step, which resets the colour, and Update, which
        // copies the result to the drawing. Moving them would lose their changes or show them a
        // frame late.
        for (const auto& action : actions)
            action->Apply(particle, 0, dt);
        particle.Update(dt);
        ++it;
    }
}

void ParticleSystem::Render() {
    for (const auto& particle : particles)
        particle->Render();
}

void ParticleSystem::Clear() {
    for (auto& particle : particles) {
        if (factory)
            factory->DestroyParticle(std::move(particle));
    }
    particles.clear();
    // Dropping the fraction makes emission start over as in a new system.
    accumulator = 0.0f;
}

bool ParticleSystem::AddAction(int kind) {
    std::unique_ptr<ParticleAction> action = ParticleActionFactory(kind);
    if (!action)
        return false;
    actions.push_back(std::move(action));
    return true;
}

void ParticleSystem::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Particle System", name);
    serializer.SerializeBool("Automatic generate particles", autoGenerate);
    serializer.SerializeInt("Max. Particles", maxParticles);
    if (serializer.IsReading() && maxParticles < 0) {
        DebugWarning("ParticleSystem: \"Max. Particles\" %d read as 0\n", maxParticles);
        maxParticles = 0;
    }
    serializer.SerializeFloat("Emitter Speed", rate);
    serializer.Hint("popup", "");
    if (factory)
        serializer.SerializeObject("Particle Factory", factory);
    serializer.SerializeObject("Position", &positionEmitter);
    serializer.SerializeObject("Velocity", &velocityEmitter);
    serializer.SerializeObject("Acceleration", &accelerationEmitter);
    serializer.Hint("children angle", "");
    serializer.SerializeObject("Angle", &angleEmitter);
    serializer.Hint("children angle", "");
    serializer.SerializeObject("DeltaAngle", &angleSpeedEmitter);
    serializer.SerializeObject("Size", &sizeEmitter);
    serializer.SerializeObject("Delta Size", &sizeSpeedEmitter);
    serializer.SerializeObject("Anim Speed", &frameSpeedEmitter);
    serializer.SerializeColor("Start Color", startColour);
    serializer.SerializeColor("End Color", endColour);
    serializer.SerializeObject("Life Time", &lifeTimeEmitter);
    SerializeActions(serializer);
    // Works as a button: it starts false on every pass, so it is not remembered. Reading true
    // removes the live particles but keeps the settings.
    bool reset = false;
    serializer.SerializeBool("Reset", reset);
    if (serializer.IsReading() && reset)
        Clear();
    serializer.EndSection();
}

void ParticleSystem::SerializeActions(Serializer& serializer) {
    // The count first: fewer drop actions from the end, more append "Blink" actions.
    int count = int(actions.size());
    serializer.Hint("hide", "");
    serializer.SerializeInt("Actions Count", count);
    if (serializer.IsReading()) {
        if (count < 0 || count > kMaxActions) {
            DebugWarning("ParticleSystem: \"Actions Count\" %d is outside 0 to %d\n", count, kMaxActions);
            count = std::clamp(count, 0, kMaxActions);
        }
        // The resize can only shrink, because growing would insert null pointers. Growth goes
        // through AddAction, whose Blink entries are placeholders: with one action and a count of
        // 3, two are added and the loop below turns them into the kinds read.
        actions.resize(std::min(actions.size(), size_t(count)));
        while (int(actions.size()) < count)
            AddAction(ParticleAction::kBlink);
    }
    serializer.BeginSection("Actions", "Actions");
    serializer.Hint("section popup", "");
    for (auto& action : actions) {
        int kind = action->GetType();
        serializer.Hint("hide", "");
        serializer.SerializeInt("Action Type", kind);
        if (serializer.IsReading() && kind != action->GetType()) {
            // The swap comes before SerializeObject so that the values that follow are read into
            // the new kind. The old action's settings are lost with it; an unknown kind keeps the
            // old action.
            if (std::unique_ptr<ParticleAction> replaced = ParticleActionFactory(kind)) {
                action = std::move(replaced);
                serializer.Hint("changed", "");
            }
        }
        serializer.SerializeObject(ParticleAction::kKindNames[action->GetType()], action.get());
    }
    // Editor controls: append an action of a kind, delete one by its place.
    serializer.Hint("combobox", newActionLabels.c_str());
    int create = 0;
    serializer.SerializeInt("Create", create);
    // Choice 2 appends kind 1, Fade In. The addition comes after the loop, so the new action's own
    // settings are first serialized on the next pass.
    if (serializer.IsReading() && create != 0 && AddAction(create - 1))
        serializer.Hint("changed", "");
    // Rebuilt after a possible append so that the labels match the list being indexed.
    deleteActionLabels = "[Delete Action]";
    for (const auto& action : actions)
        deleteActionLabels += std::string("[") + ParticleAction::kKindNames[action->GetType()] + "]";
    serializer.Hint("combobox", deleteActionLabels.c_str());
    int remove = 0;
    serializer.SerializeInt("Delete", remove);
    if (serializer.IsReading() && remove >= 1 && remove <= int(actions.size())) {
        // Index 0 is the label entry, so choice 3 erases element 2.
        actions.erase(actions.begin() + (remove - 1));
        serializer.Hint("changed", "");
    }
    serializer.EndSection();
}
