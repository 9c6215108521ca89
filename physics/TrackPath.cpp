/*
 * Turns two edge splines into a track space: a distance from 0 to 1 over the lap and a lateral
 * that is 0 on the left edge and 1 on the right. Init has to succeed first; it pairs the edges
 * through Load, then samples the line midway between them. FindDistance searches those samples to
 * place a world point, and TrackSpaceToWorld goes back by blending the two edges; the start line
 * and the gates are built on these two. The searches are const but share a cache of each bike's
 * last sample, and drawing the gates moves their blink and scroll on.
 */
#include "physics/TrackPath.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Line2.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "render/RenderUtil.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Index:
// [SECTION] Construction and settings
// [SECTION] Loading: sampling and matching the edges
// [SECTION] Track space
// [SECTION] Gates

namespace {

constexpr float kSearchGiveUp = 2500.0f; // 50 m, squared
// Samples looked at, the starting one included: 10 means five behind, the start and four ahead,
// since FindDistance steps back first.
constexpr int kCachedWindow = 10;
constexpr int kUncachedWindow = 50;
// Where the road passes over itself, the weight favours samples on the point's own level: 1 m of
// height counts as much as 4 m sideways.
constexpr float kHeightWeight = 4.0f;
constexpr const char* kGateTexture = "<PP>\\HUD\\Textures\\gate.tga";
constexpr const char* kCheckpointTexture = "<PP>\\HUD\\Textures\\checkpoint.tga";

float WeightedDistanceSquared(const TrackPath::CentreSample& s, const Vector3& p) {
    const float dx = s.x - p.x, dy = kHeightWeight * (s.y - p.y), dz = s.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

Vector3 Position(const TrackPath::CentreSample& s) { return {s.x, s.y, s.z}; }

} // namespace

// [SECTION] Construction and settings

TrackPath::TrackPath() {
    std::fill(std::begin(sampleCache), std::end(sampleCache), -1);
    directionSign = DirectionSignOf(GameParameters::Instance()->activeTrack);
}

// The sign tells CalculateIntersections on which side of the left edge to look for the right one,
// and BuildGate which way the arch's texture runs.
int TrackPath::DirectionSignOf(int track) {
    return (track == 2 || track == 4 || track == 18 || track == 20) ? -1 : 1;
}

TrackPath::~TrackPath() = default;

void TrackPath::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("TrackPath", name);
    serializer.BeginSection("Invalid Respawn areas", "Unknown");
    int count = int(invalidRespawnAreas.size());
    serializer.SerializeInt("count", count);
    if (serializer.IsReading()) {
        invalidRespawnAreas.resize(size_t(std::clamp(count, 0, 4096)));
    }
    for (size_t i = 0; i < invalidRespawnAreas.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "start %4d", int(i));
        serializer.SerializeFloat(key, invalidRespawnAreas[i].start);
        std::snprintf(key, sizeof key, "end %4d", int(i));
        serializer.SerializeFloat(key, invalidRespawnAreas[i].end);
    }
    serializer.EndSection();
    serializer.EndSection();
}

// [SECTION] Loading: sampling and matching the edges

void TrackPath::SampleSpline(const Spline& spline, float spacing, std::vector<Vector3>& points,
                             std::vector<float>* parameters) {
    points.clear();
    if (parameters) {
        parameters->clear();
    }
    const float length = spline.GetLength();
    if (!(length > 0.0f) || !(spacing > 0.0f)) {
        return;
    }
    const float tolerance = 0.01f * spacing;
    // Far more samples than a lap of chords can hold: a bound, never reached.
    const size_t limit = size_t(8.0f * length / spacing) + 64;
    float q = 0;
    int wraps = 0;
    // wraps goes to -1 when q passes 1, which ends the lap before a sample beyond the start line
    // is stored. A step forward over the line and back again cancels out, so a search that merely
    // overshoots doesn't end the lap.
    while (wraps == 0 && points.size() < limit) {
        const Vector3 last = spline.GetPoint(q);
        points.push_back(last);
        if (parameters) {
            parameters->push_back(q);
        }
        float c = spacing / length;
        // Finds the next q whose straight distance from the last sample is the spacing, within 1%.
        // The first attempt measures 0 and steps ahead by c; after an overshoot q goes back and c
        // is halved. With 2 m on a 100 m spline c starts at 0.02. After 16 attempts q is taken as
        // it stands.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const float d = (spline.GetPoint(q) - last).Length();
            if (std::fabs(d - spacing) < tolerance) {
                break;
            }
            if (d > spacing) {
                q -= c;
                if (q < 0.0f) {
                    q += 1.0f;
                    ++wraps;
                }
                c *= 0.5f;
            } else {
                q += c;
                if (q > 1.0f) {
                    q -= 1.0f;
                    --wraps;
                }
            }
        }
    }
}

