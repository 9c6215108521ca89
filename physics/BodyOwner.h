#pragma once
// Whose a physics body is, in words for log lines and checks: "rider 2's bike's chassis",
// "rider 2's bike's crash piece 1", "rider 4's ragdoll bone 3" for the race's bikes and
// riders (read from the installed BikeRoster), otherwise the kind of body its
// properties say: "the track", "a ragdoll bone", "a traffic vehicle", "a game element",
// "a crash piece", and "a body" for one without any of them. A bike nobody rides is
// named by its grid slot ("bike 3's chassis").
#include <string>

namespace kit::phys {
class Body;
}

std::string NameBodyOwner(const kit::phys::Body& body);
