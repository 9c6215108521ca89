// The HTTP backend of the ad client: our protocol to the configured server over libcurl's
// multi interface. The transfers run on the client's network thread (detail/network.h);
// everything else is the caller's: ADS_NetUpdate takes the finished transfers and judges
// them, so statuses change only inside it, on the caller's thread.
//
//   GET  <base>/v1/zones/<zone>     text/plain: "vostek-ads 1", then "ad ..." lines
//   GET  <base>/v1/media/<crex>     image/bmp (type 4) or image/x-tga (type 5)
//   POST <base>/v1/impressions      "imp <name> <samples> <inView> <maxSize> <angleSum>"
//
// One zone at a time: a new zone request drops the old one with its targets, media and
// data. Targets and media are look-ups in the zone, so their statuses follow it until a
// media's data is requested. Impressions add to per-ad counters; at most one report is in
// flight, at most one per impression period, and the close makes one last report bounded
// by the close's time limit.
//
// [SECTION] state   [SECTION] operations   [SECTION] transfers   [SECTION] impressions
#include "kit/adclient/checks.h"
#include "kit/adclient/detail/backend.h"
#include "kit/adclient/detail/network.h"
#include "kit/adclient/detail/transfer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>

namespace kit::adclient::detail {

namespace {

// The content types that the requests state as expected: a zone must come as text, a media as the
// type its zone line named.
constexpr const char* kZoneType = "text/plain";
constexpr const char* kBmpType = "image/bmp";
constexpr const char* kTgaType = "image/x-tga";
constexpr const char* kProductHeader = "X-Vostek-Product: ";
constexpr const char* kNoExpect = "Expect:"; // a report goes at once, without 100-continue
// The longest single wait in ReportLast, so that the clock and the finished transfers are looked
// at again between short steps.
constexpr int kCloseWaitStepMs = 10;

// [SECTION] state

struct Counters {
    // Sums since the ad's last report was written. ReportText sets them back to zero once they are
    // in the text.
    uint64_t samples = 0;
    uint64_t inView = 0;
    int32_t maxSize = 0;
    double angleSum = 0.0;
};

// The current zone. Handle 0 means none was requested, and even then the status reads pending, so
// code that must tell the two apart checks the handle as well.
struct Zone {
    uint32_t handle = 0;
    std::string name;
    int status = kStatusPending;
    Failure failure = Failure::kNone;
    std::vector<ZoneAd> ads;
};

// An ad by name, not by pointer: it can be asked for while the zone is still pending, and LookUp
// finds the ad anew at each question.
struct Target {
    std::string name;
    uint32_t media = 0;
    // Points into a std::map, whose entries keep their address when others are added.
    // FreeEverything drops the targets before it clears that map.
    Counters* counters = nullptr; // in impressions, which outlives the zone
    bool inZone = false;          // the ready zone holds the ad: its impressions count
};

// A target's media. Until `requested` is set, the data fields mean nothing and the status is that
// of the ad's look-up.
struct Media {
    uint32_t target = 0;
    bool requested = false;
    int dataStatus = kStatusPending;
    Failure dataFailure = Failure::kNone;
    std::vector<uint8_t> data;
};

// Keeps the state of one zone and answers for it from its maps. A request goes through Start to
// the network thread; its outcome comes back through DrainFinished, which hands it to the Finish
// method of its kind, and that one sets the status GetStatus later reads. Initialize has to
// succeed before the other operations, since it makes the network object they use, and NetUpdate
// has to be called again and again, or no status moves on from pending by itself.
class HttpBackend final : public ClientBackend {
public:
    explicit HttpBackend(const ClientSettings& settings) : settings(settings) {}
    // Frees without a last report, which is Close's work. After a Close this finds the members
    // already reset and does nothing more.
    ~HttpBackend() override { FreeEverything(); }

    int Initialize(const AdClientStartup& startup) override;
    int Close() override;
    int NetUpdate() override;
    int GetZoneHeaders(const char* zoneName, uint32_t& zoneHandle) override;
    int GetStatus(uint32_t handle, int& status) override;
    int GetTargetHandle(const char* adName, uint32_t& targetHandle) override;
    int GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle) override;
    int RequestMediaData(uint32_t mediaHandle) override;
    int GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size) override;
    const char* GetMediaName(uint32_t mediaHandle) override;
    int GetMediaType(uint32_t mediaHandle) override;
    int UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle, const ImpressionRecord& record) override;
    Failure FailureOf(uint32_t handle) override;

