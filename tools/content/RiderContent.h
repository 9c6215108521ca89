#pragma once
// The riders' content, all from one generator: the skinned rider model at three
// levels ("<PP>\Characters\Male_1\charA.dff" ... "charC.dff"), the six rider types'
// texture dictionaries ("<PP>\Characters\Male_1.dict" ... "Male_6.dict"), a clip
// for every one of the 87 animation slots ("<PP>\Characters\Anims\*.anm"), all
// packed into "<PP>\characters\characters.dat", and the slot table "anims.txt"
// (packed into "settings.dat" beside data/'s global settings), and the menus' six
// showroom riders (model, standing clip and type dictionary each, under
// "Menu\Objects\Riders\male_n\") in the same archive. The tests build the same objects.
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/texture.h"

#include <string>
#include <vector>

namespace content {

constexpr int kRiderLevels = 3;
constexpr int kRiderTypes = 6;
constexpr int kRiderParts = 14; // atomics A to N
constexpr int kAnimationSlots = 87;
// The menus' showroom riders' standing clip (no slot of the table plays it).
inline constexpr const char* kMenuIdleClip = "menu_idle";

// One row of the slot table (the "Male Animations" settings).
struct RiderAnimRow {
    const char* slot; // the settings key, "ANM_RIDE_NORMAL" ...
    std::string file; // "<PP>\Characters\Anims\<clip>.anm"
    bool mirror = false;
    bool delta = false;
    float timeScale = 1.0f;
};

const std::vector<RiderAnimRow>& RiderAnimTable();
// The clip a file of the table holds (its stem, "ride_normal"), as stored (the game
// mirrors and converts deltas when it loads them); null for an unknown stem.
kit::gfx::Animation* MakeRiderClip(const std::string& stem);
// The stem of a table file name.
std::string RiderClipStem(const std::string& file);
// Level 0 ("charA.dff") to 2 ("charC.dff").
kit::gfx::Clump* MakeRiderClump(int level);
// Rider type 0..5's dictionary ("Male_1.dict" ...): the parts' textures in its colours.
kit::gfx::TexDictionary* MakeRiderDictionary(int type);
// The text of "anims.txt".
std::string RiderAnimsText();
// "characters.dat" (the same bytes every time); GenerateRiders (Content.h) writes it.
bool BuildCharacterArchive(std::vector<uint8_t>& archive);

} // namespace content
