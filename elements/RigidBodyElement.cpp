/*
 * Reads the item table into two parallel vectors, one of item settings and one of shared models,
 * shapes and their counts, and lets elements borrow from them by index. Init must run before an
 * element takes an item, since an index outside the table is refused. SetType drives the rest: it
 * gives back the old item's share, takes the new one's and places the result at the start
 * placement. From then on the body leads: Update copies its placement to the element and the
 * model, while resets and the setters push a placement the other way and stop the body.
 */
#include "elements/RigidBodyElement.h"

// Index:
//   [SECTION] the item table
//   [SECTION] shared models and shapes
//   [SECTION] the element
//   [SECTION] the frame and messages

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "kit/gfx/camera.h"
#include "kit/phys/Shape.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/Clump.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kModelFolder = "<PP>\\items\\objects\\";
constexpr const char* kTextureFolder = "<PP>\\items\\<TP>";
constexpr const char* kShapeFolder = "<CP>\\items\\physics\\";
constexpr int kModelFlags = Clump::kLoadBindPose;
constexpr int kLineSize = 200;
constexpr size_t kFewestWords = 4; // three words or fewer: skipped
constexpr size_t kShapeWord = 4;
constexpr int kBoxSides = 3;

// What every element of one item shares, counted per element.
struct Shared {
    // Loaded by the first element of the item; what gets drawn is a clone of it.
    Clump* model = nullptr;
    int models = 0;
    kit::phys::Shape* shape = nullptr;
    // Counts elements of any shape kind, also those left without a body, so it keeps step with the
    // model count.
    int shapes = 0;
    // Stays set when the counts fall to zero, so a missing shape file is warned about once until
    // the table is read again.
    bool missingShapeReported = false;
};

std::vector<RigidBodyElement::Item> items;
// Same length and order as items once Init is through. Both change size only in Init and Shutdown,
// so references into them hold while an element is created or destroyed.
std::vector<Shared> shared;

// False for kNoType and, while the table is empty, for any index. The accessors and Destroy rely
// on it before they index shared.
bool IsItem(int type) { return type >= 0 && type < static_cast<int>(items.size()); }

// Splits at white space, so runs of blanks or tabs give no empty words, and an item name cannot
// contain a space.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The numbers after the shape word, as many as `wanted`; false when there are fewer.
bool ReadNumbers(const std::vector<std::string>& words, size_t wanted, float* out) {
    // For "crate crate 20 2 box 1 2 3" there are 8 words and 4 + 1 + 3 = 8 are needed, so the
    // sizes are read. With one size fewer, 7 < 8 and out stays untouched.
    if (words.size() < kShapeWord + 1 + wanted)
        return false;
    for (size_t k = 0; k < wanted; ++k)
        out[k] = static_cast<float>(std::atof(words[kShapeWord + 1 + k].c_str()));
    return true;
}

void ReportDamagedLine(const char* file, int number, const char* reason) {
    DebugError("RigidBodyElement::Init %s line %d: %s: the item has no body\n", file, number, reason);
}

std::string ModelPath(const RigidBodyElement::Item& item) { return kModelFolder + item.file + ".dff"; }
std::string ShapePath(const RigidBodyElement::Item& item) { return kShapeFolder + item.file + ".xml"; }

} // namespace

// [SECTION] the item table

bool RigidBodyElement::ParseItemLine(const std::string& line, const char* file, int number, Item& item) {
    if (line.empty() || line[0] == '#')
        return false;
    const std::vector<std::string> words = Words(line);
    if (words.size() < kFewestWords)
        return false;
    // Clears what an earlier line may have left. Skipped lines return before this and leave the
    // caller's item as it was.
    item = Item();
    item.name = words[0];
    item.file = words[1];
    item.mass = static_cast<float>(std::atof(words[2].c_str()));
    item.itemType = std::atoi(words[3].c_str());
    // A line of exactly four words gets this far without a shape word, so the count is checked
    // before words[4] is read.
    const std::string shapeWord = words.size() > kShapeWord ? words[kShapeWord] : "";
    if (shapeWord == "sphere") {
        if (ReadNumbers(words, 1, &item.radius))
            item.shape = kSphere;
        else
            ReportDamagedLine(file, number, "sphere without its radius");
    } else if (shapeWord == "box") {
        float size[kBoxSides] = {};
        if (ReadNumbers(words, kBoxSides, size)) {
            item.boxSize = Vector3(size[0], size[1], size[2]);
            item.shape = kBox;
        } else {
            ReportDamagedLine(file, number, "box without its three sizes");
        }
    } else if (shapeWord == "hull") {
        item.shape = kHull;
    } else {
        const std::string reason = "unknown shape word <" + shapeWord + ">";
        ReportDamagedLine(file, number, reason.c_str());
    }
    return true;
}

