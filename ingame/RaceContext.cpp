/*
 * Holds the installed race context and falls back to a do-nothing one.
 */
#include "ingame/RaceContext.h"

namespace {

RaceContext nothing;
RaceContext* installed = nullptr;

} // namespace

RaceContext* RaceContext::Get() { return installed ? installed : &nothing; }

void RaceContext::Install(RaceContext* context) { installed = context; }
