/*
 * Checks shapes against numbers worked out by hand: mass properties, the triangles that a query or
 * ray names, and the volume of a shape read from XML. Input that can't make a shape has to give
 * null, while a mesh code that doesn't fit is passed over and the mesh is built anew. A shape key
 * pairs a sub-part with a triangle's index inside it, so the expected keys follow from MakeGrid's
 * row order. Tests that count report lines call RecordReports first, because the lists are shared.
 */
#include "PhysTestUtil.h"

#include "kit/phys/ObjectFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kit::phys;
using namespace phystest;

TEST(Shapes, HullOfBoxCornersHasTheBoxMassProperties) {
    // An off-centre 2 x 4 x 6 box: volume 48, inertia m/12 (b^2 + c^2) and so on.
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the side in x, y and z: i = 0 is (4, -3, -3) and i = 7 is (6,
        // 1, 3), around the centre (5, -1, 0).
        corners.push_back({(i & 1 ? 1.0f : -1.0f) + 5, (i & 2 ? 2.0f : -2.0f) - 1, (i & 4 ? 3.0f : -3.0f)});
    }
    Shape* hull = CreateHullShape(corners.data(), int(corners.size()));
    ASSERT_NE(hull, nullptr);
    MassProperties m = hull->ComputeMassProperties(12);
    EXPECT_NEAR(m.volume, 48, 1e-3);
    EXPECT_NEAR(m.centerOfMass.x, 5, 1e-4);
    EXPECT_NEAR(m.centerOfMass.y, -1, 1e-4);
    EXPECT_NEAR(m.centerOfMass.z, 0, 1e-4);
    // At mass 12 the factor is 1, leaving sums of squared full edges: 52, 40 and 20. The inertia
    // is about the centre of mass, so the centred box below must match despite the hull's offset.
    EXPECT_NEAR(m.inertia.x, 12.0f / 12 * (16 + 36), 1e-3);
    EXPECT_NEAR(m.inertia.y, 12.0f / 12 * (4 + 36), 1e-3);
    EXPECT_NEAR(m.inertia.z, 12.0f / 12 * (4 + 16), 1e-3);
    Shape* box = CreateBoxShape({1, 2, 3});
    MassProperties b = box->ComputeMassProperties(12);
    EXPECT_NEAR(b.inertia.x, m.inertia.x, 1e-3);
    EXPECT_NEAR(b.volume, m.volume, 1e-3);
    hull->RemoveReference();
    box->RemoveReference();
}

TEST(Shapes, ListSumsItsChildrenByParallelAxes) {
    // Two unit cubes side by side make a 2 x 1 x 1 box.
    Shape* cube = CreateBoxShape({0.5f, 0.5f, 0.5f});
    ListChild children[2] = {{cube, Pose{{-0.5f, 0, 0}, {}}}, {cube, Pose{{0.5f, 0, 0}, {}}}};
    Shape* list = CreateListShape(children, 2);
    cube->RemoveReference();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(cube->GetReferenceCount(), 2);
    MassProperties m = list->ComputeMassProperties(2);
    EXPECT_NEAR(m.volume, 2, 1e-5);
    EXPECT_NEAR(m.inertia.x, 2.0f / 12 * (1 + 1), 1e-4);
    // A cube of mass 1 has 1/6 about its own centre and is shifted by 0.5: 2 x (1/6 + 0.25) =
    // 0.833 about y and z. About x nothing is shifted, which leaves 1/3.
    EXPECT_NEAR(m.inertia.y, 2.0f / 12 * (4 + 1), 1e-4);
    EXPECT_NEAR(m.inertia.z, 2.0f / 12 * (4 + 1), 1e-4);
    list->RemoveReference();
}

