// kit::io streams, the hook table and chunk headers.
#include "kit/io/stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size word counts the body alone, so the result is 12 header bytes longer than body.
std::vector<uint8_t> Chunk(uint32_t type, const std::string& body, uint32_t version = 1) {
    std::vector<uint8_t> bytes;
    kit::io::AppendChunkHeader(bytes, {type, static_cast<uint32_t>(body.size()), version});
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Chunks, HeadersAreThreeLittleEndianWords) {
    std::vector<uint8_t> bytes = Chunk(0x809, "ab", 0x01020304);
    // Twelve header bytes and two of body. The words start at offsets 0, 4 and 8 with the low byte
    // first, so 0x809 is stored as 09 08 00 00.
    ASSERT_EQ(bytes.size(), 14u);
    EXPECT_EQ(bytes[0], 0x09);
    EXPECT_EQ(bytes[1], 0x08);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[8], 0x04);
    kit::io::ChunkHeader header;
    ASSERT_TRUE(kit::io::ReadChunkHeader(bytes, header));
    EXPECT_EQ(header.type, 0x809u);
    EXPECT_EQ(header.size, 2u);
    EXPECT_EQ(header.version, 0x01020304u);
    // Eleven bytes are one short of a header, so the read must fail.
    EXPECT_FALSE(kit::io::ReadChunkHeader(std::span(bytes).first(11), header));
}

TEST(Chunks, FindingAndSkippingCheckEverySize) {
    // Two chunks share type 0x10, which shows that the search stops at the first, "clump".
    std::vector<uint8_t> file = Join(Join(Chunk(1, "one"), Chunk(0x10, "clump")), Chunk(0x10, "second"));
    kit::io::ChunkHeader header;
    std::span<const uint8_t> body;
    ASSERT_TRUE(kit::io::FindChunk(file, 0x10, header, body));
    EXPECT_EQ(std::string(body.begin(), body.end()), "clump");
    EXPECT_FALSE(kit::io::FindChunk(file, 0x23, header, body));
    std::span<const uint8_t> rest = file;
    ASSERT_TRUE(kit::io::SkipChunk(rest));
    // The skipped chunk is 12 header bytes and 3 of body, hence 15.
    EXPECT_EQ(rest.size(), file.size() - 15);

    // A size that runs past the end: nothing found, nothing read beyond.
    std::vector<uint8_t> cut = Chunk(1, "one");
    // Changes the low byte of the size word, so the header claims 200 body bytes where 3 follow.
    cut[4] = 200;
    std::span<const uint8_t> cutRest = cut;
    EXPECT_FALSE(kit::io::SkipChunk(cutRest));
    EXPECT_FALSE(kit::io::FindChunk(Join(cut, Chunk(0x10, "x")), 0x10, header, body));

    // The stream form leaves the position at the start of the body. ReadRest returns everything
    // from there on, including the next chunk, so only the first 5 bytes are compared.
    auto stream = kit::io::OpenMemoryStream(file);
    ASSERT_TRUE(kit::io::FindChunk(*stream, 0x10, header));
    EXPECT_EQ(header.size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kit::io::ReadRest(*stream).data()), 5), "clump");
    auto cutStream = kit::io::OpenMemoryStream(cut);
    EXPECT_FALSE(kit::io::FindChunk(*cutStream, 0x10, header));
}

TEST(Streams, CallbackStreamsCloseOnce) {
    // A static can be used by the lambda without a capture. It is set to 0 again in case the test
    // runs more than once in a process.
    static int closed = 0;
    closed = 0;
    kit::io::StreamCallbacks callbacks;
    callbacks.close = [](void*) {
        ++closed;
        return true;
    };
    {
        auto stream = kit::io::OpenCallbackStream(callbacks);
        // With no read callback set, a read gives 0 bytes and leaves the null buffer alone.
        EXPECT_EQ(stream->Read(nullptr, 4), 0u);
        EXPECT_TRUE(stream->Close());
        EXPECT_FALSE(stream->Close());
    }
    { auto stream = kit::io::OpenCallbackStream(callbacks); }
    // One call comes from the explicit Close, after which the second Close and the destructor add
    // none. The other comes from the destructor of the stream that was never closed.
    EXPECT_EQ(closed, 2);
}

TEST(Streams, NamesOpenFromTheDiskUntilHooksAreInstalled) {
    testsupport::WriteFile("data/a.bin", "disk");
    auto stream = kit::io::OpenFileStream("data\\a.bin", kit::io::kOpenRead);
    ASSERT_NE(stream, nullptr);
    auto bytes = kit::io::ReadRest(*stream);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "disk");
    EXPECT_TRUE(kit::io::FileExists("data\\a.bin"));

    static std::string opened;
    kit::io::FileSystemHooks hooks;
    hooks.open = [](void*, const char* name, unsigned, int* error) -> void* {
        opened = name;
        *error = 7;
        return nullptr;
    };
    kit::io::InstallFileSystem(hooks);
    int error = 0;
    // The hook's error number and the name both pass through unchanged, backslashes included.
    EXPECT_EQ(kit::io::OpenFileStream("data\\a.bin", kit::io::kOpenRead, &error), nullptr);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(opened, "data\\a.bin");
    // The existence check follows the hooks too: the file is still on the disk, but the hook
    // refuses to open it.
    EXPECT_FALSE(kit::io::FileExists("data\\a.bin"));
    kit::io::UninstallFileSystem();
    EXPECT_FALSE(kit::io::IsFileSystemInstalled());
    EXPECT_NE(kit::io::OpenFileStream("data\\a.bin", kit::io::kOpenRead), nullptr);
}
