/*
 * Downloads the picture of each ad name, has it written to a file of its own and reports
 * impressions to the ad client. Each BannerServerObject is a state machine that goes from target
 * to media to data and takes one step per Update. The last step gives a job to the picture writer,
 * and the handler later brings the result back through PictureDone, which makes the file available
 * to the elements. The handler owns the objects, and whoever ends the life of an object or of the
 * client's data must call FinishPictures first. File names carry the process id, so files left
 * behind by ended processes can be told apart and removed.
 */
#include "ads/BannerServerHandler.h"

#include "ads/AdTrace.h"
#include "ads/BannerAdManager.h"
#include "core/FileSystem.h"
#include "kit/os/disk.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>

using namespace kit::adclient;

namespace ads {
namespace {

constexpr const char* kBmpExtension = ".bmp";
constexpr const char* kTgaExtension = ".tga";

// The run-wide counter of the files' names.
int fileCounter = 0;

bool ProcessRuns(long pid) {
    // Zero and negative ids must not reach kill, where they stand for groups of processes.
    if (pid <= 0) {
        return false;
    }
    // Signal 0 delivers nothing and only checks that the process exists. An error other than
    // ESRCH, such as a missing permission, still means that it exists, so its files are kept.
    return pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The process id in "ad_<pid>_<n>.<ext>", or -1 when the name is not one of ours.
long ProcessIdOfFile(const std::string& file) {
    const std::string prefix = kDownloadPrefix;
    if (file.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    const size_t digitsEnd = file.find('_', prefix.size());
    // Nine digits give at most 999999999, which fits a 32-bit long, and the loop below admits
    // digits only, so std::stol cannot throw. For "ad_1234_7.bmp" the second underscore is at
    // index 7 and the result is 1234.
    constexpr size_t kMaxPidDigits = 9;
    if (digitsEnd == std::string::npos || digitsEnd == prefix.size() ||
        digitsEnd - prefix.size() > kMaxPidDigits) {
        return -1;
    }
    for (size_t i = prefix.size(); i < digitsEnd; ++i) {
        if (file[i] < '0' || file[i] > '9') {
            return -1;
        }
    }
    return std::stol(file.substr(prefix.size(), digitsEnd - prefix.size()));
}

// A new name of our own in the download folder.
std::string NewFileName(const char* extension) {
    // The process id keeps programs that share the folder apart and the counter keeps the files of
    // one run apart. It is raised before use, so the first file ends in 1.
    return std::string(kDownloadFolder) + kDownloadPrefix + std::to_string(getpid()) + "_" +
           std::to_string(++fileCounter) + extension;
}

} // namespace

int RemoveFilesOfEndedRuns() {
    int removed = 0;
    const std::string folder = kDownloadFolder;
    for (const std::string& file : kit::os::ListFolder(kit::os::DiskPath(folder), std::string(kDownloadPrefix) + "*")) {
        const long pid = ProcessIdOfFile(file);
        // Skips foreign names, this process's own files and those of other running processes. If
        // an ended run's id now belongs to another process, its files stay until a later clean-up.
        if (pid < 0 || ProcessRuns(pid)) {
            continue;
        }
        if (FileSystem::Instance()->RemoveFile((folder + file).c_str())) {
            AdTrace("DELETED Banner texture of an ended run: %s\n", file.c_str());
            ++removed;
        }
    }
    return removed;
}

// [SECTION] BannerServerObject

BannerServerObject::BannerServerObject(std::string adName) : name(std::move(adName)) {}

BannerServerObject::~BannerServerObject() {
    // The job in the writer points to this object and to its data. Waiting here keeps that pointer
    // valid, and collecting the result fills in fileName, so that the new file is deleted below
    // too.
    if (pictureInFlight) {
        BannerServerHandler::Instance()->FinishPictures();
    }
    if (fileName.empty() || !kit::os::FileExistsOnDisk(fileName)) {
        return;
    }
    if (kit::os::RemoveFile(fileName)) {
        AdTrace("DELETED Banner texture: %s\n", fileName.c_str());
    } else {
        AdTrace("Error deleting Banner texture: %s\n", fileName.c_str());
    }
}

void BannerServerObject::TraceHandles() const {
    AdTrace("[IE Name = %s; IE Handle = %d; CREX Handle = %d]\n", name.c_str(), int(targetHandle),
            int(mediaHandle));
}

// Takes one step per call, so the way from kStart to kDone needs at least seven updates. The step
// methods check the state again and return false when called out of turn.
void BannerServerObject::Update(float /*dt*/) {
    bool stepped = true;
    switch (state) {
    case kStart: stepped = RequestTarget(); break;
    case kWaitingTarget: stepped = WaitTarget(); break;
    case kTargetReady: stepped = RequestMedia(); break;
    case kWaitingMedia: stepped = WaitMedia(); break;
    case kMediaReady: stepped = RequestMediaData(); break;
    case kWaitingData: stepped = WaitMediaData(); break;
    case kDataReady: stepped = WriteMedia(); break;
    default: return; // the final states take no step
    }
    if (!stepped) {
        AdTrace("BannerServerObject::Update() - Error. Status %d\n", state);
    }
}

bool BannerServerObject::RequestTarget() {
    if (state != kStart) {
        return false;
    }
    uint32_t handle = 0;
    if (ADS_GetTargetHandle(name.c_str(), handle) != kResultOk) {
        AdTrace("ADS_GetTargetHandle: ERROR. Request for Inventory Element information failed.\n");
        targetHandle = 0;
        // A final state: Update takes no further step, so this name is not asked for again during
        // the object's life.
        state = kNoTarget;
        TraceHandles();
        return false;
    }
    targetHandle = handle;
    state = kWaitingTarget;
    int status = 0;
    ADS_GetStatus(targetHandle, status);
    return true;
}

bool BannerServerObject::WaitTarget() {
    if (state != kWaitingTarget) {
        return false;
    }
    int status = 0;
    const bool answered = ADS_GetStatus(targetHandle, status) == kResultOk;
    if (answered && status == kStatusReady) {
        state = kTargetReady;
        return true;
    }
    // Pending leaves the state as it is, so the next Update asks again.
    if (answered && status == kStatusPending) {
        return false;
    }
    AdTrace(answered ? "ADS_GetTargetHandle: STATUS. Request for Inventory Element did not return valid data.\n"
                     : "ADS_GetStatus: ERROR. Failed while getting status of a Inventory Element handle.\n");
    // The handles are traced before they are cleared; afterwards the line would show 0 in place of
    // the one that failed.
    TraceHandles();
    targetHandle = 0;
    state = kNoTarget;
    return false;
}

bool BannerServerObject::RequestMedia() {
    if (state != kTargetReady) {
        return false;
    }
    uint32_t handle = 0;
    const int result = ADS_GetTargetMedia(targetHandle, handle);
    // Stored before the result is tested, so that the trace of a failure shows the handle the call
    // gave back.
    mediaHandle = handle;
    if (result != kResultOk) {
        AdTrace("ADS_GetTargetMedia: ERROR. Request for Creative Execution information failed.\n");
        TraceHandles();
        mediaHandle = 0;
        state = kNoMedia;
        return false;
    }
    state = kWaitingMedia;
    return true;
}

bool BannerServerObject::WaitMedia() {
    if (state != kWaitingMedia) {
        return false;
    }
    int status = 0;
    if (ADS_GetStatus(mediaHandle, status) != kResultOk) {
        AdTrace("ADS_GetStatus: ERROR. Failed while getting status of a Creative Execution handle.\n");
        TraceHandles();
        // A zero target handle makes UpdateTarget return at once, so this failure also ends the
        // impression reports.
        targetHandle = 0; // the media handle stays
        state = kNoMedia;
        return false;
    }
    if (status == kStatusReady) {
        AdTrace("ADS_GetTargetMedia: Request for Creative Execution successfully retrieved data.\n");
        TraceHandles();
        state = kMediaReady;
        return true;
    }
    if (status == kStatusPending) {
        return false;
    }
    AdTrace("ADS_GetTargetHeaders: STATUS. Request for Creative Execution did not return valid data.\n");
    TraceHandles();
    // Here only the media handle is dropped. The target handle stays, so impressions are still
    // reported, with media handle 0.
    mediaHandle = 0;
    state = kNoMedia;
    return false;
}

bool BannerServerObject::RequestMediaData() {
    if (state != kMediaReady) {
        return false;
    }
    if (ADS_RequestMediaData(mediaHandle) != kResultOk) {
        AdTrace("ADS_RequestMediaData: ERROR. Request for Ad Media information failed.\n");
        TraceHandles();
        mediaHandle = 0;
        state = kNoData;
        return false;
    }
    AdTrace("ADS_RequestMediaData: Request for Ad Media information succeeded.\n");
    TraceHandles();
    state = kWaitingData;
    return true;
}

// Returns true for each outcome once the state fits, pending and failure included; the state alone
// tells them apart.
bool BannerServerObject::WaitMediaData() {
    if (state != kWaitingData) {
        return false;
    }
    int status = 0;
    if (ADS_GetStatus(mediaHandle, status) != kResultOk) {
        AdTrace("ADS_GetStatus: ERROR. Failed while getting status of a Creative Execution handle.\n");
        TraceHandles();
        targetHandle = 0; // the media handle stays
        state = kNoData;
    } else if (status == kStatusReady) {
        AdTrace("ADS_RequestMediaData: Request for Ad Media successfully retrieved data.\n");
        TraceHandles();
        state = kDataReady;
    } else if (status != kStatusPending) {
        AdTrace("ADS_RequestMediaData: STATUS. Request for Ad Media did not return valid data.\n");
        TraceHandles();
        mediaHandle = 0;
        state = kNoData;
    }
    return true;
}

bool BannerServerObject::WriteMedia() {
    if (state != kDataReady) {
        return false;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (ADS_GetAdvertData(mediaHandle, data, size) != kResultOk || !data) {
        AdTrace("ADS_GetAdvertData: ERROR. Retrieval for Ad Media Data failed.\n");
        TraceHandles();
        state = kNoData;
        mediaHandle = 0;
        return false;
    }
    AdTrace("ADS_GetAdvertData:  Retrieval for Ad Media Data successful.\n");
    // Set before the media type is checked, so an unsupported type ends in kDone as well, but with
    // ready still false. The element then keeps the picture it has.
    state = kDone;
    const int type = ADS_GetMediaType(mediaHandle);
    if (type != kMediaBmp && type != kMediaTga) {
        AdTrace("Media type %d not supported. Exiting. \n", type);
        return false;
    }
    mediaName = ADS_GetMediaName(mediaHandle);
    AdTrace("Writing Ad %s to disk\n", mediaName.c_str());
    PictureJob job;
    job.fileName = NewFileName(type == kMediaBmp ? kBmpExtension : kTgaExtension);
    job.object = this;
    // The bytes are not copied here, they belong to the client. They must stay until the job is
    // finished, which is why InitLevel and Terminate call FinishPictures before the client drops
    // them.
    job.data = data;
    job.size = size;
    job.type = type;
    job.label = name;
    // Must be set before Submit: a writer that runs inline has its result collected just below,
    // and PictureDone would clear the flag too early for a later assignment.
    pictureInFlight = true;
    BannerServerHandler* handler = BannerServerHandler::Instance();
    handler->Writer().Submit(std::move(job));
    handler->CollectPictures(); // a writer that runs inline is done already
    return true;
}

void BannerServerObject::PictureDone(const PictureResult& result) {
    pictureInFlight = false;
    for (const std::string& report : result.reports) {
        // Adds a line end only where the report has none; an empty report becomes a bare line end.
        AdTrace("%s%s", report.c_str(), !report.empty() && report.back() == '\n' ? "" : "\n");
    }
    switch (result.outcome) {
    case PictureOutcome::kWritten:
        // The name is stored only for a written file, so the destructor has nothing to delete
        // after the other outcomes. ready goes with it and lets ApplyAdMediaToObject use the file.
        fileName = result.fileName;
        ready = true;
        return;
    case PictureOutcome::kNotAPicture:
        AdTrace("Ad %s is not a picture of 1 to %d pixels a side. Exiting\n", name.c_str(), kMaxSide);
        return;
    case PictureOutcome::kNotWritten:
        AdTrace("ERROR: Writing Ad %s to disk. Exiting\n", mediaName.c_str());
        return;
    }
}

void BannerServerObject::UpdateTarget(const ImpressionRecord& record) {
    // Without a target there is nothing to report to: the request has not been made yet, or it
    // failed.
    if (targetHandle == 0) {
        return;
    }
    const int result = ADS_UpdateTarget(targetHandle, mediaHandle, record);
    AdTrace("; Handle %u; crExHandle %u; inView(%d); size(%d); angle(%.2f)\n", unsigned(targetHandle),
            unsigned(mediaHandle), int(record.inView), int(record.size), double(record.angle));
    // The error lines appear only when the result changes, so a failure that lasts a hundred
    // samples is logged once, and again if it returns after a success.
    if (result == lastUpdateResult) {
        return;
    }
    lastUpdateResult = result;
    if (result != kResultOk) {
        AdTrace("ADS_UpdateTarget: ERROR. ADS_UpdateTarget execution failing...\n");
        AdTrace("[IE Name = %s; IE Handle = %u; CREX Handle = %u] error=%d\n", name.c_str(), unsigned(targetHandle),
                unsigned(mediaHandle), result);
    }
}

// [SECTION] BannerServerHandler

BannerServerHandler* BannerServerHandler::Instance() {
    static BannerServerHandler handler;
    return &handler;
}

// Elements with the same ad name share one object, and with it one download and one file.
BannerServerObject* BannerServerHandler::AddAdObject(const std::string& adName) {
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->GetName() == adName) {
            AdTrace("FOUND BannerServerHandler::AddAdObject (%d)%s\n", int(i), adName.c_str());
            return objects[i].get();
        }
    }
    // Each object has its own allocation, so the pointers handed out stay valid when the vector
    // grows. They end with RemoveAll.
    objects.push_back(std::make_unique<BannerServerObject>(adName));
    AdTrace("CREATE BannerServerHandler::AddAdObject (%d)%s\n", int(objects.size() - 1), adName.c_str());
    return objects.back().get();
}

void BannerServerHandler::Update(float dt) {
    // Comes before the level test, so results of finished jobs are delivered even while no zone is
    // ready.
    CollectPictures();
    if (!BannerAdManager::Instance()->IsLevelReady()) {
        return;
    }
    for (const auto& object : objects) {
        object->Update(dt);
    }
}

void BannerServerHandler::CollectPictures() {
    for (const PictureResult& result : writer.TakeResults()) {
        // Runs on the thread that collects, so the object's fields are not touched by the writer.
        // The object must still exist, which its destructor ensures by waiting for its job.
        result.object->PictureDone(result);
    }
}

void BannerServerHandler::FinishPictures() {
    // Blocks until the writer has no job left. Collecting first would miss the results of jobs
    // that finish during the wait.
    writer.WaitIdle();
    CollectPictures();
}

void BannerServerHandler::RemoveAll() {
    FinishPictures(); // the files written meanwhile are the objects' to delete
    for (auto& object : objects) {
        object.reset();
    }
    objects.clear();
    objects.shrink_to_fit();
}

} // namespace ads
