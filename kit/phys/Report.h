#pragma once
// Reports of the physics kit: assertions, errors and warnings, each with a short
// subject, a text, an id, the source place that raised it and, for a report about one
// body (a setter refusing a value), that body, so that the handler can say whose it
// is; the text then holds the refused value. One handler receives
// them; it keeps two enable tables, by id and by source base name + line, and a
// report switched off there is dropped before it reaches the handler's operations.
// Bad input to the kit never crashes: it gets a warning and a safe result.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace kit::phys {

class Body;

struct Report {
    const char* subject;
    const char* text;
    uint32_t id;
    const char* file;
    int line;
    const Body* body = nullptr; // the body the report is about; null for none
};

class ReportHandler {
public:
    virtual ~ReportHandler() = default;
    virtual void Assertion(const Report& report) = 0;
    virtual void Error(const Report& report) = 0;
    virtual void Warning(const Report& report) = 0;

    void SetEnabled(uint32_t id, bool enabled);
    // file is compared by its base name, without folders.
    void SetEnabled(const char* file, int line, bool enabled);
    bool IsEnabled(uint32_t id, const char* file, int line) const;

private:
    std::set<uint32_t> disabledIds;
    std::set<std::pair<std::string, int>> disabledPlaces;
};

// Installs the handler, taking ownership and deleting the previous one; null puts
// back the default handler, which prints to stderr.
void SetReportHandler(ReportHandler* handler);
ReportHandler* GetReportHandler();

// Asked by the kit code; checks the enable tables, then calls the handler.
void ReportAssertion(uint32_t id, const char* subject, const char* text, const char* file, int line);
void ReportError(uint32_t id, const char* subject, const char* text, const char* file, int line);
void ReportWarning(uint32_t id, const char* subject, const char* text, const char* file, int line,
                   const Body* body = nullptr);

// Ids of the kit's own warnings.
enum ReportId : uint32_t {
    kReportNonFinite = 0x7a010001,  // a setter was given NaN or infinity
    kReportOutOfWorld = 0x7a010002, // a dynamic body left the world box
    kReportBadShape = 0x7a010003,   // a shape could not be built from its input
    kReportBadObjectFile = 0x7a010004,
    kReportBadMeshCode = 0x7a010005,
    kReportBadArgument = 0x7a010006,
};

} // namespace kit::phys
