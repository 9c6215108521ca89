#pragma once
// kit::input's fed pads: pads whose states the caller sets, in place of the devices,
// for tests and headless tools. With fed pads on, Init starts no SDL subsystem and
// opens no device; Update takes each fed pad's latest state; and PadCount,
// IsPadAttached, GetPadState, GetPadName and IsControllerLayout answer from the fed
// pads by the rules of devices: a detached pad reads as released and keeps its slot,
// attaching it again refills that slot, a new pad is appended. Switching the feed on
// or off shuts every pad down (Init starts again).
#include "kit/input/input.h"

#include <string>

namespace kit::input {

void UseFedPads(bool on);
bool UsingFedPads();
// Appends an attached fed pad reading as released; its slot. -1 without the feed on.
int AddFedPad(const std::string& name = "fed pad", bool controllerLayout = false);
// The state the pad reads from the next Update on (a bad slot is ignored).
void FeedPadState(int index, const PadState& state);
// Unplugs (false) or plugs back (true) a fed pad, seen from the next Update on.
void SetFedPadAttached(int index, bool attached);

} // namespace kit::input