bool TrackPath::Load(const char* folder, int) {
    const std::string base = folder ? folder : "";
    Spline left, right;
    std::string leftName = base + "street_left.spl", rightName = base + "street_right.spl";
    const bool reversed = !FileSystem::Instance()->FileExists(leftName.c_str());
    if (reversed) {
        leftName = base + "street_left_rev.spl";
        rightName = base + "street_right_rev.spl";
    }
    if (!left.Load(leftName.c_str())) {
        DebugError("TrackPath::Load: can't load left TrackPath (%s)!\n", leftName.c_str());
        return false;
    }
    if (!right.Load(rightName.c_str())) {
        DebugError("TrackPath::Load: can't load right TrackPath (%s)!\n", rightName.c_str());
        return false;
    }
    if (reversed) {
        // Each edge as driven the other way; the file named right is the left edge.
        for (Spline* spline : {&left, &right}) {
            std::vector<Vector3> points;
            for (int i = spline->GetControlPointCount() - 1; i >= 0; --i) {
                points.push_back(spline->GetControlPoint(i));
            }
            spline->Create(points, true);
        }
    }
    Spline& leftSpline = reversed ? right : left;
    Spline& rightSpline = reversed ? left : right;
    std::vector<Vector3> leftSamples, rightSamples;
    SampleSpline(leftSpline, sampleSpacing, leftSamples, nullptr);
    SampleSpline(rightSpline, sampleSpacing, rightSamples, nullptr);
    // Three samples are the least that give CalculateIntersections a direction: with two, the
    // neighbours before and after a sample would be the same point.
    if (leftSpline.GetLength() < kMinSplineLength || rightSpline.GetLength() < kMinSplineLength ||
        leftSamples.size() < 3 || rightSamples.size() < 3) {
        DebugError("TrackPath::Load: the edges (%.1f m, %.1f m) are too short for a lap\n",
                   leftSpline.GetLength(), rightSpline.GetLength());
        return false;
    }
    // The result is not needed: a left sample without a crossing is paired with a nearby right
    // sample, so the two lists keep the same length.
    CalculateIntersections(leftSamples, rightSamples);

    // The last sample may nearly repeat the first: drop it when the closing step is
    // shorter than the first step.
    const size_t last = leftPoints.size() - 1;
    const float a =
        0.5f * ((leftPoints[0] - leftPoints[1]).Length() + (rightPoints[0] - rightPoints[1]).Length());
    const float b =
        0.5f * ((leftPoints[0] - leftPoints[last]).Length() + (rightPoints[0] - rightPoints[last]).Length());
    if (b < a) {
        leftPoints.pop_back();
        rightPoints.pop_back();
    }
    leftEdge = std::make_unique<Polyline>();
    rightEdge = std::make_unique<Polyline>();
    leftEdge->ComputeLength(leftPoints, true);
    rightEdge->ComputeLength(rightPoints, true);
    return true;
}

