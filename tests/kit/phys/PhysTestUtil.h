/*
 * Builds bodies and ground meshes in one call and turns physics reports into text that a test can
 * compare. MakeBox and MakeSphere pass a new shape to MakeBody, which hands it over to the body,
 * so the caller has just the body to release. MakeGrid fills a GridMesh whose Desc feeds
 * CreateMeshShape. RecordReports has to come before the calls whose reports a test counts, as it
 * empties the shared lists.
 */
#pragma once
// Helpers shared by the physics kit tests: a recording report handler, shape and
// body builders and a flat or bumpy ground mesh.
#include "kit/phys/Body.h"
#include "kit/phys/Report.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"

#include <string>
#include <vector>

namespace phystest {

struct RecordingReports : kit::phys::ReportHandler {
    static inline std::vector<std::string> lines;
    static inline std::vector<const kit::phys::Body*> warnedBodies; // each warning's body
    void Assertion(const kit::phys::Report& r) override {
        lines.push_back(std::string("assert ") + r.subject + ": " + r.text);
    }
    void Error(const kit::phys::Report& r) override {
        lines.push_back(std::string("error ") + r.subject + ": " + r.text);
    }
    void Warning(const kit::phys::Report& r) override {
        lines.push_back(std::string("warning ") + r.subject + ": " + r.text);
        warnedBodies.push_back(r.body);
    }
};

inline void RecordReports() {
    RecordingReports::lines.clear();
    RecordingReports::warnedBodies.clear();
    kit::phys::SetReportHandler(new RecordingReports);
}

inline kit::phys::Body* MakeBody(kit::phys::Shape* shape, float mass, kit::phys::Vec3 position,
                                 kit::phys::MotionType type = kit::phys::MotionType::BoxInertia,
                                 kit::phys::FilterWord filter = 0) {
    kit::phys::BodyInfo info;
    info.shape = shape;
    kit::phys::SetMassProperties(info, mass);
    // Set after SetMassProperties, so that zero wins over whatever that call stored here.
    info.centerOfMass = {};
    // Without mass a body becomes fixed: MakeBox with mass 0 asks for BoxInertia and gets Fixed.
    // Keyframed is kept even at mass 0.
    info.motionType =
        mass > 0 || type == kit::phys::MotionType::Keyframed ? type : kit::phys::MotionType::Fixed;
    info.position = position;
    info.filter = filter;
    kit::phys::Body* body = kit::phys::Body::Create(info);
    shape->RemoveReference();
    return body;
}

inline kit::phys::Body* MakeBox(kit::phys::Vec3 half, float mass, kit::phys::Vec3 position,
                                kit::phys::FilterWord filter = 0) {
    return MakeBody(kit::phys::CreateBoxShape(half), mass, position, kit::phys::MotionType::BoxInertia,
                    filter);
}

inline kit::phys::Body* MakeSphere(float radius, float mass, kit::phys::Vec3 position,
                                   kit::phys::FilterWord filter = 0) {
    return MakeBody(kit::phys::CreateSphereShape(radius), mass, position,
                    kit::phys::MotionType::SphereInertia, filter);
}

// A grid of n x n quads (two triangles each) of the given cell size centred on the
// origin at height y; the rows of triangles are split into `subParts` sub-parts.
struct GridMesh {
    std::vector<kit::phys::Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<int> counts;
    // The descriptor points into the vectors, so it is valid only while this GridMesh lives
    // unchanged.
    kit::phys::MeshDesc Desc() const {
        return kit::phys::MeshDesc{vertices.data(), int(vertices.size()), indices.data(), counts.data(),
                                   int(counts.size())};
    }
};

inline GridMesh MakeGrid(int n, float cell, float y, int subParts = 1, float bump = 0) {
    GridMesh g;
    float origin = -n * cell * 0.5f;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // The remainder runs from 0 to 4, so a height lies between y and y + bump: i = 1, j =
            // 0 gives 7 % 5 = 2, half the bump.
            float h = bump != 0 ? y + bump * float(((i * 7 + j * 13) % 5)) / 4.0f : y;
            g.vertices.push_back({origin + i * cell, h, origin + j * cell});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 vertices. The order a, c, b turns the triangle's front upwards
            // (+y). Cell (i, j) owns triangle 2 x (j x n + i) and the next one, and the shape keys
            // expected by the tests rely on this order.
            uint32_t a = j * (n + 1) + i, b = a + 1, c = a + (n + 1), d = c + 1;
            g.indices.insert(g.indices.end(), {a, c, b, b, c, d});
        }
    }
    int triangles = n * n * 2;
    for (int k = 0; k < subParts; ++k) {
        // The first sub-parts take the remainder: 128 triangles in 3 sub-parts give 43, 43 and 42.
        g.counts.push_back(triangles / subParts + (k < triangles % subParts ? 1 : 0));
    }
    return g;
}

} // namespace phystest
