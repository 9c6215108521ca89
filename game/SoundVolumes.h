#pragma once
// The volumes of the eight sound groups from the player's three volumes (music, effects,
// bikes, 0 to 100) and the start-up defaults of each group (0 to 100): music by the music
// volume, the bikes and the computer riders' bikes by the bikes volume, every other group
// by the effects volume. Both game states and the profile's settings set them this way.
void ApplySoundVolumes();
