// Level 1's placed elements: every block of its objects.txt that a one-player game
// creates is there.
#include "core/FileSystem.h"
#include "elements/GameElement.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// As the level reads it, from the level's archive.
constexpr const char* kObjectsFile = "<CLP>\\settings\\objects\\objects.txt";
constexpr const char* kLevelArchive = "<LP>\\level01.dat";

// One "DYNAMIC OBJECT START" block: its class, object name and priority.
struct Block {
    std::string className, name;
    int priority = 2;
};

std::string Quoted(const std::string& line) {
    const size_t first = line.find('"'), last = line.rfind('"');
    return first == std::string::npos || last <= first ? "" : line.substr(first + 1, last - first - 1);
}

std::vector<Block> DynamicBlocks(const std::string& text) {
    std::vector<Block> blocks;
    std::istringstream lines(text);
    std::string line;
    bool header = false;
    while (std::getline(lines, line)) {
        if (line.rfind("DYNAMIC OBJECT START", 0) == 0) {
            blocks.emplace_back();
            header = true;
        } else if (header && line.rfind("class type:", 0) == 0) {
            blocks.back().className = Quoted(line).substr(std::string("class ").size());
        } else if (header && line.rfind("[", 0) == 0) {
            blocks.back().name = Quoted(line);
            header = false;
        } else if (!blocks.empty() && line.find("\"priority\"") != std::string::npos) {
            blocks.back().priority = std::stoi(line.substr(line.rfind('"') + 1));
        }
    }
    return blocks;
}

GameElement* Find(const GameBrisan& game, const Block& block) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == block.name && block.className == element->GetClassName())
            return element;
    }
    return nullptr;
}

using PlacedElements = gametest::GameBrisanLevel;

// The level's dynamic blocks as a one-player game reads them: all but those below Low.
std::vector<Block> LevelBlocks() {
    FileSystem::Instance()->AddDataFile(kLevelArchive, true);
    const std::vector<uint8_t> bytes = testsupport::ReadGameFile(kObjectsFile);
    FileSystem::Instance()->RemoveDataFile(kLevelArchive);
    return DynamicBlocks(std::string(bytes.begin(), bytes.end()));
}

TEST_F(PlacedElements, EveryBlockOfObjectsTxtIsCreated) {
    GameBrisan& game = Load();
    const std::vector<Block> blocks = LevelBlocks();
    ASSERT_FALSE(blocks.empty());
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.className + " " + block.name);
        EXPECT_EQ(Find(game, block) != nullptr, block.priority >= 0) << "one player: every priority from Low on";
    }
    Unload();
}

} // namespace
