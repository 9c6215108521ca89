/*
 * Gives the tests their surroundings: a listener prepares a folder, log and message box recorder
 * before each test, and the helpers read and write files, settings and archives in them. The
 * folder path and the recorded boxes are shared state, reset at each test start, so the helpers
 * that use them belong inside a running test. Relative paths work because the test's folder is
 * also the working directory.
 */
#include "tests/support/TestSupport.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::vector<std::string> boxes;
std::string folder;

void RecordBox(const char* text) { boxes.emplace_back(text); }

class PerTestFolder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        // Parameterized test names contain slashes, which would otherwise split the name into
        // nested folders.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        // The process id keeps test processes running at the same time out of each other's
        // folders; what an earlier process with the same id left is removed.
        fs::path dir = fs::temp_directory_path() / "vostek-tests" / (name + "." + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        folder = dir.string();
        fs::current_path(dir);
        FileSystem::Instance()->SetWriteRoot(folder);
        boxes.clear();
        Debug::SetMessageBoxHook(RecordBox);
        Debug::Instance()->Init();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        // Steps out of the folder before it is deleted. A failed or skipped test keeps its folder
        // for inspection.
        fs::current_path(fs::temp_directory_path());
        if (info.result() && info.result()->Passed()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
};

} // namespace

const std::vector<std::string>& RecordedBoxes() { return boxes; }
void ClearRecordedBoxes() { boxes.clear(); }
const std::string& TestFolder() { return folder; }
std::string ReadLog() { return ReadFile(folder + "/data/log.txt"); }

std::string RunFolder() {
    const char* dir = std::getenv("VOSTEK_RUN_DIR");
    return dir ? dir : "";
}

void CopyRunData() {
    fs::copy(RunFolder() + "/data", "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::error_code noLog;
    // Empties the log that the copy may have brought along; the error code absorbs the case of no
    // log at all.
    fs::resize_file("data/log.txt", 0, noLog);
}

std::string FixturesFolder() {
    const char* dir = std::getenv("VOSTEK_FIXTURES");
    return dir ? dir : "";
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> ReadGameFile(const std::string& path) {
    File* file = FileSystem::Instance()->Open(path.c_str(), "rb");
    if (!file)
        return {};
    // A negative length counts as empty. The second resize trims the buffer to what was really
    // read, or to nothing when the read reports an error.
    std::vector<uint8_t> bytes(size_t(std::max(0, file->Length())));
    int got = bytes.empty() ? 0 : file->Read(bytes.data(), int(bytes.size()));
    bytes.resize(size_t(std::max(0, got)));
    file->Close();
    delete file;
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::path p(path);
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string WrittenSettings(Object& object, const char* name) {
    constexpr int kRoom = 1 << 20;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner scope destroys the writer before the text is taken, and Tell then gives the
        // length written, not the 1 MiB of room.
        AsciiSerializer writer(&file, true);
        writer.SerializeObject(name, &object);
    }
    return std::string(static_cast<const char*>(static_cast<void*>(file.GetData())),
                       static_cast<size_t>(file.Tell()));
}

bool ReadSettings(const std::string& text, Object& object, const char* name) {
    MemFile file;
    char* block = new char[text.size() + 1];
    std::copy(text.begin(), text.end(), block);
    file.SetBuffer(block, static_cast<int>(text.size()), true);
    AsciiSerializer reader(&file, false, "test.txt");
    reader.SerializeObject(name, &object);
    return !reader.IsSectionMissing();
}

void AddRunArchive(const std::string& name) {
    const std::string file = name + ".dat";
    WriteFile(TestFolder() + "/data/" + file, ReadFile(RunFolder() + "/data/pc/" + name + "/" + file));
    // The backslash name is the key for the archive; RemoveRunArchive must build the identical
    // string.
    FileSystem::Instance()->AddDataFile(("data\\" + file).c_str(), false);
}

void RemoveRunArchive(const std::string& name) {
    FileSystem::Instance()->RemoveDataFile(("data\\" + name + ".dat").c_str());
}

} // namespace testsupport

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Death tests fork from a process that may hold threads (audio, GL).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Covers boxes raised before the first test starts; the listener sets the hook again for each
    // test.
    Debug::SetMessageBoxHook(testsupport::RecordBox);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::PerTestFolder);
    return RUN_ALL_TESTS();
}
