// The folders' layering, read from the sources: a folder includes only itself and the
// folders before it in the build's folder order (kit/ first, the subsystems, the in-game
// state, the program, the tools); tests/ and bench/ come last. The platform libraries
// (SDL, OpenGL and libepoxy, Bullet, OpenAL, FFmpeg, Dear ImGui, curl, tinyxml2) are
// included in kit/ only, tinyxml2 also by the menu screens' reader, Dear ImGui also by
// the editor's view files (editor/*View.cpp), and a kit's detail/
// headers by that kit. The tests of a kit part and the
// probes named below may reach under a kit's front door; tests and benches may include
// SDL for their hidden GL windows; nothing else may.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders in layer order (the build's VOSTEK_FOLDERS), then the test code.
std::vector<std::string> LayerOrder() {
    std::vector<std::string> folders;
    std::istringstream list(VOSTEK_FOLDERS);
    for (std::string folder; list >> folder;)
        if (!folder.empty())
            folders.push_back(folder);
    folders.push_back("bench");
    folders.push_back("tests");
    return folders;
}

// The longest folder of `order` that `path` lies in ("kit/gfx/detail/x.h" is in
// kit/gfx, not kit); empty when none.
std::string FolderOf(const std::string& path, const std::vector<std::string>& order) {
    std::string best;
    for (const std::string& folder : order)
        if (path.compare(0, folder.size() + 1, folder + "/") == 0 && folder.size() > best.size())
            best = folder;
    return best;
}

int Rank(const std::string& folder, const std::vector<std::string>& order) {
    return static_cast<int>(std::find(order.begin(), order.end(), folder) - order.begin());
}

bool IsPlatformHeader(const std::string& header) {
    static const std::regex platform(
        R"(^(SDL[^/]*\.h|SDL2/.*|GL/.*|epoxy/.*|bullet/.*|bt[A-Z].*|BulletCollision/.*|BulletDynamics/.*|)"
        R"(LinearMath/.*|AL/.*|libav[a-z]*/.*|libsw[a-z]*/.*|imgui.*|backends/imgui.*|curl/.*|tinyxml2\.h)$)");
    return std::regex_match(header, platform);
}

// The one file outside kit/ that includes a platform library: the menu screens' reader,
// which keeps tinyxml2 behind frontend/menu/XmlParser.h.
bool IsLibraryReader(const std::string& file, const std::string& header) {
    return file == "frontend/menu/XmlParser.cpp" && header == "tinyxml2.h";
}

// The editor's view files draw with Dear ImGui (kit/ui holds its context and backends).
bool IsUiView(const std::string& file, const std::string& header) {
    static const std::regex view(R"(^editor/[A-Za-z]*View\.cpp$)");
    static const std::regex imgui(R"(^imgui[a-z_]*\.h$)");
    return std::regex_match(file, view) && std::regex_match(header, imgui);
}

// Files outside kit/ that probe a kit part below its front door: the graphics check,
// the input probe and the GL benches that time the device itself.
bool IsProbeOf(const std::string& file, const std::string& kitPart) {
    struct Probe {
        const char* file;
        const char* kitPart;
    };
    static const Probe probes[] = {
        {"tools/gfxcheck/", "kit/gfx"},
        {"tools/input-probe/", "kit/input"},
        {"bench/bench_scene.cpp", "kit/gfx"},
        {"bench/bench_animation.cpp", "kit/gfx"},
    };
    for (const Probe& probe : probes)
        if (file.compare(0, std::string(probe.file).size(), probe.file) == 0 &&
            (kitPart.empty() || kitPart == probe.kitPart))
            return true;
    return false;
}

// What one include line of one file breaks, or empty. `file` and the header are paths
// from the source root ("physics/Bike.cpp", "render/Hud.h"); `quoted` is "..." against
// <...>.
std::string CheckInclude(const std::string& file, const std::string& header, bool quoted) {
    const std::vector<std::string> order = LayerOrder();
    const std::string from = FolderOf(file, order);
    if (from.empty())
        return "";
    const bool testCode = from == "tests" || from == "bench" || from == "tools";
    if (!quoted || header.find('/') == std::string::npos) {
        // Tests and benches open their hidden GL windows (and virtual pads) through SDL.
        const bool sdlForTests = testCode && from != "tools" && header.rfind("SDL", 0) == 0;
        if (IsPlatformHeader(header) && from.rfind("kit/", 0) != 0 && file.rfind("tests/kit/", 0) != 0 &&
            !IsProbeOf(file, "") && !sdlForTests && !IsLibraryReader(file, header) &&
            !IsUiView(file, header))
            return from + " includes the platform header <" + header + ">, which only kit/ may";
        return "";
    }
    const std::string to = FolderOf(header, order);
    if (to.empty())
        return "";
    if (Rank(to, order) > Rank(from, order))
        return from + " includes " + header + " from " + to + ", a folder above it";
    const size_t detail = header.find("/detail/");
    if (detail != std::string::npos && to != from && to.rfind("kit/", 0) == 0) {
        const bool ownTest = file.rfind("tests/" + to + "/", 0) == 0;
        if (!(testCode && (ownTest || IsProbeOf(file, to))))
            return from + " includes " + header + ", behind " + to + "'s front door";
    }
    return "";
}

struct Fault {
    std::string where; // "file:line"
    std::string what;
};