TEST(Shapes, BadInputGivesWarningAndNoShape) {
    RecordReports();
    // Five points in the plane y = 0, so a hull of them has no volume. The mesh below may use them
    // as vertices; there it is index 7 that lies out of range. The five refused calls leave one
    // line apiece.
    Vec3 flat[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    EXPECT_EQ(CreateHullShape(flat, 5), nullptr);
    EXPECT_EQ(CreateHullShape(flat, 3), nullptr);
    EXPECT_EQ(CreateSphereShape(NAN), nullptr);
    EXPECT_EQ(CreateBoxShape({1, -1, 1}), nullptr);
    uint32_t indices[3] = {0, 1, 7};
    int counts[1] = {1};
    EXPECT_EQ(CreateMeshShape(MeshDesc{flat, 5, indices, counts, 1}), nullptr);
    EXPECT_EQ(RecordingReports::lines.size(), 5u);
}

TEST(Shapes, SphereQueryOnMeshNamesTouchedTriangles) {
    GridMesh grid = MakeGrid(4, 1.0f, 0.0f, 4); // 32 triangles, 8 per sub-part (two rows)
    Shape* mesh = CreateMeshShape(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    // Inside the quad of cell (0, 0): its two triangles, sub-part 0.
    std::vector<int> keys = QuerySphereOnMesh(mesh, {-1.8f, 0.05f, -1.8f}, 0.1f);
    EXPECT_EQ(keys, (std::vector<int>{MeshShapeKey(0, 0)}));
    // Cell (1, 3) lies in the last row: triangles 30 and 31 of all, sub-part 3.
    keys = QuerySphereOnMesh(mesh, {1.5f, 0, 1.5f}, 0.2f);
    EXPECT_EQ(keys, (std::vector<int>{MeshShapeKey(3, 6), MeshShapeKey(3, 7)}));
    EXPECT_TRUE(QuerySphereOnMesh(mesh, {0, 2, 0}, 0.5f).empty());
    mesh->RemoveReference();
}

TEST(Shapes, MeshCodeIsUsedOnlyForTheSameMeshAndIntact) {
    GridMesh grid = MakeGrid(8, 1.0f, 0.0f, 2);
    Shape* mesh = CreateMeshShape(grid.Desc());
    MeshCode code;
    ASSERT_TRUE(GetMeshCode(mesh, &code));
    mesh->RemoveReference();

    bool used = false;
    Shape* again = CreateMeshShape(grid.Desc(), &code, &used);
    EXPECT_TRUE(used);
    // The cached tree answers rays like a built one.
    World world;
    BodyInfo info;
    info.shape = again;
    Body* ground = Body::Create(info);
    again->RemoveReference();
    world.AddBody(ground);
    // The ray falls at 0.3 in a grid from -4 to 4, so in cell 4 both ways: quad 4 x 8 + 4 = 36,
    // triangle 72. Sub-part 0 holds the first 64, which leaves index 8.
    RayHit hit = world.CastRay(RayQuery{{0.3f, 5, 0.3f}, {0.3f, -5, 0.3f}, 0, {}});
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.y, 0, 1e-4);
    // Cell (4, 4), lower triangle: triangle 72 of all, the ninth of sub-part 1.
    EXPECT_EQ(hit.shapeKey, MeshShapeKey(1, 8));
    world.RemoveBody(ground);
    ground->RemoveReference();

    struct Case {
        const char* name;
        MeshCode code;
    };
    std::vector<Case> cases;
    MeshCode truncated = code;
    truncated.bytes.resize(code.bytes.size() / 2);
    cases.push_back({"truncated", truncated});
    MeshCode edited = code;
    // One flipped bit near the end: the size and the first bytes still look right, so checking
    // those alone wouldn't notice.
    edited.bytes[edited.bytes.size() - 9] ^= 0x40;
    cases.push_back({"edited", edited});
    MeshCode magic = code;
    magic.bytes[0] ^= 1;
    cases.push_back({"magic", magic});
    cases.push_back({"empty", MeshCode{}});
    for (Case& c : cases) {
        // `used` is still true from the good code, so this also shows that it is written when a
        // code is turned down. The shape comes all the same, built from the mesh.
        Shape* s = CreateMeshShape(grid.Desc(), &c.code, &used);
        EXPECT_FALSE(used) << c.name;
        EXPECT_NE(s, nullptr) << c.name;
        s->RemoveReference();
    }
    GridMesh other = MakeGrid(8, 1.0f, 0.5f, 2);
    Shape* s = CreateMeshShape(other.Desc(), &code, &used);
    EXPECT_FALSE(used);
    s->RemoveReference();
    GridMesh split = MakeGrid(8, 1.0f, 0.0f, 3); // same triangles, other sub-parts
    s = CreateMeshShape(split.Desc(), &code, &used);
    EXPECT_FALSE(used);
    s->RemoveReference();
}

TEST(ObjectFiles, EachShapeTypeLoads) {
    const char* text = R"(<physics version="1">
      <shape type="list">
        <child position="0 1 0" rotation="1 0 0 0"><shape type="sphere" radius="0.5"/></child>
        <child><shape type="box" halfExtents="1 0.5 2" convexRadius="0.02"/></child>
        <child position="3 0 0">
          <shape type="hull" points="0 0 0  1 0 0  0 1 0  0 0 1"/>
        </child>
      </shape>
      <shape type="sphere" radius="9"/>
    </physics>)";
    std::string error;
    // The first shape of the file is the one returned. Taking the second, the sphere of radius 9,
    // would give a volume above 3000 instead of 0.524 + 8 + 0.167 = 8.69.
    Shape* shape = ReadObjectFile(text, std::strlen(text), &error);
    ASSERT_NE(shape, nullptr) << error;
    EXPECT_EQ(shape->GetType(), ShapeType::List);
    float volume = float(4.0 / 3.0 * M_PI * 0.125) + 8 * 1 * 0.5f * 2 + 1.0f / 6;
    EXPECT_NEAR(shape->ComputeMassProperties(1).volume, volume, 1e-3);
    shape->RemoveReference();
}

