#pragma once
// The content builder: writes every generated file of the game into a run folder.
// Each kind of content has one Generate function (one source file each); main runs
// them in order. Paths given to them are disk paths under the run folder.
#include <cstdint>
#include <string>
#include <vector>

namespace packer {
struct Entry;
}

namespace content {

// The folders the game's path aliases name, under the run folder.
inline const char* kProjectFolder = "data/pc";    // "<PP>"
inline const char* kCommonFolder = "data/common"; // "<CP>"
inline const char* kLanguage = "english";
inline const char* kTextureSetFolder = "pc"; // "<TP>" (the start-up texture set)

// The level folders the builder makes ("level%02d" under both folders): the 24 levels
// of the missions (LevelTable.h).
std::vector<int> LevelNumbers();
std::string LevelFolderName(int level);

// Writes through a temporary file renamed over the target, creating the folders.
// False (and a line on stderr) when the file cannot be written.
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteTextFile(const std::string& path, const std::string& text);

// Sounds: wave dictionaries of the global, menu, voice-over and level sounds, and the
// songs (SoundContent.cpp).
bool GenerateSounds(const std::string& outputFolder);
// The sound event settings files "sfx.txt" and "levelsfx.txt" (SoundEvents.cpp).
bool GenerateSoundEvents(const std::string& outputFolder);

// Models under "<PP>models" (ModelContent.cpp).
bool GenerateModels(const std::string& outputFolder);
// The ring-road world, its textures and "TextureDescription.txt" under the first
// level's folder (ModelContent.cpp); no longer run by the builder, since the track's
// world took its place.
bool GenerateRingWorld(const std::string& outputFolder);
// Every level's track, its venue's circuit: edge splines, shade map, collision world
// and cache, render world with its textures (TrackContent.cpp). Each circuit is built
// once and written into the levels that ride it.
bool GenerateTrack(const std::string& outputFolder);
// The flat test level of the bike tests, none of the game's levels: edge splines, shade
// map, collision world and cache, and its "level.txt", under kFlatLevelFolder.
inline const char* kFlatLevelFolder = "data/common/flatlevel";
bool GenerateFlatLevel(const std::string& outputFolder);
// Bikes: per variant a texture dictionary, per model the chassis hull, packed into
// "<PP>\bikes\bikes.dat" (BikeContent.cpp).
bool GenerateBikes(const std::string& outputFolder);
// The archive's bytes (the same every time).
bool BuildBikeArchive(std::vector<uint8_t>& archive);
// The menus' showroom bikes, "<PP>\bikes\menubikes.dat" (GenerateBikes writes it).
bool BuildMenuBikeArchive(std::vector<uint8_t>& archive);

// The rain's drops and sheet under "<PP>\HUD\Textures\" (WeatherContent.cpp).
bool GenerateRainTextures(const std::string& outputFolder);

// The stun gun arc's "blitz.tga" under "<PP>\HUD\Textures\" (LightningContent.cpp).
bool GenerateLightningTexture(const std::string& outputFolder);

// Riders: the model, the rider types' dictionaries and the clips, packed into
// "<PP>\characters\characters.dat" (RiderContent.cpp).
bool GenerateRiders(const std::string& outputFolder);

// The in-game fonts: strip images under "<CP>\misc\fonts\<TP>\" (FontContent.cpp).
bool GenerateFonts(const std::string& outputFolder);

// The objects browser's icons "<CP>\icons\*.bmp" (IconContent.cpp).
bool GenerateIcons(const std::string& outputFolder);

// A file the builder writes: its path under the run folder and its bytes.
struct GeneratedFile {
    std::string path;
    std::vector<uint8_t> bytes;
};
// The menus' pictures under "<PP>\Menu\Screens\<TP>\" and models under
// "<CP>\Menu\Screens\Clumps\", loose (MenuContent.cpp, the same bytes every time).
std::vector<GeneratedFile> MenuContentFiles();
// The 3-D menu scene's objects: the showroom alley under "<CP>\Menu\Objects\Showroom\"
// and its textures under "<PP>\Menu\Objects\<TP>\", loose (MenuContent.cpp).
std::vector<GeneratedFile> MenuObjectFiles();
// Writes both lists into the run folder (Content.cpp).
bool GenerateMenuContent(const std::string& outputFolder);

// The videos under "<PP>\Videos\" (logo1, logo2, soundlogo, intro, attract_mode), the
// loading screen's and the start-up's pictures under "<PP>\Menu\<TP>\" and the credits'
// logo plates under "<PP>\Menu\Screens\Textures\" (VideoContent.cpp).
bool GenerateVideos(const std::string& outputFolder);

// The showroom camera's path "bikeCAM.dff" and "bikeCAM.anm" under
// "<CP>\Menu\Objects\Showroom\" (ShowroomContent.cpp).
bool GenerateShowroomCamera(const std::string& outputFolder);

// The particle sprites under "<PP>\Particles\" (ParticleContent.cpp).
bool GenerateParticles(const std::string& outputFolder);

// The menu screens and macros of data/ (under `dataFolder`), as the entries of the front
// end's "<PP>\Menu\menuxml.dat" and the in-game "<PP>\Menu\ingame_menu.dat"
// (MenuScreenContent.cpp).
bool MenuScreenEntries(const std::string& dataFolder, std::vector<packer::Entry>& frontEnd,
                       std::vector<packer::Entry>& inGame);

// The placed models of level 1's objects.txt (start gantry, grandstand, lamp post,
// house, shed, water tower, windmill with its clip "windmill_turn.anm", the pine and
// the position models of the roadside pines, "forest_roadside.dff", of the far woods,
// "forest_far.dff", and of the hairpin's lamps, "hairpin_lamps.dff") under
// "<LP>\objects\" and their textures (the sprites "tree_sprite" and "lamp_glow" among
// them) under "<LP>\<TP>\", as entries of a level's
// archive: level 1's and those of the levels that copy its objects.txt
// (ElementContent.cpp).
bool ElementEntries(int level, std::vector<packer::Entry>& entries);
// The guide boards "<PP>\items\objects\obstacleguide_left.dff", "_right.dff" and
// "obstacleguide.dff" (both ways), their arrows "<PP>\items\<TP>\obstacleguide.tga"
// and the curve guides' chevrons "cguide_g.tga" and "curveguide2.tga", as entries of
// the items archive (ElementContent.cpp).
bool GuideEntries(std::vector<packer::Entry>& entries);
// The ad billboards "<PP>\items\objects\billboard_simple.dff" (its ad surface atomic 4)
// and "billboard_tall.dff" (atomic 8) with their textures under "<PP>\items\<TP>\", as
// entries of the items archive (AdContent.cpp).
bool AdModelEntries(std::vector<packer::Entry>& entries);
// The default ad pictures "<PP>\BannerAd\Textures\<ad>.bmp" of the ads "TalvernTyres",
// "BrisanOil" and "KolvoCola", and the demo ad server's folder "adserver/" in the run
// folder: its zones "Level1" to "Level8" and the ads' second pictures (AdContent.cpp).
bool GenerateAdContent(const std::string& outputFolder);
// The lens flares' sprites, white with soft alpha edges, as entries of "<PP>\misc\misc.dat":
// "flares\flare_glow.tga", "flare_ring.tga", "flare_hex.tga", "flare_spot.tga"
// (ElementContent.cpp).
void FlareEntries(std::vector<packer::Entry>& entries);

// The road traffic (TrafficContent.cpp): level 1's two routes "<CLP>\objects\traffic_lap.spl"
// and "traffic_hill.spl" as entries of its archive; the vehicles' models, shadows, hulls
// and paints as entries of "<PP>\traffic\traffic.dat".
bool TrafficRouteEntries(std::vector<packer::Entry>& entries);
bool TrafficEntries(std::vector<packer::Entry>& entries);

// The archives the level load adds: the settings files of data/ (under `dataFolder`)
// packed into "settings.dat" and "level01.dat", the weapons into "weapons.dat"
// (WeaponContent.h), the menu screens into the two screen archives, each later level's
// settings and sky into its "level%02d.dat", the others empty (ArchiveContent.cpp).
// The HUD's panels and textures, the entries of "<PP>\hud\hud.dat" (HudContent.cpp).
bool HudEntries(std::vector<packer::Entry>& entries);
bool GenerateArchives(const std::string& outputFolder, const std::string& dataFolder);
// The settings files of a level after the first, made from level 1's under `dataFolder`
// with the values of the level's row, as entries of its archive (LevelContent.cpp).
bool LevelSettingsEntries(int level, const std::string& outputFolder, const std::string& dataFolder,
                          std::vector<packer::Entry>& entries);

} // namespace content
