#include "ads/PictureWriter.h"

#include "ads/BannerServerHandler.h"
#include "core/Debug.h"
#include "core/File.h"
#include "kit/adclient/adclient.h"
#include "kit/gfx/image.h"
#include "kit/os/disk.h"
#include "render/ImageReadTGA.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace ads {
namespace {

// The reports caught while this thread writes a picture.
thread_local std::vector<std::string>* caughtReports = nullptr;

void CatchReport(const char* text) {
    if (caughtReports) {
        caughtReports->push_back(text);
    }
}

// True when nothing at all, not even a link that leads nowhere, has that game name.
bool NothingOnDiskAt(const std::string& name) {
    struct stat info {};
    return lstat(kit::os::DiskPath(name).c_str(), &info) != 0 && errno == ENOENT;
}

bool DecodesWithinBounds(const PictureJob& job) {
    kit::gfx::Image* image = job.type == kit::adclient::kMediaBmp
                                 ? kit::gfx::BMPDecode(job.data, job.size, job.label.c_str())
                                 : DecodeTGA(job.data, job.size, job.label.c_str());
    if (!image) {
        return false;
    }
    const bool within = image->width >= 1 && image->width <= kMaxSide && image->height >= 1 &&
                        image->height <= kMaxSide;
    kit::gfx::ImageDestroy(image);
    return within;
}

// Makes every folder level of the file's name that is not there yet.
bool MakeFoldersFor(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(kit::os::DiskPath(name)).parent_path();
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    return std::filesystem::is_directory(folder, failure);
}

// The safe save of a new file: a download, fetched again when lost, so the rename does
// not wait for the disk. A failed save leaves nothing of that name.
bool SaveNew(const PictureJob& job) {
    if (!MakeFoldersFor(job.fileName) || !NothingOnDiskAt(job.fileName)) {
        return false;
    }
    StdFile file;
    file.SetSyncToDisk(false);
    if (!file.Open(job.fileName.c_str(), "wb")) {
        return false;
    }
    const bool wrote = file.Write(job.data, int(job.size)) == int(job.size);
    return file.Close() && wrote;
}

} // namespace

PictureResult PictureWriter::Write(const PictureJob& job) {
    PictureResult result;
    result.object = job.object;
    result.fileName = job.fileName;
    caughtReports = &result.reports;
    Debug::CatchThreadReports(CatchReport);
    if (!DecodesWithinBounds(job)) {
        result.outcome = PictureOutcome::kNotAPicture;
    } else if (!SaveNew(job)) {
        result.outcome = PictureOutcome::kNotWritten;
    } else {
        result.outcome = PictureOutcome::kWritten;
    }
    Debug::CatchThreadReports(nullptr);
    caughtReports = nullptr;
    return result;
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

void PictureWriter::Submit(PictureJob job) {
    std::unique_lock<std::mutex> held(lock);
    if (!runInline && !thread.joinable()) {
        try {
            thread = std::thread(&PictureWriter::Run, this);
        } catch (const std::system_error&) {
            runInline = true; // no thread to be had: the pictures are written in the frame
        }
    }
    if (runInline) {
        held.unlock();
        PictureResult result = Write(job);
        held.lock();
        results.push_back(std::move(result));
        return;
    }
    jobs.push_back(std::move(job));
    changed.notify_all();
}

std::vector<PictureResult> PictureWriter::TakeResults() {
    std::vector<PictureResult> taken;
    std::lock_guard<std::mutex> held(lock);
    taken.swap(results);
    return taken;
}

void PictureWriter::WaitIdle() {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [this] { return jobs.empty() && !writing; });
}

void PictureWriter::Run() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        changed.wait(held, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) {
            return; // stopping, with every picture done
        }
        PictureJob job = std::move(jobs.front());
        jobs.pop_front();
        writing = true;
        held.unlock();
        PictureResult result = Write(job);
        held.lock();
        results.push_back(std::move(result));
        writing = false;
        changed.notify_all();
    }
}

} // namespace ads
