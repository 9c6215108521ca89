#pragma once
// The picture tests' light: an ambient light and a low sun, in a world from Add until
// Remove (or the end of the SceneLights). Two set-ups are shared: the level's light
// (a warm sun from the upper left, over the flat level and the bikes, on a pale blue
// sky) and the models' light (a paler sun from behind the camera, over the riders'
// models, on a dark blue backdrop).
//
//     testsupport::SceneLights lights;                 // a member of the fixture
//     ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
//     ...
//     lights.Remove();                                 // before the world goes
#include "core/Color.h"
#include "render/Light.h"
#include "render/World.h"

namespace testsupport {

// The lights' colours, the sun's turn, and the sky the pictures are cleared to.
struct Lighting {
    Color ambient;
    Color sun;
    Quaternion sunRotation;
    Color sky;
};

inline Lighting LevelLighting() {
    return {Color::FromRGB(0.35f, 0.35f, 0.4f), Color::FromRGB(1, 0.95f, 0.85f),
            Quaternion::FromAxisAngle(-0.8f, Vector3(0, 0, 1)) *
                Quaternion::FromAxisAngle(0.6f, Vector3(0, 1, 0)),
            Color::FromRGBA(0.45f, 0.55f, 0.65f, 1)};
}

// `sunTilt` (radians about x) is how high the sun stands.
inline Lighting ModelLighting(float sunTilt = 0.7f) {
    return {Color::FromRGB(0.35f, 0.35f, 0.4f), Color::FromRGB(0.9f, 0.85f, 0.75f),
            Quaternion::FromAxisAngle(sunTilt, Vector3(1, 0, 0)) *
                Quaternion::FromAxisAngle(2.6f, Vector3(0, 1, 0)),
            Color::FromRGBA(0.3f, 0.35f, 0.45f, 1)};
}

class SceneLights {
public:
    SceneLights() = default;
    SceneLights(const SceneLights&) = delete;
    SceneLights& operator=(const SceneLights&) = delete;
    ~SceneLights() { Remove(); }

    // False when a light cannot be made; then nothing is in the world.
    bool Add(World& into, const Lighting& lighting) {
        if (!ambient.Create() || !sun.Create())
            return false;
        ambient.SetColor(lighting.ambient, 1);
        sun.SetColor(lighting.sun, 1);
        sun.SetRotation(lighting.sunRotation);
        into.AddLight(&ambient, true);
        into.AddLight(&sun, true);
        world = &into;
        return true;
    }
    void Remove() {
        if (!world)
            return;
        world->RemoveLight(&ambient);
        world->RemoveLight(&sun);
        world = nullptr;
    }

private:
    AmbientLight ambient;
    DirectionalLight sun;
    World* world = nullptr;
};

} // namespace testsupport
