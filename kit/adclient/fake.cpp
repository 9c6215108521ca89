// The scripted fake behind the ADS_ operations: handles from the one counter, statuses
// counted down per poll as the script says, every call recorded.
#include "kit/adclient/fake.h"
#include "kit/adclient/detail/backend.h"

#include <map>

namespace kit::adclient::fake {

namespace {

// Plays back a Script in place of a server: SetScript stores the plan, the operations answer from
// it, and Calls or CallsOf show afterwards what was asked. The script and the call list are shared
// by all FakeBackend objects, while handles belong to one backend. A handle keeps an index into
// script.ads, so results, names and bytes come from the script in force at the call, but its
// polling counts are copied when it is made. The usual path is zone, target, media, data request,
// then the advert data. No lock guards the shared state, so calls must not overlap across threads.
Script script;
// Grows with each operation until ClearCalls; closing the backend does not empty it.
std::vector<Call> calls;

// One scripted object: pending for so many polls, then its status.
struct Countdown {
    int pendingPolls = 0;
    int status = kStatusReady;
    // With pendingPolls at 2, the first two polls answer pending and the third and later ones
    // answer status; at 0 the first poll already does.
    int Poll() {
        if (pendingPolls > 0) {
            --pendingPolls;
            return kStatusPending;
        }
        return status;
    }
};

struct Handle {
    enum Kind { kZone, kTarget, kMedia } kind = kZone;
    size_t ad = 0; // index into the script's ads
    Countdown countdown = {};
    // Once set, GetStatus polls data instead of countdown, so one media handle reports first on
    // itself and then on its bytes.
    bool dataRequested = false;
    Countdown data = {};
};

class FakeBackend final : public detail::ClientBackend {
public:
    int Initialize(const AdClientStartup& startup) override {
        int result = script.initializeResult;
        // A scripted failure wins; the start-up record is checked only when the script would let
        // the call succeed.
        if (result == kResultOk && !detail::CheckStartup(startup))
            result = kResultFailed;
        Record({"ADS_Initialize", startup.productId ? startup.productId : "", 0, 0, {}, result});
        return result;
    }
    int Close() override {
        handles.clear();
        Record({"ADS_Close", "", 0, 0, {}, kResultOk});
        return kResultOk;
    }
    int NetUpdate() override { return Record({"ADS_NetUpdate", "", 0, 0, {}, script.netUpdateResult}); }

    int GetZoneHeaders(const char* zone, uint32_t& zoneHandle) override {
        zoneHandle = 0;
        if (script.zoneResult == kResultOk) {
            // A successful zone request invalidates every earlier handle, targets and media
            // included. A scripted failure leaves them usable and gives handle 0.
            handles.clear();
            zoneHandle = Add({Handle::kZone, 0, {script.zonePendingPolls, script.zoneStatus}});
        }
        return Record({"ADS_GetZoneHeaders", zone ? zone : "", zoneHandle, 0, {}, script.zoneResult});
    }

    int GetStatus(uint32_t handle, int& status) override {
        status = 0;
        auto found = handles.find(handle);
        int result = found == handles.end() ? kResultFailed : script.statusResult;
        if (found != handles.end()) {
            Handle& object = found->second;
            // A known handle is polled even when statusResult is a failure, so the countdown still
            // advances. An unknown one fails with status 0.
            status = object.dataRequested ? object.data.Poll() : object.countdown.Poll();
        }
        Call call{"ADS_GetStatus", "", handle, 0, {}, result};
        call.status = status;
        return Record(call);
    }

    // The first ad with the name wins, and each call makes a new handle with a fresh countdown. No
    // zone handle is needed; a name without a match gives 0 and kResultFailed.
    int GetTargetHandle(const char* adName, uint32_t& targetHandle) override {
        targetHandle = 0;
        const std::string name = adName ? adName : "";
        for (size_t i = 0; i < script.ads.size(); ++i) {
            if (script.ads[i].name == name) {
                const Ad& ad = script.ads[i];
                targetHandle = Add({Handle::kTarget, i, {ad.targetPendingPolls, ad.targetStatus}});
                break;
            }
        }
        return Record(
            {"ADS_GetTargetHandle", name, targetHandle, 0, {}, targetHandle ? kResultOk : kResultFailed});
    }

