/*
 * Turns shapes, sizes and files into rigid bodies and collision shapes. The body builders fill a
 * kit construction record, choose its motion type, create the kit body and hand it to a RigidBody
 * wrapper; a failed step gives null all the way up. The mesh builder takes another path: it offers
 * the kit the collision code read from the cache file and, when the kit did not use it, saves the
 * code the kit built instead. Nothing is remembered here between calls.
 */
#include "physics/PhysicsUtil.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Quaternion.h"
#include "core/StartupConfig.h"
#include "kit/phys/ObjectFile.h"
#include "physics/FileStreamReader.h"
#include "physics/RigidBody.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kReadBufferSize = 16384;
constexpr int kCodeInfoSize = 16;

// Keyframed is tested before the mass, so a keyframed body of mass 0 does not turn into a fixed
// one.
kit::phys::BodyInfo MakeInfo(kit::phys::Shape* shape, float mass, bool keyframed) {
    kit::phys::BodyInfo info;
    info.shape = shape;
    if (keyframed) {
        kit::phys::SetMassProperties(info, mass);
        info.motionType = kit::phys::MotionType::Keyframed;
    } else if (mass == 0) {
        info.motionType = kit::phys::MotionType::Fixed;
    } else {
        kit::phys::SetMassProperties(info, mass);
        info.motionType = kit::phys::MotionType::BoxInertia;
    }
    return info;
}

RigidBody* Wrap(kit::phys::Body* body) { return body ? new RigidBody(body) : nullptr; }

// The sphere and box builders hand over their reference to the shape: it is dropped below whether
// or not the body could be created. `dynamic` counts only when the mass is not 0.
RigidBody* PrimitiveBody(kit::phys::Shape* shape, const Vector3& position, float mass,
                         kit::phys::MotionType dynamic) {
    if (!shape) {
        return nullptr;
    }
    kit::phys::BodyInfo info;
    info.shape = shape;
    if (mass == 0) {
        info.motionType = kit::phys::MotionType::Fixed;
    } else {
        kit::phys::SetMassProperties(info, mass);
        info.motionType = dynamic;
    }
    info.position = ToKit(position);
    kit::phys::Body* body = kit::phys::Body::Create(info);
    shape->RemoveReference(); // the body keeps the only reference
    return Wrap(body);
}

} // namespace

