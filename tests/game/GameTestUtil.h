#pragma once
// Shared by the game tests: writing and reading one object through the settings
// files, a serializer that changes every value an object describes, a reset of the
// game's singletons, and a save record of the tests' own.
#include "core/Cast.h"
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/Vector.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "game/SettingsFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

// Moves every value it is shown away from where it stood (numbers up, bools flipped).
class AlterAll : public Serializer {
public:
    bool IsWriting() override { return false; }
    bool SerializeQuaternion(const char*, Quaternion& v) override {
        v = Quaternion(v.w + 1.0f, v.x + 1.0f, v.y + 1.0f, v.z + 1.0f);
        return true;
    }
    bool SerializeColor(const char*, Color& v) override {
        v.Set(v.r + 0.25f, v.g + 0.25f, v.b + 0.25f, v.a + 0.25f);
        return true;
    }
    bool SerializeVector3(const char*, Vector3& v) override {
        v = Vector3(v.x + 1.5f, v.y + 1.5f, v.z + 1.5f);
        return true;
    }
    bool SerializeString(const char*, std::string& v) override {
        v += "x";
        return true;
    }
    bool SerializeBool(const char*, bool& v) override {
        v = !v;
        return true;
    }
    bool SerializeFloat(const char*, float& v) override {
        v += 1.5f;
        return true;
    }
    bool SerializeInt(const char*, int& v) override {
        v += 7;
        return true;
    }
    // Values the game can only use within a range change within it.
    bool SerializeIntInRange(const char*, int& v, int low, int high) override {
        v = v < high ? v + 1 : low;
        return true;
    }
    bool SerializeFloatInRange(const char*, float& v, float low, float high) override {
        v = v + 1.5f <= high ? v + 1.5f : low;
        return true;
    }
    bool SerializeObject(const char* name, Object* object) override {
        object->Serialize(*this, name);
        return true;
    }
    bool BeginSection(const char*, const char*) override { return true; }
    bool EndSection() override { return true; }
};

inline void Alter(Object& object, int times = 1) {
    AlterAll alter;
    for (int i = 0; i < times; ++i) {
        object.Serialize(alter, "any");
    }
}

// The settings file text of one object under the name (written in the test folder).
inline std::string WriteText(Object& object, const char* name) {
    Cast cast;
    cast.Add(&object, name);
    SaveSettings(&cast, "", "object.txt", false);
    return testsupport::ReadFile(testsupport::TestFolder() + "/object.txt");
}

inline void ReadText(Object& object, const char* name, const std::string& text) {
    testsupport::WriteFile(testsupport::TestFolder() + "/object.txt", text);
    Cast cast;
    cast.Add(&object, name);
    LoadSettings(&cast, "", "object.txt", false);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The game's singletons back at their constructor values, the save records reset.
inline void ResetGame() {
    *GameParameters::Instance() = GameParameters();
    *GameMissions::Instance() = GameMissions();
    *LevelSettings::Instance() = LevelSettings();
    GameParameters::Instance()->GetSaveData(true)->Reset();
    GameParameters::Instance()->GetSaveData(false)->Reset();
}

// A save record of the test's own whose second profile is current: the first one,
// left alone, shows what a call on the current profile does not touch.
class SecondProfileRecord : public ::testing::Test {
protected:
    void SetUp() override {
        record = std::make_unique<SaveData>();
        record->currentProfile = 1;
    }
    SaveProfile& Current() { return record->GetCurrentProfile(); }
    std::unique_ptr<SaveData> record;
};

} // namespace gametest
