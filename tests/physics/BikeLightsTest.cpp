// The bike's light sprites on a recording queue: which lights are queued, how bright,
// where (offsets turned with the model, pulled towards the camera).
#include "physics/BikeLights.h"
#include "physics/Bike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One recorded AddLight call, with the position copied so that it outlives the caller's vector.
struct Sprite {
    int kind;
    Vector3 position;
    float size, brightness;
};

// Keeps the sprites in the order they were queued, which the tests reading sprites[0] depend on.
// Calls accumulate until a test clears the list.
class RecordingQueue : public LightSpriteQueue {
public:
    void AddLight(int kind, const Vector3& position, float size, float brightness) override {
        sprites.push_back({kind, position, size, brightness});
    }
    int Count(int kind) const {
        int n = 0;
        for (const Sprite& s : sprites)
            n += s.kind == kind;
        return n;
    }
    std::vector<Sprite> sprites;
};

class BikeLightsTest : public ::testing::Test {
protected:
    // The installed pointer refers to a fixture member, so TearDown must remove it before the
    // queue is destroyed.
    void SetUp() override { LightSpriteQueue::Install(&queue); }
    void TearDown() override { LightSpriteQueue::Install(nullptr); }
    RecordingQueue queue;
    BikeLights lights{nullptr};
    const Vector3 backward{0.0f, 0.0f, -1.0f}; // the model's, unturned
};

TEST_F(BikeLightsTest, OneLampBikesBrakeFlagAndKinds) {
    lights.QueueLights(Vector3(), Quaternion(), Vector3(0, 0, 10), backward, false);
    EXPECT_EQ(queue.Count(BikeLights::kKindFront), 2);
    EXPECT_EQ(queue.Count(BikeLights::kKindRear), 1);
    EXPECT_EQ(queue.Count(BikeLights::kKindBrake), 0);

    queue.sprites.clear();
    // A lamp of size zero is not queued, which leaves one front sprite from the default two.
    lights.sizes[BikeLights::kFrontRight] = 0.0f;
    lights.brakeLight = true;
    lights.QueueLights(Vector3(), Quaternion(), Vector3(0, 0, 10), backward, false);
    EXPECT_EQ(queue.Count(BikeLights::kKindFront), 1);
    EXPECT_EQ(queue.Count(BikeLights::kKindBrake), 1);
}

TEST_F(BikeLightsTest, BrightnessByHowSquarelyTheLightFacesTheViewer) {
    // The rows fit a straight ramp from dark at 0.2 to full at 1, clamped below: (0.6 - 0.2) / 0.8
    // gives 0.5.
    const struct {
        float dot, brightness;
    } cases[] = {{1.0f, 1.0f}, {0.6f, 0.5f}, {0.2f, 0.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        // Builds a unit view vector whose dot product with backward is exactly c.dot; 0.6 gives
        // (0.8, 0, -0.6).
        const Vector3 view(std::sqrt(1.0f - c.dot * c.dot), 0.0f, -c.dot);
        EXPECT_NEAR(BikeLights::Brightness(backward, view), c.brightness, 1e-5f) << c.dot;
    }
    // Seen from ahead the head lights are at full and the tail light dark; from behind
    // the other way round, also with the bike turned.
    const Quaternion turn = Quaternion::FromAxisAngle(1.0f, Vector3(0, 1, 0));
    // A viewer ahead of the bike looks along the model's backward direction, so this is the view
    // from the front.
    const Vector3 ahead = turn.Rotate(backward);
    for (const Vector3& view : {ahead, ahead * -1.0f}) {
        queue.sprites.clear();
        lights.QueueLights(Vector3(), turn, Vector3(), view, false);
        const bool fromAhead = view.Dot(ahead) > 0.0f;
        // The two comparisons give full brightness to front lamps seen from ahead and to other
        // lamps seen from behind. Front from ahead is true == true, so 1; rear from ahead is false
        // == true, so 0.
        for (const Sprite& s : queue.sprites)
            EXPECT_NEAR(s.brightness, (s.kind == BikeLights::kKindFront) == fromAhead ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST_F(BikeLightsTest, OffsetsTurnWithTheModelAndSpritesArePulledTowardsTheCamera) {
    lights.offsets[BikeLights::kFrontLeft] = Vector3(0.1f, 0.8f, 0.9f);
    lights.offsets[BikeLights::kRear] = Vector3(0.0f, 0.7f, -0.9f);
    lights.sizes[BikeLights::kFrontLeft] = 0.3f;
    const Quaternion quarter = Quaternion::FromAxisAngle(1.5707963f, Vector3(0, 1, 0));
    const Vector3 at(10.0f, 0.0f, 5.0f);
    lights.QueueLights(at, quarter, Vector3(), backward, false);
    ASSERT_FALSE(queue.sprites.empty());
    // With the pull switched off, the sprite sits exactly on the turned offset, and sprites[0] is
    // the front left lamp.
    const Vector3 lamp = at + quarter.Rotate(lights.offsets[BikeLights::kFrontLeft]);
    EXPECT_NEAR((queue.sprites[0].position - lamp).Length(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(queue.sprites[0].size, 0.3f);

    // Pulled by the size along the lamp-to-camera line; a camera on the lamp pulls nothing.
    const Vector3 eye = lamp + Vector3(0.0f, 3.0f, 4.0f);
    // The eye is 5 away along (0, 3, 4), so the direction is (0, 0.6, 0.8), and size 0.3 moves the
    // sprite by (0, 0.18, 0.24). With the camera on the lamp there is no direction to normalise,
    // and the position must still be a number.
    for (const Vector3& camera : {eye, lamp}) {
        queue.sprites.clear();
        lights.QueueLights(at, quarter, camera, backward, true);
        const Vector3 expected = camera == lamp ? lamp : lamp + Vector3(0.0f, 0.6f, 0.8f) * 0.3f;
        EXPECT_NEAR((queue.sprites[0].position - expected).Length(), 0.0f, 1e-5f);
        EXPECT_FALSE(std::isnan(queue.sprites[0].position.x));
    }
}

} // namespace