namespace PhysicsUtil {

// Reads the whole file into memory and lets the kit parse it; nothing is written, whatever the
// name says.
kit::phys::Shape* WriteObject(const char* path, bool xml) {
    File* file = FileSystem::Instance()->Open(path, "rb");
    if (!file) {
        DebugError("PhysicsUtil::WriteObject could not load <%s>\n", path);
        return nullptr;
    }
    // The file is opened before the format is checked, so a missing file and a request for another
    // format give different error lines. This branch has to close the file itself.
    if (!xml) {
        FileSystem::Instance()->Close(file);
        DebugError("PhysicsUtil::WriteObject could not load <%s>: only XML object files are read\n", path);
        return nullptr;
    }
    std::vector<char> bytes;
    auto* stream = new FileStreamReader(file);
    char buffer[kReadBufferSize];
    // Pieces are appended until a read gives nothing. With full reads, a file of 40000 bytes
    // arrives as 16384, 16384 and 7232.
    while (stream->IsOk()) {
        int read = stream->Read(buffer, kReadBufferSize);
        if (read <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    // The stream was built on the file, so it is released before the file is closed.
    stream->RemoveReference();
    FileSystem::Instance()->Close(file);
    std::string reason;
    kit::phys::Shape* shape = kit::phys::ReadObjectFile(bytes.data(), bytes.size(), &reason);
    if (!shape) {
        DebugError("PhysicsUtil::WriteObject could not load <%s>: %s\n", path, reason.c_str());
    }
    return shape;
}

RigidBody* CreateSphereBody(const Vector3& position, float radius, float mass) {
    return PrimitiveBody(kit::phys::CreateSphereShape(radius), position, mass,
                         kit::phys::MotionType::SphereInertia);
}

RigidBody* CreateBoxBody(const Vector3& position, const Vector3& size, float mass) {
    // `size` holds whole edge lengths, while the kit takes halves: a box of 2 x 1 x 4 is passed as
    // (1, 0.5, 2).
    kit::phys::Vec3 half{size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    return PrimitiveBody(kit::phys::CreateBoxShape(half), position, mass, kit::phys::MotionType::BoxInertia);
}

RigidBody* CreateShapeBody(kit::phys::Shape* shape, float mass, bool keyframed) {
    if (!shape) {
        DebugError("PhysicsUtil::CreateShapeBody no shape\n");
        return nullptr;
    }
    return Wrap(kit::phys::Body::Create(MakeInfo(shape, mass, keyframed)));
}

kit::phys::BodyInfo* CreateBodyInfo(kit::phys::Shape* shape, float mass, bool keyframed) {
    if (!shape) {
        DebugError("PhysicsUtil::CreateBodyInfo no shape\n");
        return nullptr;
    }
    return new kit::phys::BodyInfo(MakeInfo(shape, mass, keyframed));
}

RigidBody* CreateBodyFromInfo(kit::phys::BodyInfo* info) {
    if (!info || !info->shape) {
        DebugError("PhysicsUtil::CreateBodyFromInfo no shape\n");
        return nullptr;
    }
    // A position or rotation the caller put in the record is overwritten here, so the body has to
    // be placed after it is created. The record is not deleted.
    info->position = {};
    info->rotation = {};
    return Wrap(kit::phys::Body::Create(*info));
}

RigidBody* CreateConvexBody(const Vector3*, int) {
    DebugError("PhysicsUtil::CreateConvexBody should never be used in master mode!\n");
    return nullptr;
}

kit::phys::Shape* CreateMoppMeshShape(int vertexCount, const int* subPartCounts, int subPartCount,
                                      const Vector3* vertices, const uint32_t* indices,
                                      const char* fileName) {
    if (vertexCount > kMaxMeshVertices) {
        // Indices are 32 bits wide, so such a mesh still collides correctly.
        DebugError("This collision geometry has %d vertices (Max allowed is 65536)\n.", vertexCount);
    }
    static_assert(sizeof(Vector3) == sizeof(kit::phys::Vec3), "vertex layouts match");
    std::vector<kit::phys::Vec3> points(size_t(vertexCount > 0 ? vertexCount : 0));
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = ToKit(vertices[i]);
    }
    kit::phys::MeshDesc mesh{points.data(), vertexCount, indices, subPartCounts, subPartCount};
    // Without fast loading the cache file is neither read nor written.
    if (!GetStartupBool(StartupKeys::kFastLoading)) {
        return kit::phys::CreateMeshShape(mesh);
    }
    std::string path = std::string("<CLP>\\") + (fileName ? fileName : "");
    DebugTrace("Loading...\n");
    kit::phys::MeshCode code;
    bool haveCode = false;
    if (File* file = FileSystem::Instance()->Open(path.c_str(), "rb")) {
        haveCode = ReadMoppCode(file, &code);
        FileSystem::Instance()->Close(file);
    }
    bool codeUsed = false;
    // The kit tells through `codeUsed` whether it accepted the offered code. With no readable file
    // nothing is offered, so a missing cache and a rejected one both end in the rewrite below.
    kit::phys::Shape* shape = kit::phys::CreateMeshShape(mesh, haveCode ? &code : nullptr, &codeUsed);
    if (shape && !codeUsed) {
        DebugTrace("Error reading mopp code, creating.\n");
        kit::phys::MeshCode built;
        // The file is opened for writing only once there is code to put in it, so a shape that
        // yields none leaves an existing cache untouched.
        if (kit::phys::GetMeshCode(shape, &built)) {
            if (File* file = FileSystem::Instance()->Open(path.c_str(), "wb")) {
                // The result is kept so that Close runs first in the test below; asking for
                // `written` first would leave the file open after a failed write.
                bool written = WriteMoppCode(built, file);
                // The file system writes beside the target and renames on close.
                if (!FileSystem::Instance()->Close(file) || !written) {
                    DebugWarning("PhysicsUtil::CreateMoppMeshShape could not write <%s>\n", path.c_str());
                }
            }
        }
    }
    return shape;
}

bool ReadMoppCode(File* file, kit::phys::MeshCode* code) {
    if (!file || !code) {
        return false;
    }
    int length = file->Length();
    int32_t count = 0;
    // The stored count must match the rest of the file exactly: a file of 120 bytes has to say
    // 100. This turns away a negative or oversized count before it sizes the buffer. When the
    // answer is false, `code` may already be partly filled.
    if (length < kCodeInfoSize + 4 || file->Read(code->info, kCodeInfoSize) != kCodeInfoSize ||
        file->Read(&count, 4) != 4 || count < 0 || count != length - kCodeInfoSize - 4) {
        return false;
    }
    code->bytes.resize(size_t(count));
    return count == 0 || file->Read(code->bytes.data(), count) == count;
}

bool WriteMoppCode(const kit::phys::MeshCode& code, File* file) {
    if (!file) {
        return false;
    }
    int32_t count = int32_t(code.bytes.size());
    // Each write runs only if the one before it was complete, in the order ReadMoppCode expects.
    // 100 code bytes make a file of 120.
    return file->Write(code.info, kCodeInfoSize) == kCodeInfoSize && file->Write(&count, 4) == 4 &&
           (count == 0 || file->Write(code.bytes.data(), count) == count);
}

void CopyRotation(const kit::phys::Quat& rotation, Matrix3& out) { out = FromKit(rotation).ToMatrix(); }

void TransformToMatrix(const kit::phys::Pose& transform, Matrix3& rotation, Vector3& position) {
    CopyRotation(transform.rotation, rotation);
    position = FromKit(transform.position);
}

} // namespace PhysicsUtil
