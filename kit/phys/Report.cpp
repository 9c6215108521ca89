#include "kit/phys/Report.h"

#include "kit/phys/Types.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kit::phys {
namespace {

const char* BaseName(const char* file) {
    if (!file) {
        return "";
    }
    const char* base = file;
    for (const char* p = file; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

class StderrHandler : public ReportHandler {
public:
    void Assertion(const Report& r) override { Print("assertion", r); }
    void Error(const Report& r) override { Print("error", r); }
    void Warning(const Report& r) override { Print("warning", r); }

private:
    static void Print(const char* kind, const Report& r) {
        std::fprintf(stderr, "kit::phys %s: %s: %s id=0x%08x (in %s %d)\n", kind, r.subject, r.text,
                     unsigned(r.id), BaseName(r.file), r.line);
    }
};

std::unique_ptr<ReportHandler>& Handler() {
    static std::unique_ptr<ReportHandler> handler(new StderrHandler);
    return handler;
}

enum class Kind { Assertion, Error, Warning };

void Dispatch(Kind kind, uint32_t id, const char* subject, const char* text, const char* file, int line,
              const Body* body = nullptr) {
    ReportHandler* handler = GetReportHandler();
    if (!handler->IsEnabled(id, file, line)) {
        return;
    }
    Report report{subject ? subject : "", text ? text : "", id, BaseName(file), line, body};
    switch (kind) {
    case Kind::Assertion:
        handler->Assertion(report);
        break;
    case Kind::Error:
        handler->Error(report);
        break;
    case Kind::Warning:
        handler->Warning(report);
        break;
    }
}

// Aligned blocks from the global allocator: over-allocate by the alignment plus 15
// bytes and keep the raw pointer just in front of the aligned block.
void* AlignedAlloc(size_t size, int alignment) {
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    char* raw = static_cast<char*>(::operator new(size + align + 15));
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    uintptr_t aligned = (start + align - 1) & ~(uintptr_t(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void AlignedFree(void* block) {
    if (block) {
        ::operator delete(static_cast<void**>(block)[-1]);
    }
}

} // namespace

void UseProgramAllocator() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        btAlignedAllocSetCustomAligned(AlignedAlloc, AlignedFree);
    }
}

void ReportHandler::SetEnabled(uint32_t id, bool enabled) {
    if (enabled) {
        disabledIds.erase(id);
    } else {
        disabledIds.insert(id);
    }
}

void ReportHandler::SetEnabled(const char* file, int line, bool enabled) {
    std::pair<std::string, int> key(BaseName(file), line);
    if (enabled) {
        disabledPlaces.erase(key);
    } else {
        disabledPlaces.insert(key);
    }
}

bool ReportHandler::IsEnabled(uint32_t id, const char* file, int line) const {
    if (disabledIds.count(id)) {
        return false;
    }
    return disabledPlaces.empty() || !disabledPlaces.count({BaseName(file), line});
}

void SetReportHandler(ReportHandler* handler) { Handler().reset(handler ? handler : new StderrHandler); }

ReportHandler* GetReportHandler() { return Handler().get(); }

void ReportAssertion(uint32_t id, const char* subject, const char* text, const char* file, int line) {
    Dispatch(Kind::Assertion, id, subject, text, file, line);
}
void ReportError(uint32_t id, const char* subject, const char* text, const char* file, int line) {
    Dispatch(Kind::Error, id, subject, text, file, line);
}
void ReportWarning(uint32_t id, const char* subject, const char* text, const char* file, int line,
                   const Body* body) {
    Dispatch(Kind::Warning, id, subject, text, file, line, body);
}

} // namespace kit::phys
