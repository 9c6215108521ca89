/*
 * Moves a character model by simulated bodies. Construction checks the model's skeleton, reads
 * body templates from a file and wraps each kit body; if either step fails, the object stays
 * without bodies and the later calls do nothing to the world. Activate computes the model's bones
 * at two places and gives the kit both poses, from which the start velocities come. Each Update
 * then copies the bodies back into the model's bones and evens out their horizontal velocities,
 * and Render draws the result. The `active` flag ties these together and keeps the shared world
 * count in step.
 */
#include "physics/Ragdoll.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/hierarchy.h"
#include "kit/phys/Body.h"
#include "kit/phys/Constraint.h"
#include "kit/phys/Ragdoll.h"
#include "kit/phys/World.h"
#include "physics/HAnimUtil.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/ClumpAlpha.h"
#include "render/RwGraphics.h"
#include "render/RwMatrixConvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

// [SECTION] Index
//   Tables         the skeleton's parents, the bodies' bone names
//   Construction   the model's skeleton, the file, the bodies
//   Activation     the two poses and the start velocities
//   Frame          the update, the explosion check, the drawing

namespace {

constexpr float kFadeStart = 0.5f; // metres in front of the camera: invisible up to here
constexpr float kFadeEnd = 1.0f;   // fully drawn from here
constexpr float kSleepLinear = 1.6f;
constexpr float kSleepAngular = 2.5f;
constexpr const char* kSpineName = "Biped_Spine0";

// [SECTION] Tables

int skeletonParents[Ragdoll::kBoneCount] = {};

const char* BoneName(int bone) {
    switch (bone) {
    case 2:
        return "Biped_Pelvis";
    case 3:
        return "Biped_L_Thigh";
    case 4:
        return "Biped_L_Calf";
    case 7:
        return "Biped_R_Thigh";
    case 8:
        return "Biped_R_Calf";
    case 11:
        return kSpineName;
    case 15:
        return "Biped_L_UpperArm";
    case 16:
        return "Biped_L_ForeArm";
    case 28:
        return "Biped_Head";
    case 30:
        return "Biped_R_UpperArm";
    case 31:
        return "Biped_R_ForeArm";
    default:
        return "";
    }
}

// The reverse of BoneName, handed to the file reader as its lookup: "Biped_Head" gives 28. Empty
// and unknown names give -1.
int BoneOfName(const std::string& name) {
    for (int bone = 0; bone < Ragdoll::kBoneCount; ++bone) {
        if (!name.empty() && name == BoneName(bone)) {
            return bone;
        }
    }
    return -1;
}

// The bones' matrices and the bodies' poses share the game's rotation convention.
kit::phys::Pose PoseOfMatrix(const kit::gfx::Matrix& m) {
    return {ToKit(Vector3FromKit(m.pos)), ToKit(QuaternionFromRwMatrix(m))};
}

// The inverse of PoseOfMatrix; WriteBones uses it to turn simulated poses back into bone matrices.
kit::gfx::Matrix MatrixOfPose(const kit::phys::Pose& p) {
    kit::gfx::Matrix m;
    RwMatrixFromPositionRotation(FromKit(p.position), FromKit(p.rotation), m);
    return m;
}

// The clump's bones as its pose gives them, before the ragdoll reads or drives them.
kit::gfx::Hierarchy* HierarchyOf(Clump* clump) {
    if (!clump || !clump->GetFrame())
        return nullptr;
    // This comes before the matrices are handed out, so WriteBones stores its results after the
    // refresh and not before it.
    clump->BringBonesUpToDate();
    return kit::gfx::FrameGetHierarchy(clump->GetFrame());
}

} // namespace

// Raised in Activate and lowered in RemoveFromWorld, both guarded by `active`, so each ragdoll
// counts at most once.
int Ragdoll::countInWorld = 0;

const int* Ragdoll::GetSkeletonParents() { return skeletonParents; }
const char* Ragdoll::GetBoneName(int bone) { return BoneName(bone); }

float Ragdoll::AlphaForDepth(float depth) {
    // Written as a negated comparison so that a depth that is not a number also gives 0. Between
    // the limits the fade is linear: 0.75 m gives (0.75 - 0.5) / 0.5 = 0.5.
    if (!(depth > kFadeStart)) {
        return 0.0f;
    }
    return depth >= kFadeEnd ? 1.0f : (depth - kFadeStart) / (kFadeEnd - kFadeStart);
}

// [SECTION] Construction

Ragdoll::Ragdoll(Clump* model, bool male) : clump(model) {
    // The skeleton comes first because BuildBodies needs its parents. A wrong bone count leaves
    // the ragdoll without bodies.
    if (!ReadSkeleton()) {
        return;
    }
    const char* file = male ? kMaleFile : kFemaleFile;
    kit::phys::RagdollTemplates templates;
    if (loadRelevantElementsFromXMLFile(file, templates) > 0) {
        BuildBodies(file, templates);
    }
}

