#pragma once
// Which wave each sound event plays. Bikes of one model share their engine waves,
// riders' voice events share a few blips per rider; every other event has a wave of
// its own name.
#include <string>

namespace content {

constexpr int kBlipsPerRider = 4;

std::string WaveForEvent(const std::string& event);
// A wave that loops seamlessly (engines, wind, aircraft, "... loop").
bool IsLoopWave(const std::string& wave);
// Sound group of an event of the global, voice-over or menu list.
int SoundGroupForEvent(const std::string& event);

} // namespace content