TEST(ObjectFiles, BadFilesGiveReasonAndNoShape) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<physics version=\"1\"><shape type=\"box\"", "broken XML"},
        {"<physics version=\"1\"><shape type=\"sphere\" radius=\"nan\"/></physics>", "finite"},
        {"<physics version=\"1\"><shape type=\"box\" halfExtents=\"1 1\"/></physics>", "finite numbers"},
        {"<physics version=\"1\"><shape type=\"hull\" points=\"0 0 0 1 0 0 0 0 1 1 0 1\"/></physics>",
         "volume"},
        {"<physics version=\"2\"><shape type=\"sphere\" radius=\"1\"/></physics>", "version"},
        {"<physics version=\"1\"></physics>", "no shape"},
        {"<physics version=\"1\"><shape type=\"cone\"/></physics>", "unknown"},
        {"<physics version=\"1\"><shape type=\"list\"><child><shape type=\"list\"><child><shape "
         "type=\"list\"><child>"
         "<shape type=\"list\"><child><shape type=\"list\"><child><shape type=\"sphere\" "
         "radius=\"1\"/></child></shape>"
         "</child></shape></child></shape></child></shape></child></shape></physics>",
         "deeper"},
    };
    RecordReports();
    // The reasons are fragments of the message. The hull's four points lie in the plane y = 0, and
    // the last case puts five lists inside one another, more than the reader takes.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ReadObjectFile(c.text, std::strlen(c.text), &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Reports, EnableTablesDropReportsByIdAndByPlace) {
    RecordReports();
    ReportHandler* handler = GetReportHandler();
    handler->SetEnabled(0x20c0f7eau, false);
    handler->SetEnabled("/some/folder/Source.cpp", 12, false);
    ReportWarning(0x20c0f7eau, "a", "off by id", "x.cpp", 1);
    ReportWarning(1, "b", "off by place", "other/Source.cpp", 12);
    ReportWarning(1, "c", "on", "other/Source.cpp", 13);
    ReportError(2, "d", "on", "x.cpp", 1);
    EXPECT_EQ(RecordingReports::lines, (std::vector<std::string>{"warning c: on", "error d: on"}));
    handler->SetEnabled(0x20c0f7eau, true);
    ReportWarning(0x20c0f7eau, "a", "on again", "x.cpp", 1);
    EXPECT_EQ(RecordingReports::lines.size(), 3u);
}