Ragdoll::~Ragdoll() {
    // The order matters: the bodies leave the world while the kit ragdoll still exists, which also
    // corrects the shared count. Then the wrappers go, and the kit ragdoll last.
    RemoveFromWorld();
    for (RigidBody* body : bodies) {
        delete body;
    }
    kitRagdoll.reset();
}

bool Ragdoll::ReadSkeleton() {
    const kit::gfx::Hierarchy* hierarchy = HierarchyOf(clump);
    const int nodes = HAnimUtil::GetNumNodes(hierarchy);
    if (nodes != kBoneCount) {
        DebugMessageBox("wrong number of bones (old=%d) new=%d!\n", kBoneCount, nodes);
        return false;
    }
    for (int bone = 0; bone < kBoneCount; ++bone) {
        // The table is shared by all ragdolls and overwritten by each new one, so BuildBodies has
        // to copy it before another model is read.
        skeletonParents[bone] = HAnimUtil::FindParent(hierarchy, bone);
    }
    return true;
}

int Ragdoll::loadRelevantElementsFromXMLFile(const char* path, kit::phys::RagdollTemplates& context) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenReadBinary(path);
    if (!file) {
        DebugError("Ragdoll::loadRelevantElementsFromXMLFile could not load <%s>\n", path ? path : "");
        return 0;
    }
    // The buffer takes the file's length and then shrinks to what was really read; a negative
    // length or read result counts as 0.
    std::string bytes(size_t(std::max(0, file->Length())), '\0');
    bytes.resize(size_t(std::max(0, file->Read(bytes.data(), int(bytes.size())))));
    files->Close(file);
    std::vector<std::string> warnings;
    std::string error;
    if (!kit::phys::ReadRagdollFile(bytes.data(), bytes.size(), path, BoneOfName, &context, &warnings,
                                    &error)) {
        DebugError("Ragdoll::loadRelevantElementsFromXMLFile - %s\n", error.c_str());
        return 0;
    }
    // Warnings do not stop the load; only a failed parse does, and it returns 0 so that no bodies
    // are built.
    for (const std::string& warning : warnings) {
        DebugWarning("Ragdoll: %s\n", warning.c_str());
    }
    context.SortByBone();
    return int(context.bodies.size());
}

void Ragdoll::BuildBodies(const std::string& file, kit::phys::RagdollTemplates& templates) {
    kit::phys::RagdollBodySettings settings;
    settings.filter = kit::phys::MakeFilterWord(kLayer);
    settings.sleepLinear = kSleepLinear;
    settings.sleepAngular = kSleepAngular;
    const std::vector<int> parents(skeletonParents, skeletonParents + kBoneCount);
    kitRagdoll.reset(kit::phys::Ragdoll::Create(templates, parents, settings));
    if (!kitRagdoll) {
        return;
    }
    for (int k = 0; k < kitRagdoll->GetBodyCount(); ++k) {
        kit::phys::Body* body = kitRagdoll->GetBody(k);
        // The kit ragdoll and the wrapper refer to the same body, so the wrapper gets a reference
        // of its own and the two can be destroyed separately.
        body->AddReference(); // the wrapper's own
        auto* wrapper = new RigidBody(body);
        // The ray listener of RaycastVehicle looks for this mark on the bodies it is asked about.
        wrapper->SetProperty(kPropertyRagdollBone, 1);
        bodies.push_back(wrapper);
        if (std::string(BoneName(kitRagdoll->GetBodyBone(k))) == kSpineName) {
            spineBody = wrapper;
        }
    }
    // Render needs some body to cull and fade by, so a file without a spine still gets one. With
    // no bodies at all it stays null, and Render returns early.
    if (!spineBody && !bodies.empty()) {
        DebugWarning("Ragdoll: %s has no body \"%s\"; the first body culls the ragdoll\n", file.c_str(),
                     kSpineName);
        spineBody = bodies.front();
    }
}

int Ragdoll::GetJointCount() const { return kitRagdoll ? kitRagdoll->GetJointCount() : 0; }

// Measures how far the simulation has pulled the joints apart: each joint's pivot is taken in
// world space from both of its bodies. Pivots at (1, 2, 0) and (1, 2, 0.05) give 0.05.
float Ragdoll::GetWidestJointGap() const {
    float widest = 0;
    for (int j = 0; j < GetJointCount(); ++j) {
        kit::phys::Vec3 onA, onB;
        kitRagdoll->GetJoint(j)->GetWorldPivots(onA, onB);
        const Vector3 gap(onA.x - onB.x, onA.y - onB.y, onA.z - onB.z);
        widest = std::max(widest, gap.Length());
    }
    return widest;
}