bool TrackPath::CalculateIntersections(const std::vector<Vector3>& left, const std::vector<Vector3>& right) {
    leftPoints.clear();
    rightPoints.clear();
    const int n = int(left.size());
    const int m = int(right.size());
    bool allFound = true;
    for (int i = 0; i < n; ++i) {
        const Vector3& p = left[size_t(i)];
        Vector3 direction = left[size_t((i + 1) % n)] - left[size_t((i + n - 1) % n)];
        direction.Normalize();
        direction.y = 0;
        direction.Normalize();
        // Up crossed with the direction lies level at a right angle to it: driving along +z gives
        // +x. Being of length 1, it makes t a distance in metres.
        Vector3 across = Vector3(0, 1, 0).Cross(direction);
        across.Normalize();
        leftPoints.push_back(p);

        const Line2 line{{p.x, p.z}, {across.x, across.z}};
        float bestT = FLT_MAX;
        bool found = false;
        for (int j = 0; j < m; ++j) {
            const Vector3& r0 = right[size_t(j)];
            const Vector3& r1 = right[size_t((j + 1) % m)];
            const Line2 segment{{r0.x, r0.z}, {r1.x - r0.x, r1.z - r0.z}};
            const float crossing =
                segment.direction.x * line.direction.y - segment.direction.y * line.direction.x;
            if (std::fabs(crossing) < 1e-9f) {
                continue; // parallel: no single crossing
            }
            float t = 0, s = 0;
            if (!Line2::IntersectSegment(segment, line, t, s) || s < 0.0f || s > 1.0f) {
                continue;
            }
            // The line runs both ways and can meet the loop's far side too, so only crossings on
            // the right edge's side count and the nearest wins. With a directionSign of 1 these
            // are the negative t.
            if (t * float(directionSign) < 0.0f && std::fabs(t) < std::fabs(bestT)) {
                bestT = t;
                found = true;
            }
        }
        if (found) {
            rightPoints.push_back(p + across * bestT);
            continue;
        }
        DebugWarning("TrackPath::CalculateIntersections: could not find intersection!: %d\n",
                     int(rightPoints.size()));
        allFound = false;
        // The nearest right sample keeps the edge in place where (0, 0, 0) would tear it.
        size_t nearest = 0;
        for (size_t j = 1; j < right.size(); ++j) {
            if ((right[j] - p).LengthSquared() < (right[nearest] - p).LengthSquared()) {
                nearest = j;
            }
        }
        rightPoints.push_back(right[nearest]);
    }
    return allFound;
}

bool TrackPath::Init(const char* folder, int unused) {
    if (!Load(folder, unused)) {
        return false;
    }
    trackLength = 0.5f * (leftEdge->GetLength() + rightEdge->GetLength());
    // Has to come between Load, which fills the point pairs it reads, and the clearing of those
    // pairs.
    BuildCentreSamples();
    leftPoints.clear();
    rightPoints.clear();
    lateralTable.clear();
    // One entry for each sampleSpacing of lap, the step GetIdealLateral looks up by: about 150 for
    // 300 m at 2 m. The step is above zero because Load fails when the spacing is not.
    for (float x = 0; x < 1.0f; x += sampleSpacing / trackLength) {
        lateralTable.push_back(0.5f);
    }
    return true;
}

void TrackPath::BuildCentreSamples() {
    std::vector<Vector3> centre;
    for (size_t i = 0; i < leftPoints.size(); ++i) {
        centre.push_back((leftPoints[i] + rightPoints[i]) * 0.5f);
    }
    Spline spline;
    spline.Create(centre, true);
    std::vector<Vector3> points;
    std::vector<float> parameters;
    SampleSpline(spline, sampleSpacing, points, &parameters);
    centreSamples.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        // The distance kept is the spline's own parameter from 0 to 1, not metres.
        centreSamples.push_back({points[i].x, points[i].y, points[i].z, parameters[i]});
    }
}

// [SECTION] Track space

Vector3 TrackPath::TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const {
    if (!leftEdge || !rightEdge) {
        if (direction) {
            *direction = {1, 0, 0};
        }
        return {};
    }
    // lateral is not clamped, so -0.5 lies half a road width beyond the left edge. The blended
    // direction is not normalised.
    if (direction) {
        Vector3 dirA, dirB;
        const Vector3 a = leftEdge->GetPointAndDirection(distance, dirA);
        const Vector3 b = rightEdge->GetPointAndDirection(distance, dirB);
        *direction = dirA + (dirB - dirA) * lateral;
        return a + (b - a) * lateral;
    }
    const Vector3 a = leftEdge->GetPoint(distance);
    const Vector3 b = rightEdge->GetPoint(distance);
    return a + (b - a) * lateral;
}

float TrackPath::GetWidth(float distance) const {
    return (TrackSpaceToWorld(distance, 1.0f) - TrackSpaceToWorld(distance, 0.0f)).Length();
}

// % keeps the sign of its left side, so n is added before the second one: with 100 samples, -1
// gives 99. There must be at least one sample.
int TrackPath::Wrap(int index) const {
    const int n = int(centreSamples.size());
    return ((index % n) + n) % n;
}