void RigidBodyElement::Init() {
    // Without this a second Init would append to the old table and lose track of the shared models
    // and shapes it holds.
    Shutdown();
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead(kItemFile);
    if (!file) {
        DebugError("RigidBodyElement::Init File <CP>\\Items\\items.txt not found\n");
        return;
    }
    char line[kLineSize];
    // The number also rises for skipped lines, so an error names the line's place in the file.
    for (int number = 1; file->ReadLine(line, kLineSize); ++number) {
        Item item;
        if (ParseItemLine(line, kItemFile, number, item))
            items.push_back(item);
    }
    files->Close(file);
    // Sized after the last push, so that each item finds its Shared at its own index with both
    // counts at zero.
    shared.assign(items.size(), Shared());
}

void RigidBodyElement::Shutdown() {
    // Frees what is still held, whatever the counts say. With the table empty afterwards IsItem
    // fails, so a later Destroy does not index shared.
    for (Shared& each : shared) {
        delete each.model;
        if (each.shape)
            each.shape->RemoveReference();
    }
    shared.clear();
    items.clear();
}

const std::vector<RigidBodyElement::Item>& RigidBodyElement::GetItems() { return items; }

int RigidBodyElement::GetModelCount(int type) { return IsItem(type) ? shared[size_t(type)].models : 0; }

int RigidBodyElement::GetShapeCount(int type) { return IsItem(type) ? shared[size_t(type)].shapes : 0; }

bool RigidBodyElement::HasSharedModel(int type) { return IsItem(type) && shared[size_t(type)].model; }

kit::phys::Shape* RigidBodyElement::GetSharedShape(int type) {
    return IsItem(type) ? shared[size_t(type)].shape : nullptr;
}

// [SECTION] shared models and shapes

void RigidBodyElement::CreateModel(const Item& item) {
    Shared& share = shared[size_t(type)];
    // Only the step from 0 to 1 loads the file; later elements find the model there and just raise
    // the count.
    if (++share.models == 1) {
        share.model = new Clump;
        share.model->LoadClump(ModelPath(item).c_str(), kTextureFolder, kModelFlags);
    }
    // One clone per element, because Update writes a placement into the model and elements of one
    // item stand in different places.
    clump.reset(share.model->Clone());
}

void RigidBodyElement::DestroyModel() {
    // The clone goes before the shared model it was made from, which may be deleted below.
    clump.reset();
    Shared& share = shared[size_t(type)];
    // Put back to 0 because a count left at -1 would rise to 0 on the next CreateModel, which
    // would then load nothing and clone a null model.
    if (--share.models < 0) {
        DebugError("RigidBodyElement::Destroy reference count error\n");
        share.models = 0;
        return;
    }
    if (share.models == 0) {
        delete share.model;
        share.model = nullptr;
    }
}

void RigidBodyElement::CreateBody(const Item& item) {
    Shared& share = shared[size_t(type)];
    // The count rises for every shape kind, but only a hull has a file to load. The file is looked
    // for at the step from 0 to 1: if it is missing, later elements do not look again until the
    // count has fallen back to 0.
    if (++share.shapes == 1 && item.shape == kHull) {
        const std::string path = ShapePath(item);
        share.shape = FileSystem::Instance()->FileExists(path.c_str()) ? PhysicsUtil::WriteObject(path.c_str(), true)
                                                                       : nullptr;
    }
    // Stays null for a damaged line and for a hull without its shape; the other methods therefore
    // test body before they use it.
    RigidBody* made = nullptr;
    switch (item.shape) {
    case kSphere:
        made = PhysicsUtil::CreateSphereBody(Vector3(), item.radius, item.mass);
        break;
    case kBox:
        made = PhysicsUtil::CreateBoxBody(Vector3(), item.boxSize, item.mass);
        break;
    case kHull:
        if (share.shape)
            made = PhysicsUtil::CreateShapeBody(share.shape, item.mass, false);
        else if (!share.missingShapeReported) {
            share.missingShapeReported = true;
            DebugWarning("RigidBodyElement::Create %s has no shape in %s: drawn without a body\n", item.name.c_str(),
                         ShapePath(item).c_str());
        }
        break;
    default:
        break; // a damaged line: reported when the table was read
    }
    body.reset(made);
    if (body)
        body->SetProperty(kPropertyDynamicElement, item.itemType + 1);
}

void RigidBodyElement::DestroyBody() {
    // The engine has to let go of its pointer before the body is freed by the reset below.
    if (body)
        PhysicsEngine::Instance()->RemoveRigidBody(body.get());
    body.reset();
    Shared& share = shared[size_t(type)];
    if (--share.shapes < 0) {
        DebugError("RigidBodyElement::DestroyRigidBody reference count error\n");
        share.shapes = 0;
        return;
    }
    // Gives back the reference the table has held since CreateBody loaded the hull; spheres and
    // boxes have no shape here.
    if (share.shapes == 0 && share.shape) {
        share.shape->RemoveReference();
        share.shape = nullptr;
    }
}

// [SECTION] the element

RigidBodyElement::RigidBodyElement() { MessageListener::Register(); }

