#pragma once
// What the projected textures need of the track, which lives above render/: the
// corners of the collision triangles that a sphere touches. The track installs its
// answer with its collision and removes it with the collision; until then (and in
// tests that install a fake) the default answers no triangles.
#include "core/Vector.h"

#include <vector>

class TrackTriangles {
public:
    virtual ~TrackTriangles() = default;

    // The installed source, or the do-nothing default.
    static TrackTriangles& Get();
    // Null goes back to the default.
    static void Install(TrackTriangles* source);

    // Appends three corners per triangle touched by the sphere.
    virtual void QuerySphere(const Vector3& /*centre*/, float /*radius*/, std::vector<Vector3>& /*corners*/) {
    }
};