// [SECTION] Activation

std::vector<kit::phys::Pose> Ragdoll::PlacedBones(const Vector3& root) const {
    // The poses are default ones until filled, so without a usable skeleton the caller still gets
    // a full set of 42.
    std::vector<kit::phys::Pose> bones(kBoneCount);
    kit::gfx::Hierarchy* hierarchy = HierarchyOf(clump);
    if (!hierarchy || hierarchy->matrices.size() < size_t(kBoneCount)) {
        return bones;
    }
    // Each bone relative to the model, then the model placed with its root at `root`.
    const kit::gfx::Matrix model = kit::gfx::FrameGetLTM(clump->GetFrame());
    kit::gfx::Matrix placement = model;
    placement.pos = {0, 0, 0};
    const kit::gfx::Matrix toModel = kit::gfx::Invert(model);
    const kit::gfx::Matrix rootBone = kit::gfx::Multiply(hierarchy->matrices[0], toModel);
    // The root bone's offset, turned by the model's rotation, is taken off so that the bone and
    // not the model's origin lands on `root`. For an unrotated model whose root bone sits 1 above
    // its origin, a root of (10, 3, 0) puts the origin at (10, 2, 0).
    placement.pos = kit::gfx::V3{root.x, root.y, root.z} - kit::gfx::TransformVector(placement, rootBone.pos);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        const kit::gfx::Matrix relative = kit::gfx::Multiply(hierarchy->matrices[size_t(bone)], toModel);
        bones[size_t(bone)] = PoseOfMatrix(kit::gfx::Multiply(relative, placement));
    }
    return bones;
}

void Ragdoll::Activate(float seconds, const Vector3& start, const Vector3& target, float blend) {
    if (!kitRagdoll) {
        if (!inertReported) {
            inertReported = true;
            DebugWarning("Ragdoll::Activate - a ragdoll without bodies stays out of the world\n");
        }
        return;
    }
    // A second call returns before the count is raised or the stored pose and blend are changed.
    if (active) {
        return;
    }
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    if (!world) {
        DebugWarning("Ragdoll::Activate - no physics world\n");
        return;
    }
    velocityBlend = blend;
    ++countInWorld;
    kitRagdoll->AddToWorld(*world);
    // Kept for the whole flight: WriteBones needs it for bones that no body drives.
    referenceBones = PlacedBones(start);
    std::vector<kit::phys::Pose> from, to;
    kitRagdoll->BodiesFromBones(referenceBones, from);
    // Both poses come from the same model pose, so they differ by a shift alone. A target 2 m from
    // the start with 0.5 seconds asks for 4 m/s.
    kitRagdoll->BodiesFromBones(PlacedBones(target), to);
    // Zero, negative, infinite and not-a-number times are all refused, because the velocities come
    // from dividing by the time.
    const bool timed = std::isfinite(seconds) && seconds > 0;
    if (!timed) {
        DebugWarning("Ragdoll::Activate - time %g is not above 0; the bodies start at rest\n",
                     double(seconds));
    }
    kitRagdoll->SetPose(from, timed ? &to : nullptr, seconds);
    settleTimer = 1.0f;
    activeTime = 0.0f;
    active = true;
}

// [SECTION] Frame

int Ragdoll::RemoveFromWorld() {
    // Calling this twice is harmless: the second call returns 0 and leaves the shared count alone.
    // The destructor and the explosion check rely on that.
    if (!active || !kitRagdoll) {
        return 0;
    }
    --countInWorld;
    kitRagdoll->RemoveFromWorld();
    active = false;
    return kitRagdoll->GetBodyCount();
}

bool Ragdoll::IsExploded(const std::vector<Vector3>& positions) {
    Vector3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max());
    // The limits start inside out, so the first point sets both. An empty list leaves high below
    // low and counts as not exploded.
    Vector3 high = low * -1.0f;
    for (const Vector3& p : positions) {
        // Tested on its own because comparisons with a value that is not a number are false, so
        // the extent test below could miss it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return true;
        }
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // Each axis is judged alone and exactly 8 m still passes: x from -3 to 5.5 is 8.5 and has
    // exploded, while 7 m apart on all three axes has not.
    return high.x - low.x > kExplodedExtent || high.y - low.y > kExplodedExtent ||
           high.z - low.z > kExplodedExtent;
}

bool Ragdoll::CheckForExplodedRagdoll() {
    if (!active || !kitRagdoll) {
        return false;
    }
    std::vector<Vector3> positions;
    for (int k = 0; k < kitRagdoll->GetBodyCount(); ++k) {
        positions.push_back(FromKit(kitRagdoll->GetBody(k)->GetPosition()));
    }
    if (!IsExploded(positions)) {
        return false;
    }
    RemoveFromWorld();
    DebugTrace("CheckForExplodedRagdoll\n");
    return true;
}