private:
    // A target's or a media's place in the ready zone: its ad, or why there is none.
    int LookUp(const std::string& name, const ZoneAd*& ad, Failure& failure) const;
    // Tells an unknown handle by `failure`, not by the returned status, which is 0 then.
    int StatusOf(uint32_t handle, Failure& failure) const;
    const ZoneAd* ReadyAdOf(uint32_t mediaHandle) const;

    void Start(Transfer::Kind kind, uint32_t handle, TransferRequest request);
    void Abort(Transfer::Kind kind);
    void DrainFinished();
    void Finished(TransferOutcome& outcome);
    void FinishZone(TransferOutcome& outcome);
    void FinishMedia(TransferOutcome& outcome);
    void FinishReport(const TransferOutcome& outcome);
    void DropZone();
    void FreeEverything();

    std::string ReportText();
    void ReportIfDue();
    void ReportLast();

    ClientSettings settings;
    ServerAddress address;
    // One list shared by the requests, which carry just its pointer; it has to stay until the
    // network object is gone.
    curl_slist* headers = nullptr;
    // Pairs curl_global_init with one cleanup, also when Initialize fails after it.
    bool curlStarted = false;
    std::unique_ptr<NetworkThread> network;
    Zone zone;
    std::unordered_map<uint32_t, Target> targets;
    std::unordered_map<uint32_t, Media> media;
    // Keyed by ad name and kept across zones, so an ad that returns in a later zone goes on adding
    // to the same counters.
    std::map<std::string, Counters> impressions;
    int64_t lastReportMs = 0;
    bool reportInFlight = false;
};

int HttpBackend::Initialize(const AdClientStartup& startup) {
    std::string reason;
    // The address is split and checked before libcurl starts, so a refusal here leaves nothing to
    // undo.
    if (!CheckServerAddress(settings.serverAddress, address, reason)) {
        Log("ads: server address refused (%s): scheme \"%s\", host \"%s\", port \"%s\"", reason.c_str(),
            address.scheme.c_str(), address.host.c_str(), address.port.c_str());
        return kResultFailed;
    }
    if (!CheckStartup(startup))
        return kResultFailed;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log("ads: libcurl did not start");
        return kResultFailed;
    }
    curlStarted = true;
    headers = curl_slist_append(nullptr, (std::string(kProductHeader) + startup.productId).c_str());
    // Appending returns the head of the list, so `headers` already holds both entries. The second
    // pointer only tells whether the append worked; on null the first entry is still owned by
    // `headers` and freed from there.
    curl_slist* withExpect = headers ? curl_slist_append(headers, kNoExpect) : nullptr;
    network = std::make_unique<NetworkThread>(settings.limits);
    if (!withExpect || !network->Start()) {
        Log("ads: no transfers can be made");
        return kResultFailed;
    }
    // The period counts from the start, so the first report waits one full period.
    lastReportMs = NowMs(settings);
    Log("ads: started for %s://%s%s%s", address.scheme.c_str(), address.host.c_str(),
        address.port.empty() ? "" : ":", address.port.c_str());
    return kResultOk;
}

int HttpBackend::Close() {
    network->Stop(); // the last report runs on this thread
    // With zone and media transfers dropped, the wait in ReportLast is for the report alone.
    Abort(Transfer::Kind::kZone);
    Abort(Transfer::Kind::kMedia);
    ReportLast();
    FreeEverything();
    return kResultOk;
}

void HttpBackend::FreeEverything() {
    network.reset(); // joined, its transfers ended, before the headers they use go
    // Before the counters are cleared, because the targets point into them.
    DropZone();
    impressions.clear();
    curl_slist_free_all(headers);
    headers = nullptr;
    if (curlStarted)
        curl_global_cleanup();
    curlStarted = false;
}

// [SECTION] operations

int HttpBackend::NetUpdate() {
    // Before ReportIfDue: a report that ended by now clears reportInFlight here, so the next one
    // can start in this same call.
    DrainFinished();
    ReportIfDue();
    // Asked for last, so outcomes that did arrive are applied even when the call then answers a
    // failure.
    const std::string stall = network->TakeStall();
    if (!stall.empty()) {
        Log("ads: transfers stalled (%s)", stall.c_str());
        return kResultFailed;
    }
    return kResultOk;
}

