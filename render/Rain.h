#pragma once
// Rain round its position (the frame keeps it at the camera): falling streaks in a box,
// a pulsing fog sphere, rain sheets drifting across the screen and drops running down
// it. Its intensity moves at `fadeSpeed` per second between 0 and 1 (the frame makes it
// fall inside tunnels); sphere and drops show only above 0.8. All Rain objects share
// the two textures "<PP>\HUD\Textures\rain1.tga" (a 2 x 2 atlas of drops) and
// "rain2.tga" (the sheet), loaded by the first and deleted by the last.
//
// Streaks respawn from a generator of their own (32-bit state from 0x12345678: rotate
// left by 1, times 22695477, plus 1; the value drawn is the state's top 16 bits); drops
// and sheets from the game's generator (Rand, Random01). Counts from a file are checked: a negative one
// reads as 0, more than kMaxParticles streaks or kMaxDrops drops are capped, "Num Sheets"
// at 3, each with a warning.
#include "core/Color.h"
#include "core/RenderObject.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class Texture;

class Rain : public RenderObject {
public:
    static constexpr int kMaxParticles = 65536;
    static constexpr int kMaxDrops = 256;
    static constexpr int kMaxSheets = 3;
    static constexpr int kFirstPassDrops = 15;
    static constexpr float kVirtualScreen = 800.0f; // drops live on an 800 x 800 screen
    static constexpr float kShowAbove = 0.8f;       // the intensity above which drops and sphere show
    static constexpr uint32_t kStreakSeed = 0x12345678u;

    struct Drop {
        float x = 0, y = 0;
        float life = 0, lifeAtStart = 1;
        float width = 0, height = 0;
        float u = 0, v = 0;
    };
    struct Sheet {
        float x = 0, y = 0;
        float xSpeed = 0, ySpeed = 0;
        float xAcceleration = 0, yAcceleration = 0;
        float endTime = 0;
    };

    Rain();
    ~Rain() override;
    Rain(const Rain&) = delete;
    Rain& operator=(const Rain&) = delete;

    const char* GetClassName() const override { return "Rain"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Loads the shared textures when missing, checks the counts and respawns everything.
    void Init();
    void Update(float dt) override;
    void Render() override;
    // The fog sphere round the position (72 vertices, 432 indices).
    void RenderSphere(float radius, bool zTest);

    // The streak generator's next value (0 to 65535).
    int NextStreakRandom();
    void RespawnStreak(int i);
    void RespawnDrop(int k);
    void RespawnSheet(int k);

    static int LiveCount() { return liveCount; }
    static Texture* DropsTexture() { return dropsTexture; }
    static Texture* SheetTexture() { return sheetTexture; }

    // Settings.
    int numParticles = 1000;
    Vector3 particleDirection{0, -1, 0};
    float particleSpeed = 2.0f;
    float particleLength = 5.0f;
    float areaX = 30.0f, areaZ = 30.0f;
    float startHeight = 10.0f, startHeightRandom = 2.0f;
    float minimumHeight = -5.0f;
    Color startColor = Color::FromBytes(30, 100, 160, 75);
    Color endColor = Color::FromBytes(60, 120, 200, 150);
    bool displaySphere = true;
    float fogFrequency = 10.0f, fogTimeSpeed = 2.0f, fogPositionSpeed = 0.2f;
    Color fogColor = Color::FromBytes(84, 92, 103, 200);
    int numDrops = 20;
    float dropsScale = 1.0f;
    int numSheets = 3;
    float sheetAlpha = 1.0f, sheetMoveScale = 3.0f;

    float fogClock = 0.0f;
    float intensity = 1.0f;
    float fadeSpeed = 0.0f; // per second; the frame sets it
    std::vector<Vector3> particles;
    std::vector<Drop> drops;
    Sheet sheets[kMaxSheets];

private:
    void ClampCounts();
    void RenderStreaks();
    void RenderSheets(float sx, float sy);
    void RenderDrops(float sx, float sy);

    uint32_t streakState = kStreakSeed;
    static int liveCount;
    static Texture* dropsTexture;
    static Texture* sheetTexture;
};