float TrackPath::FindDistance(const Vector3& point, int user, bool useCache) const {
    const int n = int(centreSamples.size());
    if (n == 0) {
        return 0.0f;
    }
    // Only bikes 0 to 9 have a cache; anyone else searches as no user.
    const bool hasUser = user >= 0 && user < kCacheUsers;
    int start = 0;
    int window = n;
    if (hasUser && sampleCache[user] >= 0) {
        start = std::min(sampleCache[user], n - 1);
        window = std::min(n, useCache ? kCachedWindow : kUncachedWindow);
    }
    int best = start;
    float bestDistance = WeightedDistanceSquared(centreSamples[size_t(start)], point);
    int visited = 1;
    int step = 1;
    bool improvingBack = false, improvingForward = false;
    auto visit = [&](int index, bool& improving) {
        const float d = WeightedDistanceSquared(centreSamples[size_t(index)], point);
        improving = d < bestDistance;
        if (improving) {
            bestDistance = d;
            best = index;
        }
        ++visited;
    };
    auto search = [&](int limit) {
        while (visited < limit) {
            visit(Wrap(start - step), improvingBack);
            if (visited >= limit) {
                break;
            }
            visit(Wrap(start + step), improvingForward);
            ++step;
        }
    };
    search(window);
    // If the last step back or ahead still came closer, the nearest sample may lie outside the
    // window; if the best is too far off, the remembered place is out of date. Either way the
    // search goes on around the lap from the step it had reached.
    if (window < n && (improvingBack || improvingForward || bestDistance > kSearchGiveUp)) {
        search(n);
    }

    // Refine on the centre line around the best sample. The segment from the last
    // sample across the start line ends at distance 1.
    const int k = best;
    float bestSegment = FLT_MAX;
    float result = centreSamples[size_t(k)].distance;
    // The nearest point can lie on a segment beside the best sample, or one further, since that
    // choice used weighted height and this one uses plain distance. On a tie the earlier one in
    // the list is kept.
    for (int from : {k, k - 1, k + 1, k - 2}) {
        const int i = Wrap(from);
        const int j = Wrap(from + 1);
        const Vector3 a = Position(centreSamples[size_t(i)]);
        const Vector3 b = Position(centreSamples[size_t(j)]);
        const Vector3 ab = b - a;
        const float lengthSquared = ab.LengthSquared();
        const float f =
            lengthSquared > 0.0f ? std::clamp((point - a).Dot(ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        const float d = (a + ab * f - point).LengthSquared();
        if (d < bestSegment) {
            bestSegment = d;
            const float da = centreSamples[size_t(i)].distance;
            // Without the 1 the last segment would run from, say, 0.99 back to 0. With it, halfway
            // gives 0.995.
            const float db = j == 0 ? 1.0f : centreSamples[size_t(j)].distance;
            result = da + (db - da) * f;
        }
    }
    if (result >= 1.0f) {
        result -= 1.0f;
    }
    // A call without useCache starts from the remembered sample but never moves it.
    if (hasUser && useCache) {
        sampleCache[user] = k;
    }
    return result;
}

float TrackPath::FindLateral(const Vector3& point, float distance) const {
    const Vector3 a = TrackSpaceToWorld(distance, 0.0f);
    const Vector3 b = TrackSpaceToWorld(distance, 1.0f);
    // Height is left out: the point is projected level onto the line between the edges. With edges
    // at x = 0 and 10, x = 2.5 gives 0.25 and x = -1 gives -0.1, as nothing is clamped.
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float lengthSquared = abx * abx + abz * abz;
    if (!(lengthSquared > 1e-12f)) {
        return 0.5f;
    }
    return ((point.x - a.x) * abx + (point.z - a.z) * abz) / lengthSquared;
}

TrackSpacePosition TrackPath::WorldToTrackSpace(const Vector3& point) const {
    TrackSpacePosition position;
    position.distance = FindDistance(point, -1, false);
    position.lateral = FindLateral(point, position.distance);
    return position;
}

float TrackPath::GetIdealLateral(float distance) const {
    if (lateralTable.empty() || !std::isfinite(distance)) {
        return 0.5f;
    }
    const float d = distance - std::floor(distance);
    const float size = float(lateralTable.size());
    const float x = std::min(d * trackLength / sampleSpacing, size - 0.0001f);
    const int i = int(std::floor(x));
    const float f = x - float(i);
    const float a = lateralTable[size_t(i)];
    const float b = lateralTable[size_t(i + 1) % lateralTable.size()];
    return a + (b - a) * f;
}

float TrackPath::SkipInvalidRespawnArea(float distance) const {
    // A pass moves the distance to the start of each area holding it, in order. Where
    // areas touch or overlap, the new distance can lie in an area the pass has left
    // behind: the passes go on until none moves it, at most one per area (each moving
    // pass ends at a start lower than any area it moved from).
    for (size_t pass = 0; pass < invalidRespawnAreas.size(); ++pass) {
        bool moved = false;
        for (const RespawnArea& area : invalidRespawnAreas) {
            // Leaving out the start itself lets the passes end. With areas 0.2 to 0.3 and 0.3 to
            // 0.4, 0.35 moves to 0.3 in the first pass and to 0.2 in the second.
            if (area.start <= distance && distance <= area.end && distance != area.start) {
                distance = area.start;
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    return distance;
}

float TrackPath::GetStartDistance(float metres) const {
    if (!(trackLength > 0.0f)) {
        return 0.0f;
    }
    const float step = 0.0001f;
    float x = 0.995f;
    // Walks along the left edge from 0.995 until FindDistance drops from near 1 to near 0, which
    // is where the centre line starts; an edge's own distance need not agree with it there. Each
    // probe searches the full lap.
    for (int i = 0; i < int(1.0f / step); ++i) {
        x += step;
        if (FindDistance(TrackSpaceToWorld(x, 0.0f), -1, false) <= 0.5f) {
            // Steps back to the last probe before the line, then by the metres as a share of the
            // lap: 10 m of 1000 m is 0.01.
            return x - step - metres / trackLength;
        }
    }
    DebugError("TrackPath::GetStartDistance - the start line was not found in a lap\n");
    return 1.0f - metres / trackLength;
}

// [SECTION] Gates

TrackPath::GateStrips TrackPath::BuildGate(float distance, float scroll, const Color& colour) const {
    GateStrips gate;
    const Vector3 a = TrackSpaceToWorld(distance, 0.0f);
    const Vector3 b = TrackSpaceToWorld(distance, 1.0f);
    Vector3 across = a - b;
    across.Normalize();
    const Vector3 up(0, 1, 0);

    // Light beams: three on each edge, leaning outwards.
    const float offsets[4] = {-1.5f, -0.5f, 0.5f, 1.5f};
    const float shapes[3][2] = {{1.4f, 60.0f}, {2.5f, 6.0f}, {3.0f, 4.0f}};
    const Color bottom = Color::FromRGBA(1, 0.5f, 0.5f, 0.5f);
    const Color top = Color::FromRGBA(1, 0.5f, 0.5f, 0.0f);
    for (int beam = 0; beam < 6; ++beam) {
        const Vector3 base = beam < 3 ? a : b;
        const float lean = beam < 3 ? 0.4f : -0.4f;
        const float w = shapes[beam % 3][0], h = shapes[beam % 3][1];
        for (int v = 0; v < 4; ++v) {
            gate.beams[size_t(beam)][size_t(2 * v)] = base + across * offsets[v];
            // The top is the base offset widened by w, then shifted outwards by h * lean. The
            // first beam is 60 m high, so its top is centred 24 m outside the edge; lean changes
            // sign at b to go outwards there too.
            gate.beams[size_t(beam)][size_t(2 * v + 1)] =
                base + across * (w * offsets[v] + h * lean) + up * h;
        }
    }
    for (int v = 0; v < 8; ++v) {
        gate.beamColours[size_t(v)] = (v % 2 == 0) ? bottom : top;
    }

    // Curtain between the edges, scrolling upwards.
    const Vector3 bases[7] = {b, b, b + (a - b) * 0.25f, b + (a - b) * 0.5f, b + (a - b) * 0.75f, a, a};
    const float o[7] = {0, -0.5f, 0, 0, 0, 0.5f, 0};
    const float leans[7] = {-0.4f, -0.4f, -0.2f, 0, 0.2f, 0.4f, 0.4f};
    const float us[7] = {0, 0, 0.25f, 0.5f, 0.75f, 1, 1};
    for (int p = 0; p < 7; ++p) {
        Vector3 lower = bases[p] + across * o[p];
        Vector3 upper = bases[p] + across * (2 * o[p] + 30 * leans[p]);
        upper.y = a.y + 30.0f;
        gate.curtain[size_t(2 * p)] = lower;
        gate.curtain[size_t(2 * p + 1)] = upper;
        gate.curtainUV[size_t(4 * p)] = us[p];
        gate.curtainUV[size_t(4 * p + 1)] = scroll;
        gate.curtainUV[size_t(4 * p + 2)] = us[p];
        gate.curtainUV[size_t(4 * p + 3)] = scroll + 1.0f;
        const bool outer = p == 0 || p == 6;
        gate.curtainColours[size_t(2 * p)] = outer ? top : bottom;
        gate.curtainColours[size_t(2 * p + 1)] = top;
    }

    // Arch over the road.
    const float w = (b - a).Length();
    const float slope = std::atan(0.4f);
    // The arch follows a circle whose top touches the middle of the road; for a 10 m road the
    // radius is 12.5 m. Its two rims are 5 and 8 m further out, so they pass that high over the
    // middle.
    const float radius = w / (2 * 0.4f);
    const Vector3 centre = (a + b) * 0.5f - up * radius;
    // Scaled so that at the plain radius the outermost angles land exactly half a width from the
    // middle. The sign chooses the side where k = -3 starts: the left for a directionSign of 1.
    const Vector3 sideways = across * (-float(directionSign) * w / (2 * radius * std::sin(slope)));
    int vertex = 0;
    for (int k = -3; k <= 3; ++k) {
        const float theta = float(k) / 3.0f * slope;
        const float u = float(k + 3) / 6.0f * 1.4285715f - 0.21428573f;
        for (float r : {radius + 8.0f, radius + 5.0f}) {
            gate.arch[size_t(vertex)] =
                centre + sideways * (std::sin(theta) * r) + up * (std::cos(theta) * r);
            gate.archUV[size_t(2 * vertex)] = u;
            gate.archUV[size_t(2 * vertex + 1)] = r > radius + 6.0f ? 0.0f : 1.0f;
            ++vertex;
        }
    }
    (void)colour;
    return gate;
}

std::vector<float> TrackPath::GateDistances(int count, bool includeStart) {
    std::vector<float> distances;
    // Four gates give 0, 0.25, 0.5 and 0.75, the first only with includeStart. None is put at 1,
    // which is the start again.
    for (int i = includeStart ? 0 : 1; i < count; ++i) {
        distances.push_back(float(i) / float(count));
    }
    return distances;
}

void TrackPath::RenderGates(int count, bool includeStart) {
    // Runs even when nothing is drawn, so the speed of the blink and of the scroll below depends
    // on how often this is called.
    gateBlink = !gateBlink;
    gateColour = gateBlink ? Color::FromRGBA(1, 1, 1, 0.5f) : Color::FromRGBA(0.7f, 0.7f, 0.7f, 0.5f);
    if (count > 0 && leftEdge) {
        if (!texturesLoaded) {
            // Loaded at the first gate drawn, so a track path works without a device.
            texturesLoaded = true;
            // The flag is set before asking, so a texture that isn't found isn't asked for again;
            // the strips are then drawn without one.
            gateTexture = TextureManager::Instance()->GetTexture(kGateTexture, nullptr, true);
            checkpointTexture = TextureManager::Instance()->GetTexture(kCheckpointTexture, nullptr, true);
        }
        kit::gfx::Raster* gateRaster = gateTexture ? gateTexture->GetRaster() : nullptr;
        kit::gfx::Raster* checkpointRaster = checkpointTexture ? checkpointTexture->GetRaster() : nullptr;
        std::array<Color, 14> archColours;
        archColours.fill(gateColour);
        for (float distance : GateDistances(count, includeStart)) {
            const GateStrips gate = BuildGate(distance, gateScroll, gateColour);
            for (const auto& beam : gate.beams) {
                RenderUtil::DrawTriangleStrip3D(beam.data(), gate.beamColours.data(), nullptr, nullptr, 8, 1);
            }
            RenderUtil::DrawTriangleStrip3D(gate.curtain.data(), gate.curtainColours.data(), gateRaster,
                                            gate.curtainUV.data(), 14, 1);
            RenderUtil::DrawTriangleStrip3D(gate.arch.data(), archColours.data(), checkpointRaster,
                                            gate.archUV.data(), 14, 1);
        }
    }
    gateScroll -= 0.015f;
    // Adding a whole texture height leaves a repeating texture looking the same, and keeps the
    // scroll from growing without end.
    if (gateScroll < -1.0f) {
        gateScroll += 1.0f;
    }
}