RigidBodyElement::~RigidBodyElement() {
    // Unregistered first, so that no message reaches an element that is being taken apart.
    MessageServer::Instance()->UnregisterListener(this);
    Destroy();
}

void RigidBodyElement::Create() {
    if (type == kNoType)
        return;
    if (!IsItem(type)) {
        DebugError("RigidBodyElement::Create illegal type specified (%d)\n", type);
        // Falling back to kNoType lets ResetStatus, Update, Render and OnMessage leave early for
        // this element.
        type = kNoType;
        return;
    }
    const Item& item = items[size_t(type)];
    CreateModel(item);
    CreateBody(item);
}

void RigidBodyElement::Destroy() {
    // DestroyModel empties clump, so a second Destroy in a row stops here and does not lower the
    // counts twice.
    if (!IsItem(type) || !clump)
        return;
    DestroyModel();
    DestroyBody();
}

// The order matters: Destroy finds the counts to lower through the old type, Create may fall back
// to kNoType, and ResetStatus then places whatever was made.
void RigidBodyElement::SetType(int newType) {
    Destroy();
    type = newType;
    Create();
    ResetStatus();
}

void RigidBodyElement::Serialize(Serializer& serializer, const char* name) {
    std::string choices;
    // Builds a list such as "[barrel][cone]" in table order, which is the order of the indices
    // stored as "type".
    for (const Item& item : items)
        choices += "[" + item.name + "]";
    serializer.BeginSection("RigidBodyElement", name);
    GameElement::Serialize(serializer, name);
    serializer.SerializeVector3("Start Position", startPosition);
    serializer.SerializeQuaternion("Start Rotation", startRotation);
    serializer.Hint("combobox", choices.c_str());
    // A copy, so that type still names the old item when SetType gives back its share. Read
    // straight into type, the value would make Destroy lower the new item's counts.
    int kind = type;
    serializer.SerializeInt("type", kind);
    serializer.EndSection();
    if (serializer.IsReading())
        SetType(kind);
}

void RigidBodyElement::PlaceAtRest(const Vector3& at, const Quaternion& turn) {
    if (clump) {
        clump->SetPosition(at);
        clump->SetRotation(turn);
    }
    if (!body)
        return;
    body->SetPosition(at);
    body->SetRotation(turn);
    // Without this a body moved in mid-flight would keep its old speed at the new place.
    body->SetLinearVelocity(Vector3());
    body->SetAngularVelocity(Vector3());
}

void RigidBodyElement::ResetStatus() {
    GameElement::ResetStatus();
    // Comes before the type test, so an element without an item also returns to its start.
    position = startPosition;
    rotation = startRotation;
    if (type == kNoType)
        return;
    // Placed before it is added to the engine, so the body does not join at its old place.
    PlaceAtRest(position, rotation);
    if (!body)
        return;
    PhysicsEngine::Instance()->AddRigidBody(body.get());
    body->Deactivate(); // it rests until something hits it
}

void RigidBodyElement::SetPosition(const Vector3& newPosition) {
    // Moves the start as well, so a later reset comes back here and not to the earlier placement.
    position = startPosition = newPosition;
    if (type == kNoType)
        return;
    PlaceAtRest(position, rotation);
    if (body)
        body->Deactivate();
}

void RigidBodyElement::SetRotation(const Quaternion& newRotation) {
    rotation = startRotation = newRotation;
    if (type == kNoType)
        return;
    PlaceAtRest(position, rotation);
    if (body)
        body->Deactivate();
}

// [SECTION] the frame and messages

void RigidBodyElement::Update(float dt) {
    if (type == kNoType || !clump || !IsInDisplayRange())
        return;
    // Without a body, position and rotation keep what the last reset or setter gave them.
    if (body) {
        position = body->GetPosition();
        rotation = body->GetRotation();
    }
    clump->SetPosition(position);
    clump->SetRotation(rotation);
    clump->Update(dt);
}

void RigidBodyElement::Render() {
    if (type == kNoType || !clump || !IsInDisplayRange())
        return;
    const kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    // With no current camera the test is passed over and the model is drawn.
    if (camera && kit::gfx::CameraFrustumTestSphere(camera, {position.x, position.y, position.z}, kCullRadius) ==
                      kit::gfx::kFrustumOutside)
        return;
    clump->Render();
}

intptr_t RigidBodyElement::OnMessage(int messageId, void* data) {
    if (type == kNoType)
        return 0;
    switch (messageId) {
    case kMessageReset:
        ResetStatus();
        break;
    case kMessageTakeStartPlacement:
        // Asks the body and not position, which Update leaves behind while the element is out of
        // display range.
        if (body) {
            startPosition = body->GetPosition();
            startRotation = body->GetRotation();
        }
        ResetStatus();
        break;
    case kMessageWakeBody:
        if (body)
            body->Activate();
        break;
    default:
        return GameElement::OnMessage(messageId, data);
    }
    return 0;
}