int HttpBackend::GetZoneHeaders(const char* zoneName, uint32_t& zoneHandle) {
    zoneHandle = 0;
    // Checked before anything is dropped: a refused name leaves the current zone, its targets and
    // its media as they were.
    if (!zoneName || !IsValidName(zoneName)) {
        Log("ads: zone request refused: not a zone name");
        return kResultFailed;
    }
    Abort(Transfer::Kind::kZone);
    Abort(Transfer::Kind::kMedia);
    DropZone();
    // A new handle for each request, even of the same zone name, lets FinishZone tell a late
    // outcome of the old request from this one.
    zone.handle = NextHandle();
    zone.name = zoneName;
    TransferRequest request;
    request.url = address.base + "/v1/zones/" + UrlEncoded(zoneName);
    request.totalTimeoutMs = settings.limits.zoneTimeoutMs;
    request.maxBytes = settings.limits.zoneMaxBytes;
    request.expectedType = kZoneType;
    Start(Transfer::Kind::kZone, zone.handle, request);
    zoneHandle = zone.handle;
    Log("ads: zone %s requested (handle %u)", zone.name.c_str(), zoneHandle);
    return kResultOk;
}

// Pending while the zone is, failed with kZoneFailed when the zone failed, failed with kAbsent
// when the ready zone lacks the ad. `ad` is set only together with kStatusReady.
int HttpBackend::LookUp(const std::string& name, const ZoneAd*& ad, Failure& failure) const {
    ad = nullptr;
    failure = Failure::kNone;
    if (zone.status == kStatusPending)
        return kStatusPending;
    if (zone.status != kStatusReady) {
        failure = Failure::kZoneFailed;
        return kStatusFailed;
    }
    for (const ZoneAd& candidate : zone.ads)
        if (candidate.name == name)
            ad = &candidate;
    if (!ad) {
        failure = Failure::kAbsent;
        return kStatusFailed;
    }
    return kStatusReady;
}

int HttpBackend::StatusOf(uint32_t handle, Failure& failure) const {
    failure = Failure::kNone;
    const ZoneAd* ad = nullptr;
    // Without the test for 0, handle 0 would match the empty zone that stands here before the
    // first request.
    if (handle != 0 && handle == zone.handle) {
        failure = zone.failure;
        return zone.status;
    }
    if (auto target = targets.find(handle); target != targets.end())
        return LookUp(target->second.name, ad, failure);
    if (auto found = media.find(handle); found != media.end()) {
        const int status = LookUp(targets.at(found->second.target).name, ad, failure);
        // A media has two lives: first ready means the ad is in the zone, then, once its data is
        // requested, the status goes back to pending and ends as the data's own. A caller
        // therefore sees ready, pending, ready over one good download.
        if (status != kStatusReady || !found->second.requested)
            return status;
        failure = found->second.dataFailure;
        return found->second.dataStatus;
    }
    failure = Failure::kUnknownHandle;
    return 0;
}

// The result says whether the handle is known, the status how its item stands: a failed zone gives
// kResultOk with kStatusFailed, an unknown handle kResultFailed with kStatusFailed.
int HttpBackend::GetStatus(uint32_t handle, int& status) {
    Failure failure;
    status = StatusOf(handle, failure);
    if (failure == Failure::kUnknownHandle) {
        status = kStatusFailed;
        return kResultFailed;
    }
    return kResultOk;
}

Failure HttpBackend::FailureOf(uint32_t handle) {
    Failure failure;
    StatusOf(handle, failure);
    return failure;
}

int HttpBackend::GetTargetHandle(const char* adName, uint32_t& targetHandle) {
    targetHandle = 0;
    // The zone needs to be requested, not ready. A well-formed name that the zone turns out to
    // lack still gets a handle, whose status then fails.
    if (zone.handle == 0 || !adName || !IsValidName(adName)) {
        Log("ads: target refused: %s", zone.handle == 0 ? "no zone requested" : "not an ad name");
        return kResultFailed;
    }
    // Asking again for the same name gives the same handle, so an ad has one target and one media
    // per zone.
    for (const auto& [handle, target] : targets) {
        if (target.name == adName) {
            targetHandle = handle;
            return kResultOk;
        }
    }
    targetHandle = NextHandle();
    const ZoneAd* ad = nullptr;
    Failure failure;
    // Settled at once if the zone is already ready; for a target made while it is pending,
    // FinishZone does it later.
    const bool inZone = LookUp(adName, ad, failure) == kStatusReady;
    // The index makes the ad's counters if they are new. Entries without samples stay out of the
    // reports.
    targets[targetHandle] = {adName, 0, &impressions[adName], inZone};
    return kResultOk;
}

