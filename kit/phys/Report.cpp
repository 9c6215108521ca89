#include "kit/phys/Report.h"

#include "kit/phys/Types.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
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

// Aligned blocks from the global allocator. Two words sit just in front of each aligned
// block: its size class (0 for a block of its own) and the raw pointer.
//
// The physics makes and frees a few hundred small blocks a step (the broad phase's tree
// nodes above all), so blocks of up to kLargestPooled bytes and 16-byte alignment are
// kept on per-thread free lists, one a size class of 16 bytes, and handed out again.
// A thread's lists go back to the global allocator when the thread ends; a block freed
// after that goes straight back. Sanitized builds pool nothing, so every block stays
// the sanitizer's to watch.
constexpr size_t kHeader = 2 * sizeof(void*);
constexpr size_t kClassBytes = 16;
constexpr size_t kLargestPooled = 512;
constexpr size_t kClasses = kLargestPooled / kClassBytes;
#ifdef VOSTEK_SANITIZED
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

void*& ClassWord(void* aligned) { return static_cast<void**>(aligned)[-2]; }
void*& RawWord(void* aligned) { return static_cast<void**>(aligned)[-1]; }
size_t PooledBytes(size_t sizeClass) { return kHeader + sizeClass * kClassBytes; }

struct FreeLists {
    void* heads[kClasses + 1] = {};
    ~FreeLists();
};
thread_local bool listsClosed = false;
thread_local FreeLists lists;

FreeLists::~FreeLists() {
    listsClosed = true;
    for (void*& head : heads) {
        while (head) {
            void* next = *static_cast<void**>(head);
            ::operator delete(head);
            head = next;
        }
    }
}

void* OwnBlock(size_t size, size_t align) {
    char* raw = static_cast<char*>(::operator new(size + align + kHeader));
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kHeader;
    void* aligned = reinterpret_cast<void*>((start + align - 1) & ~(uintptr_t(align) - 1));
    ClassWord(aligned) = nullptr;
    RawWord(aligned) = raw;
    return aligned;
}

void* PooledBlock(size_t sizeClass) {
    void* raw = lists.heads[sizeClass];
    if (raw) {
        lists.heads[sizeClass] = *static_cast<void**>(raw);
    } else {
        raw = ::operator new(PooledBytes(sizeClass));
        if (reinterpret_cast<uintptr_t>(raw) % kClassBytes != 0) {
            ::operator delete(raw);
            return nullptr; // the global allocator aligns less than the pool needs
        }
    }
    void* aligned = static_cast<char*>(raw) + kHeader;
    ClassWord(aligned) = reinterpret_cast<void*>(sizeClass);
    RawWord(aligned) = raw;
    return aligned;
}

void* AlignedAlloc(size_t size, int alignment) {
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    if (kPooling && align == kClassBytes && size <= kLargestPooled && !listsClosed) {
        const size_t sizeClass = size == 0 ? 1 : (size + kClassBytes - 1) / kClassBytes;
        if (void* block = PooledBlock(sizeClass)) {
            return block;
        }
    }
    return OwnBlock(size, align);
}

void AlignedFree(void* block) {
    if (!block) {
        return;
    }
    const size_t sizeClass = reinterpret_cast<size_t>(ClassWord(block));
    void* raw = RawWord(block);
    if (sizeClass == 0 || listsClosed) {
        ::operator delete(raw);
        return;
    }
    *static_cast<void**>(raw) = lists.heads[sizeClass];
    lists.heads[sizeClass] = raw;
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
