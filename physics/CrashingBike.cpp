/*
 * Breaks a bike into rigid bodies for a crash and makes its drawn model follow them. LoadShapes
 * builds a shape and mass per frame and groups them into the pieces of each variant; Activate
 * makes bodies from one variant's pieces; Update slows them, parks run-away ones and lets
 * FollowPieces write their poses into the frames; Deactivate removes the bodies and puts the
 * frames back at rest. Shapes are built in model space, so the pieces can all start at the bike's
 * own position and rotation and still fit together. Pieces have to exist, from LoadShapes or
 * SetPieces, before Activate can make bodies.
 */
#include "physics/CrashingBike.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "game/GameSettings.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/phys/Shape.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/CollisionListener.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/RwMatrixConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

constexpr const char* kBurningEvent = "burning loop";
constexpr const char* kExplosionEvent = "crash explosion";
// The step length the air resistance factor is based on; AirResistance scales by dt against it.
constexpr float kPhysicsStep = 0.02f;
// Variant 0 never slows by air resistance.
constexpr float kSimpleAirResistanceDelay = 99.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
// Where Update puts a piece whose position has run away, 1000 below the origin.
const Vector3 kParked(0.0f, -1000.0f, 0.0f);
// The model's axes: the chassis turned a quarter round the up axis.
const Quaternion kModelRotation = Quaternion::FromAxisAngle(1.5707963f, kUp);

// Piece words per model (0-5) and variant (0-5); each letter a frame (A = 0).
constexpr const char* kPieceTable[kBikeModelCount][CrashingBike::kVariants] = {
    {"ABJLNOP CKD EFG HIM", "ABJLNOP CK DE FG HI M", "ABJLNOP C K D E F G H I M", "ABJLNOP C K D E F G H I M",
     "ABJLNOP C K D E F G H I M", "ABJLNOP CKD EFG HIM"},
    {"ADEFGH BC", "ADEFGH B C", "ADEFGH B C", "ADEFGH B C", "ADEFGH B C", "ADEFGH BC"},
    {"ACDFEGB", "ACDFEG B", "ACDFEG B", "ACDFEG B", "ACDFEG B", "ABCDEFG"},
    {"ABCEDF", "ABCEDF", "ABCED F", "ABCED F", "ABCEDF", "ABCEDF"},
    {"ACDFBEG", "ACDF B EG", "ACDF B E G", "ACDF B E G", "ACDF B E G", "ACDFBEG"},
    {"ABCEDF", "ABCED F", "ABCE D F", "ABCE D F", "ABCE D F", "ACBEFD"},
};

// A rigid transform: rotation, then translation.
struct Pose {
    Quaternion q;
    Vector3 p;
    // Applies o first, then this pose, so parent * local gives the child's pose in the parent's
    // space.
    Pose operator*(const Pose& o) const { return {q * o.q, p + q.Rotate(o.p)}; }
    Pose Inverse() const {
        const Quaternion inverse = q.Inverse();
        return {inverse, inverse.Rotate(p * -1.0f)};
    }
};

bool RunAway(const Vector3& v) {
    // Written as a negated test so that NaN counts as run away too.
    const auto bad = [](float x) { return !(std::fabs(x) <= CrashingBike::kRunAwayLimit); };
    return bad(v.x) || bad(v.y) || bad(v.z);
}

kit::phys::Vec3 KitVec(const Vector3& v) { return {v.x, v.y, v.z}; }
kit::phys::Quat KitQuat(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

// The frames' rest poses in model space, the parents' before the children's.
std::vector<Pose> ModelSpaceRest(const Bike& bike) {
    // The index is filled during the walk, so a parent is found only if it came earlier in the
    // list. A frame whose parent isn't in the list takes its local pose as its model-space pose.
    std::map<const kit::gfx::Frame*, size_t> index;
    std::vector<Pose> rest(bike.frames.size());
    for (size_t i = 0; i < bike.frames.size(); ++i) {
        index[bike.frames[i]] = i;
        const Pose local{bike.restRotations[i], bike.restPositions[i]};
        const auto parent = index.find(bike.frames[i]->parent);
        rest[i] = parent != index.end() && parent->second < i ? rest[parent->second] * local : local;
    }
    return rest;
}

Clump* ActiveLevel(const Bike& bike) {
    ClumpLOD* model = bike.GetModel();
    return model ? model->GetLevel(model->GetActiveLevel()) : nullptr;
}

} // namespace

