/*
 * Turns each kit report into one line of text and routes it by severity: assertions and errors are
 * shown and then call Debug::Exit, while a warning is passed on and control returns to the kit.
 */
#include "physics/PhysicsError.h"

#include "core/Debug.h"
#include "physics/BodyOwner.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kExitAfterReport = 1;

// The format must take subject, text, id, file and line in that order; snprintf cuts off whatever
// exceeds the buffer.
void Format(char* buffer, size_t size, const char* format, const kit::phys::Report& r) {
    std::snprintf(buffer, size, format, r.subject, r.text, unsigned(r.id), r.file, r.line);
}

} // namespace

void PhysicsError::Assertion(const kit::phys::Report& report) {
    char line[1024];
    Format(line, sizeof(line), "PhysicsAssert: %s: %s id=0x%08x (in %s %d)\n", report);
    // Passed as an argument so a percent sign in the report isn't read as a format.
    DebugMessageBox("%s", line);
    Debug::Exit(kExitAfterReport);
}

void PhysicsError::Error(const kit::phys::Report& report) {
    char line[1024];
    Format(line, sizeof(line), "Physics: %s: %s id=0x%08x (in %s %d)\n", report);
    DebugError("%s", line);
    Debug::Exit(kExitAfterReport);
}

void PhysicsError::Warning(const kit::phys::Report& report) {
    char line[1024];
    if (report.body) {
        const std::string owner = NameBodyOwner(*report.body);
        std::snprintf(line, sizeof(line), "Physics: %s of %s: %s id=0x%08x (in %s %d)\n", report.subject,
                      owner.c_str(), report.text, unsigned(report.id), report.file, report.line);
    } else {
        Format(line, sizeof(line), "Physics: %s: %s id=0x%08x (in %s %d)\n", report);
    }
    DebugWarning("%s", line);
}