int HttpBackend::GetTargetMedia(uint32_t targetHandle, uint32_t& mediaHandle) {
    mediaHandle = 0;
    auto target = targets.find(targetHandle);
    if (target == targets.end())
        return kResultFailed;
    // Made on the first call and given out again on later ones; whether the ad is there is not
    // asked here.
    if (target->second.media == 0) {
        target->second.media = NextHandle();
        media[target->second.media].target = targetHandle;
    }
    mediaHandle = target->second.media;
    return kResultOk;
}

// The ad points into zone.ads, so it must not be kept past a change of the zone. Null covers an
// unknown media, a pending or failed zone and an absent ad.
const ZoneAd* HttpBackend::ReadyAdOf(uint32_t mediaHandle) const {
    auto found = media.find(mediaHandle);
    if (found == media.end())
        return nullptr;
    const ZoneAd* ad = nullptr;
    Failure failure;
    LookUp(targets.at(found->second.target).name, ad, failure);
    return ad;
}

int HttpBackend::RequestMediaData(uint32_t mediaHandle) {
    const ZoneAd* ad = ReadyAdOf(mediaHandle);
    if (!ad) {
        Log("ads: media request refused (handle %u): not a ready media", mediaHandle);
        return kResultFailed;
    }
    Media& item = media[mediaHandle];
    // A repeated request while the data is pending or ready succeeds without a second transfer;
    // after a failure it starts over.
    if (item.requested && item.dataStatus != kStatusFailed)
        return kResultOk;
    // Set before Start, so the item is pending with its old failure cleared when the outcome
    // arrives. The target is carried over, as it is the way back to the ad.
    item = {item.target, true, kStatusPending, Failure::kNone, {}};
    TransferRequest request;
    request.url = address.base + "/v1/media/" + std::to_string(ad->crex);
    request.totalTimeoutMs = settings.limits.mediaTimeoutMs;
    // The smaller of the two bounds: with a limit of 1000 bytes and an ad stating 400, the
    // transfer gets 400.
    request.maxBytes = std::min(settings.limits.mediaMaxBytes, ad->bytes);
    request.expectedType = ad->type == kMediaBmp ? kBmpType : kTgaType;
    Start(Transfer::Kind::kMedia, mediaHandle, request);
    Log("ads: media of ad %s requested (handle %u, %zu bytes stated)", ad->name.c_str(), mediaHandle,
        ad->bytes);
    return kResultOk;
}

// Hands out the stored bytes without a copy; they stay in place until the zone is dropped. Ready
// alone is not enough, as a media reads ready before its data was requested.
int HttpBackend::GetAdvertData(uint32_t mediaHandle, const uint8_t*& data, size_t& size) {
    data = nullptr;
    size = 0;
    Failure failure;
    if (StatusOf(mediaHandle, failure) != kStatusReady || !media[mediaHandle].requested)
        return kResultFailed;
    const Media& item = media[mediaHandle];
    data = item.data.data();
    size = item.data.size();
    return kResultOk;
}

const char* HttpBackend::GetMediaName(uint32_t mediaHandle) {
    const ZoneAd* ad = ReadyAdOf(mediaHandle);
    // The text belongs to the zone's ad and goes with the zone.
    return ad ? ad->mediaName.c_str() : "";
}

int HttpBackend::GetMediaType(uint32_t mediaHandle) {
    const ZoneAd* ad = ReadyAdOf(mediaHandle);
    return ad ? ad->type : 0;
}

// [SECTION] transfers

void HttpBackend::Start(Transfer::Kind kind, uint32_t handle, TransferRequest request) {
    request.headers = headers;
    network->Submit(kind, handle, std::move(request));
}

// The thread drops the kind's transfers; their items fail here at once.
void HttpBackend::Abort(Transfer::Kind kind) {
    if (kind == Transfer::Kind::kMedia) {
        for (auto& [handle, item] : media) {
            // Only transfers under way fail. Data that is ready is kept, and a media not yet
            // requested goes on following the zone.
            if (item.requested && item.dataStatus == kStatusPending) {
                item.dataStatus = kStatusFailed;
                item.dataFailure = Failure::kClosed;
            }
        }
    } else if (kind == Transfer::Kind::kZone && zone.status == kStatusPending && zone.handle != 0) {
        zone.status = kStatusFailed;
        zone.failure = Failure::kClosed;
    }
    network->Abort(kind);
}