// Out-of-range arguments give "", which LoadShapes reads as a variant with no pieces.
const char* CrashingBike::PieceTable(int model, int variant) {
    if (model < 0 || model >= kBikeModelCount || variant < 0 || variant >= kVariants)
        return "";
    return kPieceTable[model][variant];
}

CrashingBike::CrashingBike() = default;

CrashingBike::~CrashingBike() {
    Deactivate();
    ReleaseShapes();
}

// Pieces and frames each hold their own reference to a shape, so both loops release, even where a
// one-frame piece shares its frame's shape. Both callers run Deactivate first, so that no body of
// this crash still uses the shapes.
void CrashingBike::ReleaseShapes() {
    for (Variant& variant : variants) {
        for (Piece& piece : variant.pieces) {
            if (piece.shape)
                piece.shape->RemoveReference();
        }
        variant = Variant();
    }
    for (kit::phys::Shape* shape : frameShapes) {
        if (shape)
            shape->RemoveReference();
    }
    frameShapes.clear();
    frameMasses.clear();
}

// Returns the change of velocity, not the new velocity. The share taken grows with the square of
// the speed: with k = 0.001, v = 10 and dt = 0.02 it is 0.001 * 100 * 1 = 0.1, so a tenth of the
// speed goes. It is capped at 1, so drag can stop a piece but never turn it round. A speed above
// kMaxAirSpeed or NaN gives no change.
Vector3 CrashingBike::AirResistance(const Vector3& velocity, float k, float dt) {
    const float v = velocity.Length();
    if (!(v <= kMaxAirSpeed))
        return Vector3();
    const float share = std::min(1.0f, k * v * v * dt / kPhysicsStep);
    return velocity * -share;
}

// [SECTION] shapes

// The points of the frame's own vertices in model axes.
std::vector<kit::phys::Vec3> CrashingBike::FramePoints(int frame) const {
    const Clump* level = ActiveLevel(*bike);
    const std::vector<Pose> rest = ModelSpaceRest(*bike);
    std::vector<kit::phys::Vec3> points;
    if (!level || !level->GetRpClump())
        return points;
    for (const kit::gfx::Atomic* atomic : level->GetRpClump()->atomics) {
        if (atomic->frame != bike->frames[size_t(frame)] || !atomic->geometry)
            continue;
        for (const kit::gfx::V3& v : atomic->geometry->positions) {
            // The rest pose moves the vertex from the frame's space into model space, which gives
            // the shapes of all frames one common origin.
            const Vector3 at = rest[size_t(frame)].p + rest[size_t(frame)].q.Rotate(Vector3(v.x, v.y, v.z));
            points.push_back(KitVec(at));
        }
    }
    return points;
}

