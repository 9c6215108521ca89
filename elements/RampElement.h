#pragma once
// A jump ramp (or a start ramp) on the track: its model, a keyframed body the bikes
// ride up, the model's "rampguide" arrows scrolling one texture height a second, the
// track's shade at its place on its lights, and, with "disable crash" off, a hazard in
// the computer riders' obstacle registry so that they steer round it.
//
// Collision: the model "<folder>\<name>.dff" takes its hull from the folder above the
// model's, "<parent>\Physics\<name>_collision.xml" (a model path without "\" has an
// empty folder and parent). A name starting with "start" is a start ramp. Without the
// hull file the ramp draws and scrolls without a body and without an obstacle, with
// one warning naming the file it looked for.
//
// The body carries kPropertyRampNoCrash (a bike riding into it never crashes) when
// "disable crash" is on and it is no start ramp, else kPropertyRamp (a bike hitting its
// side may crash).
//
// The obstacle is 10 m across and 30 m along the track at the ramp's track place,
// taken on each reset (kMessageReset); moving the ramp leaves it until the next one.
// Without a track path, or where the road's width or the lap's length is 0, there is
// none, with a warning.
//
// Lights: the in-game state hands the level's ambient and directional lights to every
// ramp (SetLights) when it makes them and takes them back (null) before it deletes
// them. A ramp tints them with the shade while it draws and gives them back their own
// colours and intensities after.
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "elements/GameElement.h"
#include "physics/TrackSpacePosition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Clump;
class Light;
class RigidBody;
namespace kit::gfx {
class UVTransform;
}
namespace kit::phys {
class Shape;
}

class RampElement : public GameElement {
public:
    static constexpr const char* kGuideTexture = "rampguide";
    static constexpr const char* kTextureFolder = "<PP>\\items\\<TP>";
    static constexpr float kMass = 100.0f;
    static constexpr float kObstacleWidth = 10.0f;  // metres across the road
    static constexpr float kObstacleLength = 30.0f; // metres along it
    static constexpr int kNoObstacle = 0;

    // Where the hull of model `model` lies, and whether it is a start ramp.
    struct Collision {
        std::string file;
        bool startRamp = false;
    };
    static Collision CollisionOf(const std::string& model);
    // The obstacle's size as shares of the road's width and of the lap; false (no
    // obstacle) where either is 0.
    static bool ObstacleSize(float trackLength, float roadWidth, float& widthShare, float& lengthShare);
    // The lights' colours while a ramp draws, from the shade's bytes (channel 0 red in
    // bits 0-7), the bikes' ambient lighting factor and the ambient light's own colour.
    struct Tint {
        Color ambient, directional;
    };
    static Tint TintOf(uint32_t shade, float factor, const Color& ambient);
    static void SetLights(Light* ambient, Light* directional);
    // Where the ramps that exist now stand (the fly-by camera rises over them).
    static std::vector<Vector3> GetPlacedPositions();

    RampElement();
    ~RampElement() override;
    RampElement(const RampElement&) = delete;
    RampElement& operator=(const RampElement&) = delete;

    const char* GetClassName() const override { return "RampElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    // The model's position (the element's own without a model).
    Vector3* GetPosition() override;
    void Render() override;
    void Update(float dt) override;
    void ResetStatus() override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Loads model `file` (as the settings read does) and resets.
    void Load(const std::string& file);
    RigidBody* GetBody() const { return body.get(); }
    Clump* GetModel() const { return clump.get(); }
    const kit::gfx::UVTransform* GetGuideTransform() const { return guideTransform; }
    int GetObstacle() const { return obstacle; }
    bool IsStartRamp() const { return startRamp; }

    std::string filename;
    int alphaClip = 0;
    bool disableCrash = true;

private:
    void Destroy();
    void LoadModel();
    void LoadBody();
    void RegisterObstacle();
    void RemoveObstacle();
    void TakeTrackPlace();
    void PlaceAtRest();

    std::unique_ptr<Clump> clump;
    std::unique_ptr<RigidBody> body;
    kit::phys::Shape* shape = nullptr; // one reference held
    kit::gfx::UVTransform* guideTransform = nullptr;
    int obstacle = kNoObstacle;
    bool startRamp = false;
    bool onTrack = false; // trackPlace holds the ramp's track place
    TrackSpacePosition trackPlace;
};
