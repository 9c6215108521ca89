#pragma once
// The scripted ad client for the tests of the ad manager, the ad objects and the
// billboards (Configure with Backend::kFake). A script says what each operation answers
// and how many status polls each object stays pending before its final status; every
// call is recorded with its arguments and result, in order, across starts and closes.
#include "kit/adclient/adclient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit::adclient::fake {

struct Ad {
    std::string name;
    std::string mediaName = "ad";
    int mediaType = kMediaBmp;
    std::vector<uint8_t> data;
    // The target, its media (the creative execution) and the media's data each answer
    // pending for so many polls of ADS_GetStatus, then their status.
    int targetPendingPolls = 0;
    int targetStatus = kStatusReady;
    int mediaPendingPolls = 0;
    int mediaStatus = kStatusReady;
    int dataPendingPolls = 0;
    int dataStatus = kStatusReady;
    int targetMediaResult = kResultOk;
    int requestDataResult = kResultOk;
    int advertDataResult = kResultOk;
};

struct Script {
    int initializeResult = kResultOk;
    int netUpdateResult = kResultOk;
    int zoneResult = kResultOk;
    int zonePendingPolls = 0;
    int zoneStatus = kStatusReady;
    int statusResult = kResultOk; // ADS_GetStatus's own result for a known handle
    int updateTargetResult = kResultOk;
    std::vector<Ad> ads; // ADS_GetTargetHandle fails for a name not here
};

struct Call {
    std::string operation; // "ADS_GetStatus", ...
    std::string text;      // the zone or ad name
    uint32_t handle = 0;   // the handle passed in, or the one given out
    uint32_t mediaHandle = 0;
    ImpressionRecord record;
    int result = 0;
    int status = 0; // ADS_GetStatus's answer
};

// The script of the started fake and of the next start.
void SetScript(const Script& script);
const std::vector<Call>& Calls();
void ClearCalls();
// The calls of one operation.
std::vector<Call> CallsOf(const std::string& operation);

} // namespace kit::adclient::fake
