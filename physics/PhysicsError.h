#pragma once
// Receives every report of the physics kit and turns it into a debug-log entry.
// Reports switched off in the inherited enable tables (by id, or by source base
// name and line) are dropped before they get here. Assertions show a message box,
// errors log an error; both then stop the program. Warnings are logged and ignored; a
// warning about one body names whose it is (physics/BodyOwner.h), e.g. "Physics:
// Body::SetLinearVelocity of rider 2's bike's chassis: value (nan, 0, 1) is not finite,
// ignored".
#include "kit/phys/Report.h"

class PhysicsError : public kit::phys::ReportHandler {
public:
    // The kit report switched off at start-up.
    static constexpr uint32_t kSilencedId = 0x20c0f7eau;

    void Assertion(const kit::phys::Report& report) override;
    void Error(const kit::phys::Report& report) override;
    void Warning(const kit::phys::Report& report) override;
};
