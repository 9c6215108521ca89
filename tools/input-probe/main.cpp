// input-probe: prints what the game would see of the keyboard and the pads.
//
//   input-probe [--frames N]
//
// Every key message: down/up, the virtual-key code, the live state of the sided keys
// 160-165 and the character the key types with no modifier (Windows-1252). Every pad
// whose state changed: its axes, sliders, points of view and held buttons. Runs until
// the window is closed, or for N frames.
#include "kit/input/input.h"
#include "kit/os/keys.h"
#include "kit/os/os.h"
#include "kit/os/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The live states are read while printing, not taken from the message, so they can already differ
// from it when several messages were waiting.
void PrintKey(const kit::os::Message& message) {
    std::printf(
        "key %-4s 0x%02X%s  live 160-165:", message.type == kit::os::MessageType::KeyDown ? "down" : "up",
        message.key, message.repeat ? " (repeat)" : "");
    for (int key = 160; key <= 165; ++key)
        std::printf(" %d", kit::os::IsKeyDownNow(key) ? 1 : 0);
    int character = kit::os::KeyCharacter(message.key);
    std::printf("  char %d", character);
    // Only printable ASCII is echoed as a glyph. A character such as 228 shows as a number alone,
    // and a control code such as 13 cannot break up the line.
    if (character >= 0x20 && character < 0x7F)
        std::printf(" '%c'", character);
    std::printf("\n");
}

// Compares every byte of the two states, so a field added to PadState is covered without a change
// here. That works only while PadState stays plain data with no pointers.
bool SameState(const kit::input::PadState& a, const kit::input::PadState& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Prints the full state on one line. Centred points of view show as a dash, and only held buttons
// are listed, by their index from 0.
void PrintPad(int index, const kit::input::PadState& state) {
    std::printf("pad %d%s: x %d y %d z %d rx %d ry %d rz %d sliders %d %d pov", index,
                kit::input::IsPadAttached(index) ? "" : " (removed)", state.x, state.y, state.z, state.rx,
                state.ry, state.rz, state.sliders[0], state.sliders[1]);
    for (uint32_t pov : state.pov) {
        if (pov == kit::input::kPovCentred) {
            std::printf(" -");
        } else {
            std::printf(" %u", pov);
        }
    }
    std::printf(" buttons");
    for (int button = 0; button < kit::input::kPadButtons; ++button) {
        if (state.buttons[button])
            std::printf(" %d", button);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    // The loop counts up from 0 and so never meets -1, which means no limit. A value that is not a
    // number reads as 0 and ends the probe before its first pass.
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: input-probe [--frames N]\n");
            return 2;
        }
    }
    std::string error;
    if (!kit::os::StartVideo(&error)) {
        std::fprintf(stderr, "input-probe: no video: %s\n", error.c_str());
        return 1;
    }
    kit::os::WindowDesc desc;
    desc.title = "Vostek input probe";
    desc.width = 640;
    desc.height = 240;
    if (!kit::os::CreateGameWindow(desc, &error)) {
        std::fprintf(stderr, "input-probe: no window: %s\n", error.c_str());
        kit::os::ShutdownVideo();
        return 1;
    }
    kit::os::RaiseAndFocus();
    // Not fatal: the keyboard can still be probed without controllers.
    if (!kit::input::Init())
        std::fprintf(stderr, "input-probe: no game controllers\n");

    // The state last seen for each pad, by pad index. It grows when a new pad turns up and never
    // shrinks.
    std::vector<kit::input::PadState> last;
    bool running = true;
    for (long frame = 0; running && frame != frames; ++frame) {
        kit::os::Message message;
        while (kit::os::PollMessage(&message)) {
            // The queue is still emptied and the pass completed before the loop ends.
            if (message.type == kit::os::MessageType::Close)
                running = false;
            if (message.type == kit::os::MessageType::KeyDown ||
                message.type == kit::os::MessageType::KeyUp) {
                PrintKey(message);
            }
        }
        kit::input::Update();
        for (int pad = 0; pad < kit::input::PadCount(); ++pad) {
            // Pads are visited in rising order, so the vector is at most one entry short here and
            // a single append makes last[pad] valid. The new entry is a default state, so a pad at
            // rest in that state prints only its name.
            if (pad >= static_cast<int>(last.size())) {
                std::printf("pad %d: %s%s\n", pad, kit::input::GetPadName(pad).c_str(),
                            kit::input::IsControllerLayout(pad) ? " (controller layout)" : "");
                last.emplace_back();
            }
            kit::input::PadState state = kit::input::GetPadState(pad);
            if (!SameState(state, last[pad]))
                PrintPad(pad, state);
            last[pad] = state;
        }
        // Shows each line at once even when the output goes to a pipe or a file.
        std::fflush(stdout);
        // Limits the loop to about 200 passes a second, so --frames 1000 takes at least five
        // seconds.
        kit::os::SleepMs(5);
    }
    kit::input::Shutdown();
    kit::os::ShutdownVideo();
    return 0;
}
