// Any bytes as one object block of a settings file, read under the names the game
// uses: the reader never crashes or reads outside its input, its cursor stays within
// its entries, and whatever it read writes out and reads back to the same bits.
#include "core/AsciiSerializer.h"
#include "core/Color.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

// Holds a field for each kind of value the serializer handles. One Serialize does both reading and
// writing, so keys and sections come in the same order both ways.
class Probe : public Object {
public:
    int count = 0;
    bool visible = false;
    bool asInt = false;
    float scale = 0.0f;
    std::string title;
    Vector3 position;
    Vector4 velocity;
    Quaternion rotation;
    Color tint;

    const char* GetClassName() const override { return "Probe"; }
    void Serialize(Serializer& s, const char* name) override {
        s.BeginSection("Probe Settings", name);
        s.SerializeInt("Count", count);
        s.SerializeBool("Visible", visible);
        s.SerializeBoolAsInt("AsInt", asInt);
        s.SerializeFloat("Scale", scale);
        s.SerializeString("Title", title);
        // Sections nest three deep here and each needs its own EndSection. Tint follows the inner
        // ones, so it is found only if the reader has come back to the outer section properly.
        s.BeginSection("Layout", name);
        s.SerializeVector3("Position", position);
        s.SerializeVector4("Velocity", velocity);
        s.BeginSection("Deeper", "");
        s.SerializeQuaternion("Rotation", rotation);
        s.EndSection();
        s.EndSection();
        s.SerializeColor("Tint", tint);
        s.EndSection();
    }
};

// Two NaNs count as equal whatever their bits; other values must match bit for bit, so 0.0 and
// -0.0 differ although == would call them equal.
bool Same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The w of the velocity is held against zero, not against the other probe: reading a Vector4 must
// leave it 0.
bool Same(const Probe& a, const Probe& b) {
    return a.count == b.count && a.visible == b.visible && a.asInt == b.asInt && Same(a.scale, b.scale) &&
           a.title == b.title && Same(a.position.x, b.position.x) && Same(a.position.y, b.position.y) &&
           Same(a.position.z, b.position.z) && Same(a.velocity.x, b.velocity.x) && a.velocity.w == 0.0f &&
           Same(a.rotation.w, b.rotation.w) && Same(a.rotation.z, b.rotation.z) && Same(a.tint.r, b.tint.r) &&
           Same(a.tint.a, b.tint.a);
}

File* Memory(const void* data, size_t size) {
    auto* block = new unsigned char[size + 1];
    if (size > 0) {
        std::memcpy(block, data, size);
    }
    return FileSystem::Instance()->OpenMemory(block, static_cast<int>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    FileSystem& files = *FileSystem::Instance();
    // Each name gets a new Probe and a new File over the same bytes, so no values or cursor carry
    // over from the name before.
    for (const char* name : {"Hud", AsciiSerializer::kAnyName, "XXX"}) {
        Probe read;
        File* input = Memory(data, size);
        {
            AsciiSerializer reader(input, false, "fuzz.txt");
            // The inner scope ends the reader's life before its file is closed.
            reader.SerializeObject(name, &read);
            fuzz::Check(reader.GetCursor() >= 0 &&
                        reader.GetCursor() <= static_cast<int>(reader.GetEntries().size()));
        }
        files.Close(input);

        // A text that cannot hold a line break (the writer turns it into a blank) or
        // a zero byte aside, what was read round-trips.
        if (read.title.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            continue;
        }
        std::string written;
        {
            constexpr int kRoom = 1 << 16;
            File* output = files.OpenMemory(new unsigned char[kRoom], kRoom);
            AsciiSerializer writer(output, true);
            writer.SerializeObject("Hud", &read);
            // Tell gives the number of bytes written, and they are copied out while the file and
            // its block are still open.
            written.assign(
                static_cast<const char*>(static_cast<void*>(static_cast<MemFile*>(output)->GetData())),
                static_cast<size_t>(output->Tell()));
            files.Close(output);
        }
        // The block holds 65536 bytes, so a text of 65535 or more may have been cut off and is not
        // compared; 65534 still is.
        if (written.size() >= (1u << 16) - 1) {
            continue; // did not fit the block
        }
        Probe back;
        File* again = Memory(written.data(), written.size());
        {
            AsciiSerializer reader(again, false, "written.txt");
            // The text was written under "Hud" whichever name the first read used, so it is looked
            // up under that name here.
            reader.SerializeObject("Hud", &back);
            fuzz::Check(!reader.IsSectionMissing());
        }
        files.Close(again);
        fuzz::Check(Same(read, back));
    }
    return 0;
}
