/*
 * Starts and stops the ad client, fetches the zone of each level and drives the downloads frame by
 * frame. Initialize comes first: while enabled is false, InitLevel and Update return at once.
 * InitLevel blocks until the zone is ready, has failed or has run out of polls, and sets
 * levelReady, which the handler and the elements test before they do their work. Update pumps the
 * client and then steps the ad objects; ExitLevel deletes those objects and closes the gate again.
 * The end of the file installs this manager and registers the element class.
 */
#include "ads/BannerAdManager.h"

#include "ads/AdTrace.h"
#include "ads/BannerAdElement.h"
#include "ads/BannerServerHandler.h"
#include "core/Debug.h"
#include "core/Registries.h"
#include "core/SettingsManager.h"
#include "core/StartupConfig.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace kit::adclient;

namespace ads {
namespace {

constexpr const char* kConfigFile = "data\\pc\\config.txt";
constexpr const char* kZonePrefix = "Level";

bool firstLevel = true;

// Our key blob: its length word, a key header ("RSA1", the modulus's bits, the
// exponent's bytes), a 128-byte modulus and the exponent. The client checks its form
// and never sends it.
constexpr size_t kModulusBytes = 128;
constexpr uint32_t kModulusBits = kModulusBytes * 8;
constexpr uint32_t kExponent = 65537;

// Writes five words, the 128 modulus bytes and one more word: 20 + 128 + 4 = 152 bytes. The index
// is not checked, so kKeyBlobBytes must not be smaller than that.
std::array<uint8_t, kKeyBlobBytes> MakeKeyBlob() {
    std::array<uint8_t, kKeyBlobBytes> blob{};
    size_t at = 0;
    auto word = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // The low byte goes first whatever the machine's own order, so 0x31415352 is stored as
            // 0x52 0x53 0x41 0x31, which reads "RSA1".
            blob[at++] = uint8_t(value >> (8 * i));
        }
    };
    word(uint32_t(kKeyBlobBytes));
    word(0x31415352u); // "RSA1"
    word(kModulusBits);
    word(sizeof kExponent);
    word(0);
    uint32_t seed = 0x766f7374u; // a fixed odd modulus of our own
    // The seed is fixed and the arithmetic wraps at 32 bits, so every run builds the same bytes.
    for (size_t i = 0; i < kModulusBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        blob[at++] = uint8_t(seed >> 24);
    }
    // The modulus is stored low byte first. Setting the top bit of its last byte makes it a full
    // 1024 bits long, and setting the low bit of its first byte makes it odd.
    blob[at - 1] |= 0x80u;
    blob[at - kModulusBytes] |= 0x01u;
    word(kExponent);
    return blob;
}

// The client's own log lines are trace: the manager logs its one line per failure.
void TraceClientLine(const char* line) { AdTrace("%s", line); }

void RealSleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace

const uint8_t* KeyBlob() {
    // Built at the first call and kept until the program ends, so the pointer handed to the client
    // stays valid.
    static const std::array<uint8_t, kKeyBlobBytes> blob = MakeKeyBlob();
    return blob.data();
}

BannerAdManager* BannerAdManager::Instance() {
    static BannerAdManager manager;
    return &manager;
}

bool BannerAdManager::IsFirstLevel() { return firstLevel; }

void BannerAdManager::SetClientSettings(std::optional<ClientSettings> settings) { clientSettings = std::move(settings); }
void BannerAdManager::SetSleeper(Sleeper newSleeper) { sleeper = newSleeper; }

// Leaves the injected client settings and sleeper in place and does not close the client;
// Terminate does that.
void BannerAdManager::Reset() {
    zoneHandle = 0;
    adElements.clear();
    enabled = false;
    levelReady = false;
    firstLevel = true;
}

// The shell has read its screen keys and cleared the settings again; the main program
// loads them anew after this, so the file is loaded here for the one key and cleared.
std::string BannerAdManager::ConfiguredAddress() {
    // A variable that is set but empty also wins: the address is then empty, Initialize picks the
    // null backend, and the start-up file is not read.
    if (const char* fromEnvironment = std::getenv(kServerEnvironment)) {
        return fromEnvironment;
    }
    SettingsManager* settings = SettingsManager::Instance();
    if (!settings->LoadSettings(kConfigFile)) {
        return {};
    }
    std::string address;
    if (HasStartupKey(StartupKeys::kAdServer)) {
        address = GetStartupString(StartupKeys::kAdServer);
    }
    settings->Clear();
    return address;
}

bool BannerAdManager::Initialize() {
    ClientSettings settings;
    if (clientSettings) {
        settings = *clientSettings;
    } else {
        settings.serverAddress = ConfiguredAddress();
        settings.backend = settings.serverAddress.empty() ? Backend::kNull : Backend::kHttp;
    }
    RemoveFilesOfEndedRuns();
    // The log hook and the settings are put in place before ADS_Initialize, so that the start
    // already runs with them.
    SetLogHook(TraceClientLine);
    Configure(settings);
    AdClientStartup startup;
    startup.productId = kProductId;
    startup.keyBlob = KeyBlob();
    startup.flags = kStartupFlags;
    if (ADS_Initialize(startup) != kResultOk) {
        AdTrace("ADS_Initialize: ERROR. ADS_Initialize failed.\n");
        // With no server named, a failed start goes to the trace only. The warning is kept for a
        // run that was meant to have ads.
        if (settings.backend != Backend::kNull) {
            DebugWarning("BannerAdManager::Initialize - the ad client did not start; no ads in this run\n");
        }
        enabled = false;
        return false;
    }
    enabled = true;
    AdTrace("ADS_Initialize: success. SKU ID: %s\n", kProductId);
    return true;
}

