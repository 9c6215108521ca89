#pragma once
// The lap of a level as two edge curves and the track space they define. The road
// edges come from the spline files "street_left.spl" and "street_right.spl" (or the
// "_rev" pair, edges as driven the other way), are sampled every 10 m and matched so
// that each left point has the right point straight across from it; the two closed
// polylines then map (distance, lateral) to the world. The way back, world to track
// space, searches the centre samples (every 10 m, each with its distance), starting
// from a per-bike cached sample so that a frame costs a handful of samples.
//
// Bikes count laps with it, computer riders plan in it, traffic, cameras, the radar
// and visibility use it; it also builds the checkpoint gates of the gang modes and
// holds the invalid respawn areas.
#include "core/Color.h"
#include "core/RenderObject.h"
#include "core/Spline.h"
#include "physics/TrackSpacePosition.h"
#include "render/TrackView.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Texture;

class TrackPath : public RenderObject {
public:
    static constexpr float kSampleSpacing = 10.0f;
    static constexpr int kCacheUsers = 10;
    // Shortest edge spline a lap can be built from.
    static constexpr float kMinSplineLength = 20.0f;

    struct CentreSample {
        float x = 0, y = 0, z = 0;
        float distance = 0;
    };
    struct RespawnArea {
        float start = 0, end = 0;
    };

    // The gate geometry at one distance: six beams of 8 vertices, a curtain and an
    // arch of 14 vertices with texture coordinates (u, v pairs).
    struct GateStrips {
        std::array<std::array<Vector3, 8>, 6> beams;
        std::array<Color, 8> beamColours;
        std::array<Vector3, 14> curtain;
        std::array<Color, 14> curtainColours;
        std::array<float, 28> curtainUV;
        std::array<Vector3, 14> arch;
        std::array<float, 28> archUV;
    };

    TrackPath();
    ~TrackPath() override;
    TrackPath(const TrackPath&) = delete;
    TrackPath& operator=(const TrackPath&) = delete;

    const char* GetClassName() const override { return "TrackPath"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}

    // The folder is "<CLP>\objects\" in a level; the int is not used.
    bool Init(const char* folder, int unused = 0);
    bool Load(const char* folder, int unused = 0);

    float GetLength() const { return trackLength; }
    Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3* direction = nullptr) const;
    Vector3 GetWorldPoint(float lateral, float distance) const {
        return TrackSpaceToWorld(distance, lateral);
    }
    float GetWidth(float distance) const;
    float FindDistance(const Vector3& point, int user, bool useCache) const;
    float FindLateral(const Vector3& point, float distance) const;
    TrackSpacePosition WorldToTrackSpace(const Vector3& point) const;
    float GetIdealLateral(float distance) const;
    float SkipInvalidRespawnArea(float distance) const;
    float GetStartDistance(float metres) const;
    void RenderGates(int count, bool includeStart);

    // Where the gates of RenderGates stand: i / count, from 1 without the start gate.
    static std::vector<float> GateDistances(int count, bool includeStart);
    // The gate at distance d with the given texture scroll and gate colour.
    GateStrips BuildGate(float distance, float scroll, const Color& gateColour) const;

    const std::vector<CentreSample>& GetCentreSamples() const { return centreSamples; }
    const Polyline* GetLeftEdge() const { return leftEdge.get(); }
    const Polyline* GetRightEdge() const { return rightEdge.get(); }
    std::vector<RespawnArea>& GetInvalidRespawnAreas() { return invalidRespawnAreas; }
    // -1 on tracks 2, 4, 18 and 20 (the current track of the game parameters when the
    // path was made), else 1: on those tracks the edge splines are exchanged (the "left"
    // spline runs along the right-hand edge, seen riding), so the right edge is sought
    // on the other side of the left one and the gates' arches lean the other way. The
    // lap fractions run up the riding direction on every track.
    int GetDirectionSign() const { return directionSign; }
    static int DirectionSignOf(int track);
    // The track as the rendering layer sees it (visibility), for WorldPVS::SetTrack.
    const TrackView* GetView() const { return &view; }

    // Points along a spline every `spacing` metres (chord length), from t = 0 up to
    // the lap's end; each with its parameter.
    static void SampleSpline(const Spline& spline, float spacing, std::vector<Vector3>& points,
                             std::vector<float>* parameters);

private:
    class View : public TrackView {
    public:
        explicit View(const TrackPath& path) : path(path) {}
        float GetLength() const override { return path.GetLength(); }
        float WorldToTrackSpace(const Vector3& point) const override {
            return path.FindDistance(point, -1, false);
        }
        void TrackSpaceToWorld(float distance, float lateral, Vector3& point,
                               Vector3& direction) const override {
            point = path.TrackSpaceToWorld(distance, lateral, &direction);
        }

    private:
        const TrackPath& path;
    };

    bool CalculateIntersections(const std::vector<Vector3>& left, const std::vector<Vector3>& right);
    void BuildCentreSamples();
    int Wrap(int index) const;

    std::unique_ptr<Polyline> leftEdge;
    std::unique_ptr<Polyline> rightEdge;
    std::vector<Vector3> leftPoints;
    std::vector<Vector3> rightPoints;
    float sampleSpacing = kSampleSpacing;
    float trackLength = -1;
    std::vector<CentreSample> centreSamples;
    std::vector<float> lateralTable;
    mutable int sampleCache[kCacheUsers]; // a search's memory, not the track's state
    std::vector<RespawnArea> invalidRespawnAreas;
    int directionSign = 1;
    Color gateColour = Color::FromRGBA(1, 1, 1, 0.5f);
    bool gateBlink = false;
    float gateScroll = 0;
    Texture* gateTexture = nullptr;
    Texture* checkpointTexture = nullptr;
    bool texturesLoaded = false;
    View view{*this};
};