void Ragdoll::Update(float dt) {
    if (!active || !kitRagdoll) {
        return;
    }
    activeTime += dt;
    settleTimer = std::max(0.0f, settleTimer - dt);
    // Checked before the bones are written, so broken poses do not reach the model; the ragdoll is
    // then already out of the world.
    if (CheckForExplodedRagdoll()) {
        return;
    }
    if (clump) {
        // The bones carry the world pose: the model itself stays at the origin.
        clump->SetPosition(Vector3());
        clump->SetRotation(Quaternion());
        // The model's own update runs before WriteBones, so the simulated pose is what remains in
        // the bones for Render.
        clump->Update(dt);
        WriteBones();
    }
    BlendVelocities();
}

void Ragdoll::WriteBones() {
    kit::gfx::Hierarchy* hierarchy = HierarchyOf(clump);
    if (!hierarchy || hierarchy->matrices.size() < size_t(kBoneCount)) {
        return;
    }
    std::vector<kit::phys::Pose> bodyPoses, bones;
    kitRagdoll->GetPose(bodyPoses);
    // Bones with a body follow it; the others are worked out with the help of the activation pose.
    kitRagdoll->BonesFromBodies(bodyPoses, referenceBones, bones);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        hierarchy->matrices[size_t(bone)] = MatrixOfPose(bones[size_t(bone)]);
    }
}

// Pulls each body's horizontal velocity and spin towards the plain average of all bodies, not
// weighted by mass. The vertical parts are left alone, so falling is not slowed. The share applies
// once per call, whatever the time step.
void Ragdoll::BlendVelocities() {
    const int count = kitRagdoll->GetBodyCount();
    if (velocityBlend == 0.0f || count == 0) {
        return;
    }
    kit::phys::Vec3 linear, angular;
    // The averages must be complete before the second loop changes any velocity, or later bodies
    // would be blended with altered values.
    for (int k = 0; k < count; ++k) {
        const kit::phys::Vec3 v = kitRagdoll->GetBody(k)->GetLinearVelocity();
        const kit::phys::Vec3 w = kitRagdoll->GetBody(k)->GetAngularVelocity();
        linear = {linear.x + v.x / float(count), linear.y, linear.z + v.z / float(count)};
        angular = {angular.x + w.x / float(count), angular.y, angular.z + w.z / float(count)};
    }
    const float keep = 1.0f - velocityBlend;
    for (int k = 0; k < count; ++k) {
        kit::phys::Body* body = kitRagdoll->GetBody(k);
        const kit::phys::Vec3 v = body->GetLinearVelocity();
        const kit::phys::Vec3 w = body->GetAngularVelocity();
        // With a blend of 0.25, bodies moving at 2 and 6 along x have an average of 4 and get 0.75
        // * 2 + 1 = 2.5 and 0.75 * 6 + 1 = 5.5. The average stays 4; a blend of 1 gives every body
        // the same horizontal velocity.
        body->SetLinearVelocity(
            {keep * v.x + velocityBlend * linear.x, v.y, keep * v.z + velocityBlend * linear.z});
        body->SetAngularVelocity(
            {keep * w.x + velocityBlend * angular.x, w.y, keep * w.z + velocityBlend * angular.z});
        body->Activate();
    }
}

void Ragdoll::Render() {
    // Cleared before the early return, so an inactive ragdoll does not report an old culling
    // result.
    culled = false;
    if (!active || !spineBody || !clump) {
        return;
    }
    const Vector3 spine = spineBody->GetPosition();
    Camera* camera = RwGraphics::Instance()->GetCamera();
    kit::gfx::Camera* view = camera ? camera->GetRwCamera() : nullptr;
    if (view && kit::gfx::CameraFrustumTestSphere(view, {spine.x, spine.y, spine.z}, kCullRadius) ==
                    kit::gfx::kFrustumOutside) {
        DebugTrace("culled ragdoll\n");
        culled = true;
        return;
    }
    // Without a camera or its frame, this start value means fully drawn.
    float depth = kFadeEnd;
    if (view && view->frame) {
        const kit::gfx::Matrix& eye = kit::gfx::FrameGetLTM(view->frame);
        // This is the depth along the view direction, not the distance: a spine 3 m to the side
        // but 0.75 m ahead is half faded.
        depth = kit::gfx::Dot(kit::gfx::V3{spine.x, spine.y, spine.z} - eye.pos, eye.at);
    }
    SetClumpAlpha(clump, AlphaForDepth(depth));
    clump->Render();
}