std::vector<Fault> CheckTree(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> folders = LayerOrder();
    std::vector<Fault> faults;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if (FolderOf(file, folders) != folder)
                continue; // read once, as part of its own folder
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                if (line.find("include") == std::string::npos)
                    continue;
                std::smatch m;
                if (!std::regex_search(line, m, include))
                    continue;
                const std::string what = CheckInclude(file, m[2].str(), m[1].str() == "\"");
                if (!what.empty())
                    faults.push_back({file + ":" + std::to_string(number), what});
            }
        }
    }
    return faults;
}

} // namespace

TEST(Layering, NoFolderIncludesOneAboveItNorAPlatformHeaderOutsideTheKits) {
    const std::vector<Fault> faults = CheckTree(VOSTEK_SOURCE_DIR);
    for (const Fault& fault : faults)
        ADD_FAILURE() << fault.where << ": " << fault.what;
    EXPECT_TRUE(faults.empty());
}

TEST(Layering, TheRulesOfOneInclude) {
    struct Case {
        const char* file;
        const char* header;
        bool quoted;
        bool allowed;
    } cases[] = {
        {"physics/Bike.cpp", "core/Vector.h", true, true},
        {"physics/Bike.cpp", "physics/Bike.h", true, true},
        {"physics/Bike.cpp", "riders/Character.h", true, false}, // riders come after physics
        {"core/Vector.cpp", "render/Hud.h", true, false},
        {"game/GameParameters.cpp", "ingame/GameBrisan.h", true, false}, // the in-game state is on top
        {"ingame/GameBrisan.cpp", "riders/Character.h", true, true},
        {"physics/Bike.cpp", "ingame/RaceStates.h", true, false},
        {"elements/GameElement.cpp", "ingame/GameBrisan.h", true, false},
        {"ingame/RaceStates.cpp", "game/GameMissions.h", true, true},
        {"app/main.cpp", "ingame/GameBrisan.h", true, true},
        {"kit/gfx/engine.cpp", "kit/io/stream.h", true, true},
        {"kit/io/stream.cpp", "kit/gfx/engine.h", true, false},
        {"kit/gfx/engine.cpp", "core/Debug.h", true, false}, // a kit never includes game code
        {"render/Hud.cpp", "SDL.h", false, false},
        {"core/Debug.cpp", "epoxy/gl.h", false, false},
        {"physics/Vehicle.cpp", "btBulletDynamicsCommon.h", false, false},
        {"kit/phys/world.cpp", "btBulletDynamicsCommon.h", false, true},
        {"core/Debug.cpp", "cstdio", false, true},
        {"render/Scene.cpp", "kit/gfx/detail/device.h", true, false},
        {"tests/kit/gfx/GLDrawTest.cpp", "kit/gfx/detail/device.h", true, true},
        {"tests/render/HudTest.cpp", "kit/gfx/detail/device.h", true, false},
        {"tests/kit/input/PadTest.cpp", "SDL.h", false, true},
        {"tests/render/HudTest.cpp", "SDL.h", false, true}, // its hidden GL window
        {"tests/render/HudTest.cpp", "epoxy/gl.h", false, false},
        {"tools/content/Meshes.cpp", "SDL.h", false, false},
        {"tools/gfxcheck/main.cpp", "kit/gfx/detail/device.h", true, true},
        {"tools/gfxcheck/main.cpp", "kit/audio/detail/mixer.h", true, false},
        {"tests/physics/BikeTest.cpp", "riders/Character.h", true, true},
        {"kit/phys/Ragdoll.cpp", "tinyxml2.h", false, true},
        {"frontend/menu/XmlParser.cpp", "tinyxml2.h", false, true},
        {"frontend/menu/XmlParser.h", "tinyxml2.h", false, false}, // no header shows it
        {"frontend/menu/Menu.cpp", "tinyxml2.h", false, false},
        {"tools/content/ArchiveContent.cpp", "tinyxml2.h", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckInclude(c.file, c.header, c.quoted).empty(), c.allowed)
            << c.file << " -> " << c.header;
}

namespace {

// The headers a file includes with "...", read from the source tree.
std::vector<std::string> QuotedIncludes(const std::string& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> headers;
    std::ifstream in(fs::path(VOSTEK_SOURCE_DIR) / file);
    EXPECT_TRUE(in.good()) << file << " is not in the tree";
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, include))
            headers.push_back(m[1].str());
    }
    return headers;
}

} // namespace

// Pieces of one folder that once called each other: the lower one reaches the higher one
// only through the interface it declares (core/Debug.h's LogPlace, core/RenderWindow.h's
// WindowOwner), or not at all (the missions' unlocks are the missions').
TEST(Layering, TheLowerPieceOfABrokenCircleIncludesNotTheHigherOne) {
    const struct {
        const char* lower;
        const char* higher;
    } pairs[] = {
        {"core/Debug.h", "core/FileSystem.h"},
        {"core/Debug.cpp", "core/FileSystem.h"},
        {"core/Debug.cpp", "core/File.h"},
        {"game/GameParameters.h", "game/GameMissions.h"},
        {"game/GameParameters.cpp", "game/GameMissions.h"},
        {"core/RenderWindow.h", "core/MainApp.h"},
        {"core/RenderWindow.cpp", "core/MainApp.h"},
        {"core/RenderWindow.h", "core/MainFrame.h"},
        {"core/RenderWindow.cpp", "core/MainFrame.h"},
        {"core/MainFrame.h", "core/MainApp.h"},
        {"core/MainFrame.cpp", "core/MainApp.h"},
    };
    for (const auto& pair : pairs) {
        const std::vector<std::string> headers = QuotedIncludes(pair.lower);
        EXPECT_EQ(std::count(headers.begin(), headers.end(), pair.higher), 0)
            << pair.lower << " includes " << pair.higher;
    }
}