    int GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle) override {
        mediaHandle = 0;
        const Handle* target = Find(targetHandle, Handle::kTarget);
        int result = kResultFailed;
        // The target's countdown is not consulted, so media can be had while the target is still
        // pending.
        if (target) {
            const Ad& ad = script.ads[target->ad];
            result = ad.targetMediaResult;
            if (result == kResultOk)
                mediaHandle = Add({Handle::kMedia, target->ad, {ad.mediaPendingPolls, ad.mediaStatus}});
        }
        return Record({"ADS_GetTargetMedia", "", targetHandle, mediaHandle, {}, result});
    }

    int RequestMediaData(uint32_t mediaHandle) override {
        Handle* media = Find(mediaHandle, Handle::kMedia);
        int result = kResultFailed;
        if (media) {
            const Ad& ad = script.ads[media->ad];
            result = ad.requestDataResult;
            if (result == kResultOk) {
                media->dataRequested = true;
                // A repeated successful request starts the data countdown again from the script's
                // count.
                media->data = {ad.dataPendingPolls, ad.dataStatus};
            }
        }
        return Record({"ADS_RequestMediaData", "", 0, mediaHandle, {}, result});
    }

    int GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size) override {
        data = nullptr;
        size = 0;
        const Handle* media = Find(mediaHandle, Handle::kMedia);
        int result = kResultFailed;
        // Needs an earlier successful RequestMediaData, but not a ready status.
        if (media && media->dataRequested) {
            const Ad& ad = script.ads[media->ad];
            result = ad.advertDataResult;
            if (result == kResultOk) {
                // Points into the script's own bytes without a copy, so the pointer must not be
                // used after SetScript replaces them.
                data = ad.data.data();
                size = ad.data.size();
            }
        }
        return Record({"ADS_GetAdvertData", "", 0, mediaHandle, {}, result});
    }

    const char* GetMediaName(uint32_t mediaHandle) override {
        const Handle* media = Find(mediaHandle, Handle::kMedia);
        Record({"ADS_GetMediaName", "", 0, mediaHandle, {}, media ? kResultOk : kResultFailed});
        // The text also belongs to the script and lasts only until the next SetScript; an unknown
        // handle gives an empty string, not null.
        return media ? script.ads[media->ad].mediaName.c_str() : "";
    }

    int GetMediaType(uint32_t mediaHandle) override {
        const Handle* media = Find(mediaHandle, Handle::kMedia);
        const int type = media ? script.ads[media->ad].mediaType : 0;
        Record({"ADS_GetMediaType", "", 0, mediaHandle, {}, type});
        return type;
    }

    // Only the target handle is checked; the media handle is recorded as given. A bad target
    // answers kResultUnknownHandle, where the other operations use kResultFailed.
    int UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle, const ImpressionRecord& record) override {
        const int result =
            Find(targetHandle, Handle::kTarget) ? script.updateTargetResult : kResultUnknownHandle;
        return Record({"ADS_UpdateTarget", "", targetHandle, mediaHandle, record, result});
    }

private:
    uint32_t Add(const Handle& handle) {
        const uint32_t id = detail::NextHandle();
        handles[id] = handle;
        return id;
    }
    // A handle of the wrong kind counts as unknown. If a handle refers to ad 2 and the new script
    // has two ads, the answer is null; zone handles skip that test, as a script may have no ads.
    Handle* Find(uint32_t id, Handle::Kind kind) {
        auto found = handles.find(id);
        // A script replaced since the handle was given may have fewer ads.
        if (found == handles.end() || found->second.kind != kind ||
            (kind != Handle::kZone && found->second.ad >= script.ads.size()))
            return nullptr;
        return &found->second;
    }
    // Returns the call's own result, so an operation can record and answer in one statement.
    static int Record(const Call& call) {
        calls.push_back(call);
        return call.result;
    }

    std::map<uint32_t, Handle> handles;
};

} // namespace

// Handles already given out stay and refer to the new script's ads by position, not by name.
void SetScript(const Script& newScript) { script = newScript; }
const std::vector<Call>& Calls() { return calls; }
void ClearCalls() { calls.clear(); }

// Returns copies in call order, which stay valid after ClearCalls, unlike references into Calls.
std::vector<Call> CallsOf(const std::string& operation) {
    std::vector<Call> of;
    for (const Call& call : calls)
        if (call.operation == operation)
            of.push_back(call);
    return of;
}

} // namespace kit::adclient::fake

namespace kit::adclient::detail {

std::unique_ptr<ClientBackend> MakeFakeBackend() { return std::make_unique<fake::FakeBackend>(); }

} // namespace kit::adclient::detail
