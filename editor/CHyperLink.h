#pragma once
// A text that is a link: drawn in link colours, underlined, with the hand cursor and
// the address as its tooltip; a click or Space opens the address with the desktop's
// opener (kit::os::OpenUrl, an argument vector: no shell reads the address).
//
// Colour, chosen at each draw: hover when the pointer is over it and kUseHoverColour is
// set; else focus when it is active and kNeverFocusColour is not set; else visited once
// opened; else link.
//
// The opener runs beside the game: Update (once a frame) reaps it. Exit status 0 marks
// the link visited; a failure shows "Can't open link:\n\n" and the text for its result
// through DebugMessageBox: no opener installed (ENOENT) or status 3 give the text for
// 31 (no application), status 2 the text for 2 (file not found), anything else
// "Unknown Error (%d) occurred." with the status or errno.
#include "kit/os/opener.h"

#include <cstdint>
#include <string>

// Starts and reaps the opener; tests install a fake one.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual kit::os::Opening Start(const std::string& address) { return kit::os::OpenUrl(address); }
    virtual bool Poll(int child, int* exitStatus) { return kit::os::PollOpening(child, exitStatus); }
    // The process-wide opener over kit::os.
    static LinkOpener& System();
};

class CHyperLink {
public:
    enum Option : unsigned {
        kUnderline = 1,
        kUseHoverColour = 2,
        kFitToText = 4,
        kOpenOnButtonDown = 8,
        kFocusOnClick = 16,
        kNoHandCursor = 32,
        kNeverFocusColour = 64,
    };
    static constexpr unsigned kDefaultOptions = kUnderline | kFitToText | kFocusOnClick;

    // The results that have texts of their own.
    static constexpr int kFileNotFound = 2;
    static constexpr int kNoAssociation = 31;
    // xdg-open's exit statuses.
    static constexpr int kOpenerFileNotFound = 2;
    static constexpr int kOpenerToolMissing = 3;

    struct Colour {
        uint8_t red, green, blue;
        bool operator==(const Colour&) const = default;
    };
    static constexpr Colour kLinkColour{0, 0, 255};
    static constexpr Colour kFocusColour{0, 128, 128};
    static constexpr Colour kVisitedColour{128, 0, 128};
    static constexpr Colour kHoverColour{255, 0, 0};

    explicit CHyperLink(LinkOpener* opener = &LinkOpener::System()) : opener(opener) {}

    // An empty address takes the text; an empty text shows the address.
    void Attach(const std::string& text, const std::string& address);
    const std::string& Text() const { return text; }
    const std::string& Address() const { return address; }
    unsigned options = kDefaultOptions;

    Colour TextColour() const;
    bool IsUnderlined() const { return options & kUnderline; }
    bool UsesHandCursor() const { return !(options & kNoHandCursor); }

    // What the view reports.
    void PointerOver(bool isOver) { over = isOver; }
    void FocusLost() {
        over = false;
        active = false;
    }
    void ButtonDown();
    void ButtonUp();
    void SpacePressed() { Open(); }

    // Starts the opener (once at a time).
    void Open();
    // Reaps a finished opener: marks the link visited or shows the failure.
    void Update();

    bool IsOver() const { return over; }
    bool IsActive() const { return active; }
    bool IsVisited() const { return visited; }
    bool IsOpening() const { return child >= 0; }

    // The text shown after "Can't open link:\n\n" for a result of the table, and the
    // one for any other status or errno.
    static std::string ResultText(int result);
    static std::string UnknownText(int code);

private:
    void Failed(const std::string& reason);

    LinkOpener* opener;
    std::string text;
    std::string address;
    bool over = false;
    bool active = false;
    bool visited = false;
    int child = -1;
};
