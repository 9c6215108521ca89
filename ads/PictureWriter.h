#pragma once
// The ad pictures' decode, bounds check and write, off the game's thread. An ad object
// hands its picture over (the ad client's bytes, which stay valid until the next zone
// request or the close: the ad manager waits for the writer before either); the
// writer's thread decodes it in memory, bounds it (1 to kMaxSide pixels a side) and
// writes it through the game's safe save (a temporary beside it, flushed to the system,
// renamed) under the name given, with every folder level of it made, only where nothing
// of that name is on the disk.
// What came of each picture waits in a queue that the ad handler reads on the game's
// thread. The thread writes nothing to the game's log: the reports of the decoders and
// of the save are caught and handed back with the outcome.
//
// Tests may run the writer inline: each picture is done within its hand-over.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ads {

class BannerServerObject;

struct PictureJob {
    BannerServerObject* object = nullptr; // waits for the outcome before it goes
    const uint8_t* data = nullptr;        // the client's, not owned
    size_t size = 0;
    int type = 0;         // kit::adclient::kMediaBmp or kMediaTga
    std::string label;    // the ad's name, for the decoders' reports
    std::string fileName; // the file to make (a game name)
};

enum class PictureOutcome {
    kWritten,
    kNotAPicture, // did not decode, or out of bounds: nothing written
    kNotWritten   // something was there already, or the save failed: nothing written
};

struct PictureResult {
    BannerServerObject* object = nullptr;
    PictureOutcome outcome = PictureOutcome::kNotWritten;
    std::string fileName;
    std::vector<std::string> reports; // caught on the writer's thread
};

class PictureWriter {
public:
    PictureWriter() = default;
    // Finishes the pictures handed over and joins the thread.
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // The thread starts with the first picture handed over.
    void Submit(PictureJob job);
    // The outcomes since the last call, in the order handed over.
    std::vector<PictureResult> TakeResults();
    // Returns once every picture handed over is done.
    void WaitIdle();

    // Test seam: each picture done within Submit, on the caller's thread.
    void SetInline(bool inlineWrites) { runInline = inlineWrites; }

    // One picture's decode, bounds check and save (what the thread does with a job).
    static PictureResult Write(const PictureJob& job);

private:
    void Run();

    bool runInline = false;
    std::thread thread;
    std::mutex lock; // guards the members below
    std::condition_variable changed;
    std::deque<PictureJob> jobs;
    std::vector<PictureResult> results;
    bool writing = false;
    bool stopping = false;
};

} // namespace ads