// Returns a shape whose reference the caller owns, or null. A shape file comes before the hull of
// the vertices, but the volume is taken from the vertices whenever there are at least four.
kit::phys::Shape* CrashingBike::FrameShape(int frame, float* boxVolume) {
    // The box of the frame's vertices weighs it (the kit's box of a hull adds its
    // rounding); a shape file's own box when the frame has none.
    const std::vector<kit::phys::Vec3> points = FramePoints(frame);
    // Points past kMaxHullPoints are left out of the box and the hull alike.
    const int count = std::min(int(points.size()), kit::phys::kMaxHullPoints);
    if (count >= 4) {
        kit::phys::Vec3 lo = points[0], hi = points[0];
        for (int i = 1; i < count; ++i) {
            const kit::phys::Vec3& p = points[size_t(i)];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        *boxVolume = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    }
    char name[32];
    std::snprintf(name, sizeof name, "shape_%02d.xml", frame);
    const std::string path = "<CP>" + Bike::ModelFolder(bike->model) + name;
    if (FileSystem::Instance()->FileExists(path.c_str())) {
        DebugTrace("  reading shape %s\n", path.c_str());
        kit::phys::Shape* file = PhysicsUtil::WriteObject(path.c_str(), true);
        // A file that exists but can't be read gives no shape; the hull is not tried in its place.
        if (!file)
            return nullptr;
        // Physics axes (forward +x) into the piece's model axes.
        const kit::phys::ListChild child{file, {{}, KitQuat(kModelRotation.Inverse())}};
        // The one-child list exists only to carry the rotation. The file's own reference ends on
        // the next line, and the list shape is what the caller gets.
        kit::phys::Shape* shape = kit::phys::CreateListShape(&child, 1);
        file->RemoveReference();
        if (shape && count < 4) {
            const kit::phys::Aabb box = shape->GetAabb(kit::phys::Pose());
            *boxVolume = (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
        }
        return shape;
    }
    // The hull of the frame's own vertices, in model axes.
    if (count < 4)
        return nullptr;
    return kit::phys::CreateHullShape(points.data(), count);
}

void CrashingBike::LoadShapes(Bike* owner) {
    // Has to run before bike changes, because Deactivate restores the frames of the bike the crash
    // belonged to.
    Deactivate();
    ReleaseShapes();
    bike = owner;
    if (!bike)
        return;
    const int frameCount = int(bike->frames.size());
    for (int i = 0; i < frameCount; ++i) {
        float boxVolume = 0.0f;
        kit::phys::Shape* shape = FrameShape(i, &boxVolume);
        const float mass = shape ? kMassPerVolume * std::fabs(boxVolume) : 0.0f;
        // A flat frame has a box without volume and so no mass; it is dropped even if a shape was
        // made.
        if (!shape || !(mass > 0.0f)) {
            DebugWarning(
                "CrashingBike::LoadShapes: model %s frame %c has no shape, it belongs to no crash piece\n",
                Bike::ModelName(bike->model), char('A' + i));
            if (shape)
                shape->RemoveReference();
            // The empty entries keep both lists indexed by frame number.
            frameShapes.push_back(nullptr);
            frameMasses.push_back(0.0f);
            continue;
        }
        frameShapes.push_back(shape);
        frameMasses.push_back(mass);
    }
    for (int v = 0; v < kVariants; ++v) {
        Variant& variant = variants[v];
        // -1 marks a frame that belongs to no piece; FollowPieces leaves it at rest relative to
        // its parent.
        variant.frameToPiece.assign(size_t(frameCount), -1);
        std::istringstream words(PieceTable(bike->model, v));
        std::string word;
        // Each word is one piece: "CKD" takes the frames 2, 10 and 3. The limit counts the pieces
        // kept, not the words read.
        while (words >> word && int(variant.pieces.size()) < kMaxPieces) {
            Piece piece;
            std::vector<kit::phys::ListChild> children;
            for (char letter : word) {
                const int frame = letter - 'A';
                if (frame < 0 || frame >= frameCount || !frameShapes[size_t(frame)])
                    continue;
                piece.frames.push_back(frame);
                piece.mass += frameMasses[size_t(frame)];
                children.push_back({frameShapes[size_t(frame)], {}});
            }
            // A word without usable frames makes no piece, so piece numbers can differ from word
            // positions.
            if (children.empty())
                continue;
            if (children.size() == 1) {
                piece.shape = children[0].shape;
                // The frame's shape is shared here, and the extra reference is the one
                // ReleaseShapes gives back for the piece.
                piece.shape->AddReference();
            } else {
                piece.shape = kit::phys::CreateListShape(children.data(), int(children.size()));
            }
            if (!piece.shape)
                continue;
            // The piece isn't in the list yet, so the list's size is the number it is about to
            // get.
            for (int frame : piece.frames)
                variant.frameToPiece[size_t(frame)] = int(variant.pieces.size());
            variant.pieces.push_back(std::move(piece));
        }
    }
}

// [SECTION] the crash

void CrashingBike::Activate(int variant, const Vector3& position, const Quaternion& rotation,
                            const Vector3& linearVelocity, const Vector3& angularVelocity) {
    // A crash that is already running goes on unchanged; Deactivate has to end it before another
    // can start.
    if (active)
        return;
    if (variant < 0 || variant >= kVariants)
        variant = kFallbackVariant;
    // The piece shapes are in model axes, so the bike's rotation needs the quarter turn added;
    // GetPieceRotation takes it off again.
    const Quaternion pieceRotation = rotation * kModelRotation;
    // The count already includes this crash: the first keeps its variant, and one started while
    // another runs gets the fallback unless it asked for kKeptVariant. Deactivate lowers the count
    // again.
    if (++activeCount > 1 && variant != kKeptVariant) {
        DebugTrace("Already %d crashes active, fallback to a simple version\n", activeCount);
        variant = kFallbackVariant;
    }
    activeVariant = variant;
    active = true;
    crashTime = 0.0f;
    startPosition = position;
    startRotation = rotation;
    const GameSettings* settings = GameSettings::Instance();
    for (const Piece& piece : variants[variant].pieces) {
        std::unique_ptr<RigidBody> body(PhysicsUtil::CreateShapeBody(piece.shape, piece.mass, false));
        if (!body)
            continue;
        body->GetBody()->SetFilter(kit::phys::MakeFilterWord(kCrashLayer));
        body->SetPosition(position);
        body->SetRotation(pieceRotation);
        body->SetLinearVelocity(linearVelocity);
        body->SetAngularVelocity(angularVelocity);
        body->SetFriction(settings->crashingBikeFriction);
        body->SetRestitution(settings->crashingBikeRestitution);
        body->SetProperty(kPropertyCrashPiece, 1);
        // The engine gets a plain pointer while bodies keeps the ownership, so Deactivate must
        // take the body out of the engine before freeing it.
        PhysicsEngine::Instance()->AddRigidBody(body.get());
        if (bike)
            listeners.push_back(
                std::make_unique<CollisionListener>(body.get(), bike, kCrashPieceListenerCode));
        bodies.push_back(std::move(body));
    }
    if (variant >= kFirstBurningVariant && !bodies.empty()) {
        RigidBody* first = bodies[0].get();
        // The speed is put right on the body itself before the voices read it below.
        if (RunAway(first->GetLinearVelocity()))
            first->SetLinearVelocity(Vector3());
        RwAudio* audio = RwAudio::Instance();
        // Both voices start at the first piece. Update moves only the burning loop afterwards; the
        // explosion stays where it began.
        for (AudioVoiceHandle* voice : {&burning, &explosion}) {
            *voice = audio->CreateVoiceByName(voice == &burning ? kBurningEvent : kExplosionEvent, false);
            (*voice)->SetPosition(first->GetPosition());
            (*voice)->SetVelocity(first->GetLinearVelocity());
            (*voice)->Play();
        }
    }
}

void CrashingBike::Deactivate() {
    if (!active)
        return;
    --activeCount;
    // The listeners go first because each is registered with a body that is freed below. The
    // bodies then leave the engine before they are destroyed.
    listeners.clear();
    for (std::unique_ptr<RigidBody>& body : bodies)
        PhysicsEngine::Instance()->RemoveRigidBody(body.get());
    bodies.clear();
    RestoreFrames();
    RwAudio* audio = RwAudio::Instance();
    for (AudioVoiceHandle* voice : {&burning, &explosion}) {
        // Variants below kFirstBurningVariant never made voices, so the handles may be null.
        if (*voice)
            audio->DestroyVoice(*voice);
        *voice = nullptr;
    }
    active = false;
}

void CrashingBike::Update(float dt) {
    if (!active)
        return;
    const GameSettings* settings = GameSettings::Instance();
    // The fallback variant waits for 99 s of crash time before air resistance starts; the others
    // use the delay from the settings.
    const float delay = activeVariant == kFallbackVariant ? kSimpleAirResistanceDelay
                                                          : settings->crashingBikeAirResistanceDelay;
    for (std::unique_ptr<RigidBody>& body : bodies) {
        if (RunAway(body->GetPosition())) {
            body->SetPosition(kParked);
            body->SetRotation(Quaternion());
            body->SetLinearVelocity(Vector3());
            body->SetAngularVelocity(Vector3());
            // Skips air resistance, since the piece has just been brought to rest.
            continue;
        }
        if (crashTime > delay) {
            const Vector3 change =
                AirResistance(body->GetLinearVelocity(), settings->crashingBikeAirResistance, dt);
            // An impulse of mass times change alters the velocity by just that change, whatever
            // the piece weighs.
            body->ApplyLinearImpulse(change * body->GetMass());
        }
    }
    // Runs after the run-away test, so a piece parked in this update is also drawn at its parked
    // place.
    if (bike)
        FollowPieces();
    if (activeVariant >= kFirstBurningVariant && !bodies.empty()) {
        RigidBody* first = bodies[0].get();
        if (bike && bike->rider)
            bike->rider->EmitCrashSparks(dt, first->GetPosition(), first->GetLinearVelocity());
        if (burning) {
            if (RunAway(first->GetLinearVelocity()))
                first->SetLinearVelocity(Vector3());
            burning->SetPosition(first->GetPosition());
            burning->SetVelocity(first->GetLinearVelocity());
        }
    }
    // Counted at the end, so the delay test above sees the time before this step.
    crashTime += dt;
}

// Places every frame in the world, then stores it relative to its parent, as the model's frame
// tree expects.
void CrashingBike::FollowPieces() {
    Clump* level = ActiveLevel(*bike);
    if (level) {
        // The clump goes to the origin because the frame poses below already hold world positions;
        // a position left on it would be added on top.
        level->SetPosition(Vector3());
        level->SetRotation(Quaternion());
        level->Update(0.0f);
    }
    const Variant& variant = variants[activeVariant];
    const std::vector<Pose> rest = ModelSpaceRest(*bike);
    std::map<const kit::gfx::Frame*, Pose> world;
    for (size_t i = 0; i < bike->frames.size(); ++i) {
        kit::gfx::Frame* frame = bike->frames[i];
        const auto parent = world.find(frame->parent);
        // Parents come before children in the list, so a parent's new pose is already known here.
        // A parent outside the list counts as the origin.
        const Pose parentWorld = parent != world.end() ? parent->second : Pose();
        const int piece = i < variant.frameToPiece.size() ? variant.frameToPiece[i] : -1;
        Pose local{bike->restRotations[i], bike->restPositions[i]};
        Pose placed = parentWorld * local;
        if (piece >= 0 && piece < GetPieceCount()) {
            const RigidBody* body = bodies[size_t(piece)].get();
            // The body's pose maps model space to the world, so the frame's model-space rest pose
            // goes on its right. With an unturned body at (10,0,0) and a rest position of (0,1,0),
            // the frame lands at (10,1,0); under a parent at (10,0,0) its local position is
            // (0,1,0) again, as at rest.
            placed = Pose{body->GetRotation(), body->GetPosition()} * rest[i];
            local = parentWorld.Inverse() * placed;
        }
        // Stored for frames without a piece too, since their children look it up.
        world[frame] = placed;
        RwMatrixFromPositionRotation(local.p, local.q, frame->modelling);
        kit::gfx::FrameUpdateObjects(frame);
    }
}

// Undoes FollowPieces by writing the rest poses back; the clump's own position and rotation are
// not touched here.
void CrashingBike::RestoreFrames() {
    if (!bike)
        return;
    for (size_t i = 0; i < bike->frames.size(); ++i) {
        RwMatrixFromPositionRotation(bike->restPositions[i], bike->restRotations[i],
                                     bike->frames[i]->modelling);
        kit::gfx::FrameUpdateObjects(bike->frames[i]);
    }
}

void CrashingBike::Render() {
    if (ClumpLOD* model = bike ? bike->GetModel() : nullptr)
        model->Render();
}

// When there is no such body, this and GetPieceRotation give the pose the crash was started with.
Vector3 CrashingBike::GetPiecePosition(int i) const {
    const RigidBody* body = GetPieceBody(i);
    return body ? body->GetPosition() : startPosition;
}

Quaternion CrashingBike::GetPieceRotation(int i) const {
    const RigidBody* body = GetPieceBody(i);
    // Takes off the quarter turn Activate added, so the result is in the bike's axes and equals
    // the start rotation until the piece turns.
    return body ? body->GetRotation() * kModelRotation.Inverse() : startRotation;
}

// Takes over the shape references in the given pieces: the old pieces' shapes are released here,
// and the new ones later by ReleaseShapes.
void CrashingBike::SetPieces(int variant, std::vector<Piece> pieces) {
    if (variant < 0 || variant >= kVariants)
        return;
    for (Piece& piece : variants[variant].pieces) {
        if (piece.shape)
            piece.shape->RemoveReference();
    }
    variants[variant].pieces = std::move(pieces);
    // Sized by the frames LoadShapes found; frame numbers outside that range are ignored, and a
    // frame named by two pieces goes to the later one.
    variants[variant].frameToPiece.assign(frameShapes.size(), -1);
    for (size_t p = 0; p < variants[variant].pieces.size(); ++p) {
        for (int frame : variants[variant].pieces[p].frames) {
            if (frame >= 0 && frame < int(frameShapes.size()))
                variants[variant].frameToPiece[size_t(frame)] = int(p);
        }
    }
}
