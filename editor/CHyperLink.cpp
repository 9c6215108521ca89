/*
 * Turns pointer, key and frame events into one opener process at a time and reports how it ended.
 * Open starts the process and keeps its number in child; Update polls it, and a non-negative child
 * is what marks the link as busy. Failures from either step go through Failed, with a text from
 * the result table or the unknown-error form.
 */
#include "editor/CHyperLink.h"

#include "core/Debug.h"

#include <cerrno>
#include <cstdio>

namespace {

struct ResultEntry {
    int result;
    const char* text;
};

// ResultText searches this from the top, so the order is free; a number without an entry gets the
// UnknownText form.
const ResultEntry kResultTexts[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

constexpr const char* kOpenFailedPrefix = "Can't open link:\n\n";

} // namespace

LinkOpener& LinkOpener::System() {
    // Made at the first call, so it exists as soon as a CHyperLink constructor's default argument
    // asks for it.
    static LinkOpener system;
    return system;
}

void CHyperLink::Attach(const std::string& newText, const std::string& newAddress) {
    text = newText;
    address = newAddress.empty() ? newText : newAddress;
    // Runs after the address has been settled: an empty text with the address "x" shows "x", and
    // two empty strings leave both empty.
    if (text.empty()) {
        text = address;
    }
}

CHyperLink::Colour CHyperLink::TextColour() const {
    if (over && (options & kUseHoverColour)) {
        return kHoverColour;
    }
    if (active && !(options & kNeverFocusColour)) {
        return kFocusColour;
    }
    return visited ? kVisitedColour : kLinkColour;
}

void CHyperLink::ButtonDown() {
    if (options & kOpenOnButtonDown) {
        Open();
    }
    // Stays set after the release until FocusLost, so it serves TextColour as the focus state as
    // well as letting ButtonUp open the link.
    active = true;
}

void CHyperLink::ButtonUp() {
    if (active && !(options & kOpenOnButtonDown)) {
        Open();
    }
}

void CHyperLink::Open() {
    if (IsOpening()) {
        return;
    }
    kit::os::Opening opening = opener->Start(address);
    if (opening.child < 0) {
        Failed(opening.error == ENOENT ? ResultText(kNoAssociation) : UnknownText(opening.error));
        return;
    }
    child = opening.child;
}

void CHyperLink::Update() {
    int status = 0;
    if (!IsOpening() || !opener->Poll(child, &status)) {
        return;
    }
    // Cleared before the outcome is handled, so the link no longer counts as opening when Failed
    // shows its box.
    child = -1;
    switch (status) {
    case 0:
        visited = true;
        return;
    case kOpenerToolMissing:
        Failed(ResultText(kNoAssociation));
        return;
    case kOpenerFileNotFound:
        Failed(ResultText(kFileNotFound));
        return;
    default:
        Failed(UnknownText(status));
        return;
    }
}

std::string CHyperLink::ResultText(int result) {
    for (const ResultEntry& entry : kResultTexts) {
        if (entry.result == result) {
            return entry.text;
        }
    }
    return UnknownText(result);
}

std::string CHyperLink::UnknownText(int code) {
    // The fixed words take 26 characters and a 32-bit int at most 11, so the text fits with its
    // ending null.
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", code);
    return unknown;
}

void CHyperLink::Failed(const std::string& reason) {
    DebugMessageBox("%s%s", kOpenFailedPrefix, reason.c_str());
}
