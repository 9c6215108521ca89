#pragma once
// The game's ad manager, installed over core's do-nothing one by RegisterAdsClasses.
// It starts the ad client once at program start, only when an ad server is named: the
// start-up key "adServer" of "data\pc\config.txt", or the environment variable
// VOSTEK_AD_SERVER, which wins when it is set. No address means no ads and nothing sent.
// Per level it asks for the zone "Level<number>" and waits for it at most kZonePolls
// polls, sleeping kZonePollSleepMs after each pending one (the sleeper is injectable),
// and ending at the poll that finds the zone ready or failed. Each frame it takes what
// the client's network thread has finished and steps every ad object's download
// (BannerServerHandler), whose pictures are decoded and written on a thread of their
// own; the frame waits for neither. Leaving the level deletes the ad objects and their
// files.
//
// Ads never stop the game. A client that does not start leaves the manager disabled for
// the run; a zone that fails leaves that level without downloads. Each gives one log
// line with its reason (not one per frame); everything else is trace.
#include "core/BannerAdManager.h"
#include "kit/adclient/adclient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ads {

inline constexpr int kZonePolls = 200;
inline constexpr int kZonePollSleepMs = 10;
inline constexpr const char* kProductId = "rrvipg_fx_mc";
inline constexpr const char* kServerEnvironment = "VOSTEK_AD_SERVER";
inline constexpr uint32_t kStartupFlags = 4;

// The key blob handed to the client at its start (kit::adclient::kKeyBlobBytes).
const uint8_t* KeyBlob();

// Sleeps so many milliseconds (tests count the calls instead).
using Sleeper = void (*)(int milliseconds);

class BannerAdManager : public ::BannerAdManager {
public:
    static BannerAdManager* Instance();

    bool Initialize() override;
    void Terminate() override;
    bool InitLevel(int level) override;
    void Update(float dt) override;
    void ExitLevel() override;
    void AddAdElement(GameElement* element) override;
    void RemoveAdElement(GameElement* element) override;
    // One poll of the zone; its status.
    int PollZone();

    bool IsEnabled() const { return enabled; }
    bool IsLevelReady() const { return levelReady; }
    const std::vector<GameElement*>& AdElements() const { return adElements; }
    // True while no level's zone has become ready in this run.
    static bool IsFirstLevel();

    // Test seams: the client's settings in place of the ones made from the address, the
    // sleeper of the zone wait (null: the real sleep), and the run's state back to its
    // start (disabled, first level).
    void SetClientSettings(std::optional<kit::adclient::ClientSettings> settings);
    void SetSleeper(Sleeper sleeper);
    void Reset();

private:
    // The address of the environment or the start-up file; empty when none is named.
    static std::string ConfiguredAddress();
    void NetUpdate();
    void ReportZoneFailure(const std::string& zone, const char* reason);

    uint32_t zoneHandle = 0;
    std::vector<GameElement*> adElements;
    bool enabled = false;
    bool levelReady = false;
    std::optional<kit::adclient::ClientSettings> clientSettings;
    Sleeper sleeper = nullptr;
};

} // namespace ads

// Installs the ad manager and registers the element class "BannerAdElement" (app's
// RegisterAllClasses calls it).
void RegisterAdsClasses();
