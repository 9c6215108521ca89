// The output that plays nothing: the fallback when no sound device opens, and, with a
// recording, the test double that notes which voice holds a source.
#include "kit/audio/detail/backend.h"

namespace kit::audio::detail {
namespace {

class Silent : public Backend {
public:
    explicit Silent(std::shared_ptr<Recording> log) : recording(std::move(log)) {}
    int SourceCount() const override { return kRealVoices; }
    void Start(int source, const std::shared_ptr<const Wave>&, const SourceSettings& settings,
               double offset) override {
        Note(source, "source start", float(offset), settings.gain, settings.pitch);
    }
    void Apply(int source, const SourceSettings& settings) override {
        Note(source, "source apply", settings.gain, settings.pitch, 0);
    }
    void Halt(int source) override { Note(source, "source halt", 0, 0, 0); }

private:
    void Note(int source, const char* op, float a, float b, float c) {
        if (recording) {
            RecordedCall call;
            call.voice = -1 - source; // sources are numbered below the voices
            call.op = op;
            call.values[0] = a;
            call.values[1] = b;
            call.values[2] = c;
            recording->calls.push_back(call);
        }
    }
    std::shared_ptr<Recording> recording;
};

} // namespace

std::unique_ptr<Backend> OpenSilent(std::shared_ptr<Recording> recording) {
    return std::make_unique<Silent>(std::move(recording));
}

} // namespace kit::audio::detail