void HttpBackend::DrainFinished() {
    for (TransferOutcome& outcome : network->TakeFinished())
        Finished(outcome);
}

void HttpBackend::Finished(TransferOutcome& outcome) {
    if (!outcome.started)
        Log("ads: a transfer could not start (handle %u)", outcome.handle);
    switch (outcome.kind) {
    case Transfer::Kind::kZone:
        FinishZone(outcome);
        break;
    case Transfer::Kind::kMedia:
        FinishMedia(outcome);
        break;
    case Transfer::Kind::kReport:
        FinishReport(outcome);
        break;
    }
}

void HttpBackend::FinishZone(TransferOutcome& outcome) {
    // A new zone has another handle, and an aborted one is no longer pending; either way the
    // outcome is ignored.
    if (outcome.handle != zone.handle || zone.status != kStatusPending)
        return; // a zone dropped since
    const std::vector<uint8_t>& body = outcome.body;
    Failure failure = outcome.failure;
    std::string reason;
    if (failure == Failure::kNone) {
        const ZoneLimits limits{settings.limits.zoneMaxAds, settings.limits.mediaMaxBytes};
        const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
        // Parses straight into the zone, which still reads pending, so no look-up sees a
        // half-filled list.
        if (!ParseZone(text, limits, zone.ads, reason))
            failure = Failure::kBadZone;
    }
    zone.failure = failure;
    // Must come before the loop over the targets, because LookUp reads this status.
    zone.status = failure == Failure::kNone ? kStatusReady : kStatusFailed;
    // Targets taken while the zone was pending learn here whether their impressions count.
    for (auto& [handle, target] : targets) {
        const ZoneAd* ad = nullptr;
        Failure absent;
        target.inZone = LookUp(target.name, ad, absent) == kStatusReady;
    }
    if (failure == Failure::kNone) {
        Log("ads: zone %s ready (handle %u): %zu ads, %zu bytes", zone.name.c_str(), zone.handle,
            zone.ads.size(), body.size());
        return;
    }
    // A parse that failed midway may have left some ads behind.
    zone.ads.clear();
    Log("ads: zone %s failed (handle %u): %s%s%s, HTTP status %ld, %zu bytes", zone.name.c_str(), zone.handle,
        FailureName(failure), reason.empty() ? "" : ", ", reason.c_str(), outcome.httpStatus, body.size());
}

void HttpBackend::FinishMedia(TransferOutcome& outcome) {
    auto found = media.find(outcome.handle);
    const ZoneAd* ad = ReadyAdOf(outcome.handle);
    // The media may be gone with its zone, or Abort may have failed it already; a late body must
    // not turn it ready.
    if (found == media.end() || !ad || found->second.dataStatus != kStatusPending)
        return; // dropped or aborted since
    Media& item = found->second;
    Failure failure = outcome.failure;
    std::string reason;
    // The header is looked at only when the transfer went well, so a network failure keeps its own
    // reason in the log.
    if (failure == Failure::kNone && !CheckMediaHeader(outcome.body.data(), outcome.body.size(), ad->type, reason))
        failure = Failure::kBadMedia;
    item.dataFailure = failure;
    item.dataStatus = failure == Failure::kNone ? kStatusReady : kStatusFailed;
    if (failure == Failure::kNone) {
        // The body is moved, so from here on its size has to be read from the item.
        item.data = std::move(outcome.body);
        Log("ads: media of ad %s ready (handle %u): %zu bytes", ad->name.c_str(), outcome.handle, item.data.size());
        return;
    }
    Log("ads: media of ad %s failed (handle %u): %s%s%s, HTTP status %ld, %zu bytes", ad->name.c_str(),
        outcome.handle, FailureName(failure), reason.empty() ? "" : ", ", reason.c_str(), outcome.httpStatus,
        outcome.body.size());
}

// Makes the old target and media handles unknown. The counters stay, so samples not yet reported
// still go out.
void HttpBackend::DropZone() {
    zone = {};
    targets.clear();
    media.clear();
}

// [SECTION] impressions

