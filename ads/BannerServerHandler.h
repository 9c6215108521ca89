#pragma once
// The ad media downloads. Every ad name a billboard of the level uses has one
// BannerServerObject; stepped once a frame while the level's zone is ready, it asks the
// ad client for the ad's target, the target's media and the media's data, one step a
// frame by its state table, and writes the picture as a texture file of our own naming
// in kDownloadFolder. BannerServerHandler owns the level's objects; leaving the level
// deletes them and the files they wrote.
//
// The server is not trusted. The picture's bytes are decoded in memory and bounded
// (1 to kMaxSide pixels a side) before anything is written; the file's name is ours,
// "ad_<process id>_<run-wide counter>.bmp|.tga", never the server's media name (which
// goes into traces only); the file is written through the game's safe save (a temporary
// beside it, flushed, renamed) and only where nothing of that name is on the disk.
// fileName and ready are set only after the rename, and an object deletes only the file
// it wrote, checked on the disk, never through the archives.
//
// The decode and the write cost milliseconds, so they are the picture writer's, on its
// own thread (ads/PictureWriter.h): the last step hands the picture over, and the
// handler's Update hands each outcome back to its object (ready and fileName change only
// there, on the game's thread). Leaving the level waits for the pictures handed over.
#include "ads/PictureWriter.h"
#include "kit/adclient/adclient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ads {

// The folder of the downloaded pictures (both levels are made).
inline constexpr const char* kDownloadFolder = "data\\pc\\bannerAd\\DownloadTextures\\";
inline constexpr const char* kDownloadPrefix = "ad_";
inline constexpr int kMaxSide = 1024;

// Removes the files of kDownloadFolder whose names carry the id of a process that no
// longer runs (what a crashed run left); gives how many it removed.
int RemoveFilesOfEndedRuns();

class BannerServerObject {
public:
    enum State {
        kStart = 0,
        kWaitingTarget = 1,
        kNoTarget = 2, // final
        kTargetReady = 3,
        kWaitingMedia = 4,
        kNoMedia = 5, // final
        kMediaReady = 6,
        kWaitingData = 7,
        kNoData = 8, // final
        kDataReady = 9,
        kDone = 10 // final
    };

    explicit BannerServerObject(std::string adName);
    // Deletes the file this object wrote.
    ~BannerServerObject();
    BannerServerObject(const BannerServerObject&) = delete;
    BannerServerObject& operator=(const BannerServerObject&) = delete;

    // One step by the state table (dt is not used); a step that fails or waits traces
    // the state.
    void Update(float dt);
    // One impression sample for the object's target; only changes of the result are
    // reported.
    void UpdateTarget(const kit::adclient::ImpressionRecord& record);
    std::string GetFileName() const { return fileName; }
    std::string GetName() const { return name; }
    // What the picture writer made of this object's picture (the handler hands it over).
    void PictureDone(const PictureResult& result);

    // The steps; each does nothing outside its own state.
    bool RequestTarget();
    bool WaitTarget();
    bool RequestMedia();
    bool WaitMedia();
    bool RequestMediaData();
    bool WaitMediaData();
    // Hands the picture to the writer; ready comes with its outcome.
    bool WriteMedia();

    // Read by the billboards.
    int state = kStart;
    bool ready = false;
    uint32_t targetHandle = 0;
    uint32_t mediaHandle = 0;
    int lastUpdateResult = kit::adclient::kResultFailed;

private:
    void TraceHandles() const;

    std::string name;
    std::string fileName;
    std::string mediaName;        // the server's, for the traces
    bool pictureInFlight = false; // handed to the writer, its outcome not yet back
};

class BannerServerHandler {
public:
    static BannerServerHandler* Instance();
    // The pictures in flight land before their objects go.
    ~BannerServerHandler() { FinishPictures(); }

    // The object of that ad name (exact, case-sensitive), made when there is none yet.
    BannerServerObject* AddAdObject(const std::string& adName);
    // Hands the writer's outcomes to their objects, then steps every object in order,
    // only while the ad manager's zone is ready.
    void Update(float dt);
    // Waits for the pictures handed to the writer and deletes every object (and the
    // files they wrote); the list is empty afterwards.
    void RemoveAll();

    // The writer's outcomes so far, handed to their objects.
    void CollectPictures();
    // Waits until the writer has done every picture handed over, then collects them:
    // before the client's data can go (the next zone request, the close).
    void FinishPictures();
    PictureWriter& Writer() { return writer; }

    size_t Count() const { return objects.size(); }
    BannerServerObject* At(size_t index) const { return objects[index].get(); }

private:
    PictureWriter writer; // first: it outlives the objects that wait for it
    std::vector<std::unique_ptr<BannerServerObject>> objects;
};

} // namespace ads