void BannerAdManager::Terminate() {
    BannerServerHandler::Instance()->FinishPictures(); // the client's data goes with the close
    ADS_Close();
    zoneHandle = 0;
    enabled = false;
}

// A failure is only traced and the callers carry on, so one bad pump does not stop a level or a
// frame.
void BannerAdManager::NetUpdate() {
    if (ADS_NetUpdate() != kResultOk) {
        AdTrace("ADS_NetUpdate: ERROR. ADS_NetUpdate failed.\n");
    }
}

int BannerAdManager::PollZone() {
    NetUpdate();
    int status = 0;
    if (ADS_GetStatus(zoneHandle, status) != kResultOk) {
        AdTrace("ADS_GetStatus: ERROR. Failed while getting status of a zone handle.\n");
        AdTrace("g_hZone = %d]\n", int(zoneHandle));
    } else if (status == kStatusReady) {
        AdTrace("ADS_STATUS_OBJECT_READY\n");
    } else if (status != kStatusPending) {
        AdTrace("ADS_GetZoneHeaders: STATUS. Could not successfully retrieve Zone information.\n"
                "g_hZone = %d status=%d]\n",
                int(zoneHandle), status);
    }
    return status;
}

void BannerAdManager::ReportZoneFailure(const std::string& zone, const char* reason) {
    DebugWarning("BannerAdManager::InitLevel - no ads in zone %s: %s\n", zone.c_str(), reason);
}

bool BannerAdManager::InitLevel(int level) {
    if (!enabled) {
        AdTrace("Banner Ad Manager not initialized. Returning\n");
        return false;
    }
    BannerServerHandler::Instance()->FinishPictures(); // the zone request drops the client's data
    // firstLevel turns false only when a zone has become ready, so a level that follows nothing
    // but failed ones still counts as the first.
    if (!firstLevel) {
        NetUpdate();
    }
    const std::string zone = kZonePrefix + std::to_string(level);
    AdTrace("Banner Ad: InitLevel loading %s\n", zone.c_str());
    if (ADS_GetZoneHeaders(zone.c_str(), zoneHandle) != kResultOk) {
        AdTrace("ADS_GetZoneHeaders: ERROR. Request for Zone information failed.\n");
        AdTrace("[Zone Name = %s]\n", zone.c_str());
        ReportZoneFailure(zone, "the request was refused");
        levelReady = false;
        return false;
    }
    AdTrace("ADS_GetZoneHeaders: Request for Zone information successfully submitted.\n");
    AdTrace("[Zone Name = %s; g_hZone = %d]\n", zone.c_str(), int(zoneHandle));

    int status = 0;
    // Sleeps at most 200 x 10 ms = 2 seconds in total, and the calling thread is blocked for that
    // time. Each poll pumps the client first, since the status is read from what the pump has
    // taken in.
    for (int poll = 0; poll < kZonePolls; ++poll) {
        status = PollZone();
        ADS_GetStatus(zoneHandle, status);
        if (status != kStatusPending) {
            break; // ready, or failed: waiting longer changes nothing
        }
        (sleeper ? sleeper : RealSleep)(kZonePollSleepMs);
    }
    if (status != kStatusReady) {
        AdTrace("BannerAdManager::InitLevel: FAILED %d times. Exiting\n", kZonePolls);
        const Failure failure = FailureOf(zoneHandle);
        // A zone that is still pending has only run out of time, so it gets a reason of its own
        // instead of the client's failure name.
        ReportZoneFailure(zone, status == kStatusPending ? "not ready in time" : FailureName(failure));
        levelReady = false;
        return false;
    }
    AdTrace("ADS_STATUS_OBJECT_READY\n");
    // From here on BannerServerHandler::Update steps the ad objects and the elements may put on
    // downloaded pictures.
    levelReady = true;
    if (!firstLevel) {
        NetUpdate();
    }
    firstLevel = false;
    return false;
}

void BannerAdManager::Update(float dt) {
    if (!enabled) {
        return;
    }
    // The pump runs before the handler, so the objects' steps this frame see what the client has
    // just taken in.
    NetUpdate();
    BannerServerHandler::Instance()->Update(dt);
    int status = 0;
    ADS_GetStatus(zoneHandle, status);
}

void BannerAdManager::ExitLevel() {
    // Elements keep plain pointers to the objects deleted here, so none may update or report
    // afterwards until it has looked up its ad object again.
    BannerServerHandler::Instance()->RemoveAll();
    zoneHandle = 0;
    levelReady = false;
}

// The list does not own the elements, and duplicates are not filtered out. RemoveAdElement erases
// the first match only, so an element added twice must be removed twice.
void BannerAdManager::AddAdElement(GameElement* element) { adElements.push_back(element); }

void BannerAdManager::RemoveAdElement(GameElement* element) {
    if (!element) {
        return;
    }
    const auto found = std::find(adElements.begin(), adElements.end(), element);
    if (found != adElements.end()) {
        adElements.erase(found);
    }
}

} // namespace ads

void RegisterAdsClasses() {
    ::BannerAdManager::Install(ads::BannerAdManager::Instance());
    // The element is made without settings; its surface and ad object come with its Serialize.
    GameElementRegistry().Register("BannerAdElement", [] { return static_cast<GameElement*>(new ads::BannerAdElement()); });
}