int HttpBackend::UpdateTarget(uint32_t targetHandle, uint32_t mediaHandle, const ImpressionRecord& record) {
    auto target = targets.find(targetHandle);
    // A media handle of 0 is accepted as none given; another one has to be this target's own.
    if (target == targets.end() || (mediaHandle != 0 && mediaHandle != target->second.media))
        return kResultUnknownHandle;
    if (!target->second.inZone)
        return kResultOk; // counted once the ready zone holds the ad
    Counters& counters = *target->second.counters;
    ++counters.samples;
    if (record.inView != 0)
        ++counters.inView;
    counters.maxSize = std::max(counters.maxSize, record.size);
    // One NaN or infinity would spoil the sum for good, so such an angle is left out while its
    // sample still counts.
    if (std::isfinite(record.angle))
        counters.angleSum += record.angle;
    return kResultOk;
}

// The counters of every ad that has samples, as report lines; the counters start again.
std::string HttpBackend::ReportText() {
    std::string text;
    for (auto& [name, counters] : impressions) {
        if (counters.samples == 0)
            continue;
        char line[160];
        // Two samples, one in view, with sizes 10 and 30 and angles 0.5 and 0.25, give " 2 1 30
        // 0.750" after the name. The name is joined outside the fixed buffer, so its length cannot
        // cut the numbers off.
        std::snprintf(line, sizeof line, " %llu %llu %d %.3f\n",
                      static_cast<unsigned long long>(counters.samples),
                      static_cast<unsigned long long>(counters.inView), counters.maxSize, counters.angleSum);
        text += "imp " + name + line;
        // Cleared when the text is made, not when the server answers: samples counted while the
        // report is under way belong to the next one.
        counters = {};
    }
    return text;
}

void HttpBackend::ReportIfDue() {
    const int64_t now = NowMs(settings);
    // With a period of 60000 and the last report at 5000, 64999 still waits and 65000 goes. The
    // flag is tested before ReportText, which empties the counters.
    if (reportInFlight || now - lastReportMs < settings.limits.impressionPeriodMs)
        return;
    // Set even if there turns out to be nothing to send, so the next look is a full period away.
    lastReportMs = now;
    TransferRequest request;
    request.url = address.base + "/v1/impressions";
    request.totalTimeoutMs = settings.limits.impressionTimeoutMs;
    request.maxBytes = settings.limits.zoneMaxBytes;
    request.postBody = ReportText();
    if (request.postBody.empty())
        return;
    // Handle 0, as a report has no item whose status would change.
    Start(Transfer::Kind::kReport, 0, request);
    reportInFlight = true;
}

void HttpBackend::FinishReport(const TransferOutcome& outcome) {
    // Cleared on success and failure alike, or no further report would start and ReportLast would
    // wait out its bound.
    reportInFlight = false;
    if (outcome.failure != Failure::kNone)
        Log("ads: impression report failed: %s, HTTP status %ld", FailureName(outcome.failure), outcome.httpStatus);
}

// One last report, within the close's bound on the clock (and as the transfer's own
// time limit): a report still in flight is that attempt; otherwise one is started.
void HttpBackend::ReportLast() {
    // Taken first, so the bound also covers the time spent on making the report.
    const int64_t start = NowMs(settings);
    if (!reportInFlight) {
        TransferRequest request;
        request.url = address.base + "/v1/impressions";
        request.totalTimeoutMs = settings.limits.closeBoundMs;
        request.maxBytes = settings.limits.zoneMaxBytes;
        request.postBody = ReportText();
        // Nothing was counted, so the close does not wait at all.
        if (request.postBody.empty())
            return;
        Start(Transfer::Kind::kReport, 0, request);
        reportInFlight = true;
    }
    while (reportInFlight) {
        const int64_t left = settings.limits.closeBoundMs - (NowMs(settings) - start);
        if (left <= 0) {
            Log("ads: the last impression report was cut off at the close");
            return;
        }
        // Near the end the step shrinks to the time left: with 4 ms to go it waits 4, not 10.
        network->Turn(int(std::min<int64_t>(left, kCloseWaitStepMs)));
        // Reaches FinishReport when the report has ended, which clears the flag and so ends the
        // loop.
        DrainFinished();
    }
}

} // namespace

// Only stores the settings; the address check, libcurl and the thread wait for Initialize.
std::unique_ptr<ClientBackend> MakeHttpBackend(const ClientSettings& settings) {
    return std::make_unique<HttpBackend>(settings);
}

} // namespace kit::adclient::detail
