#pragma once
// The particle systems a burning rider's puppet emits into: each puppet's own clone of
// "Character fire Particles 1" (updated and drawn by the puppet) and the shared
// "Character Heat Haze Particles 1" (drawn with the level's systems). The in-game state
// installs the two when it builds its particle systems and takes them away at its exit;
// clones made before stay valid until their puppets let them go.
class GeFastParticleSystem;
class GameElement;

namespace PuppetFire {

// Either may be null (no fire, no haze).
void Install(GeFastParticleSystem* fireTemplate, GameElement* heatHaze);
void Remove();

} // namespace PuppetFire
