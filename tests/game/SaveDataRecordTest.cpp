// The record-wide operations of the save record: its checksum, the completion, the top
// speed's track, the favourites, and the UTC date of the high-score entries.
#include "game/SaveData.h"
#include "game/SystemTime.h"
#include "kit/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Checks the record-wide queries of a save record, each on a fresh record from SetUp, so no test
// sees another's changes. The tests write the current profile's fields directly, or through the
// record's own setters, and then ask the record for the derived figure. The checksum test instead
// treats the record as raw bytes, and the date test stands apart: it swaps the process-wide UTC
// clock and needs no record.
class SaveDataRecord : public ::testing::Test {
protected:
    void SetUp() override { record = std::make_unique<SaveData>(); }
    SaveProfile& Current() { return record->GetCurrentProfile(); }
    std::unique_ptr<SaveData> record;
};

TEST_F(SaveDataRecord, TheChecksumCountsEveryByteButItsOwnAndAStoredZeroNeverValidates) {
    EXPECT_FALSE(record->IsChecksumValid()) << "a reset record holds 0";
    record->UpdateChecksum();
    EXPECT_TRUE(record->IsChecksumValid());
    // A byte changed anywhere, padding too, fails; the same change undone passes again.
    auto* bytes = reinterpret_cast<unsigned char*>(record.get());
    // The offsets pick the first byte, a padding byte of the first profile, a byte inside the high
    // scores and the last byte before the checksum, so a sum that skips a region or stops early
    // shows up here.
    for (size_t at : {size_t(0), offsetof(SaveData, profiles) + offsetof(SaveProfile, padding0),
                      offsetof(SaveData, highscores) + 7, offsetof(SaveData, checksum) - 1}) {
        // Flipping the same bit twice restores the byte, so each pass starts from a record that
        // validates.
        bytes[at] ^= 0x10;
        EXPECT_FALSE(record->IsChecksumValid()) << "byte " << at;
        bytes[at] ^= 0x10;
        EXPECT_TRUE(record->IsChecksumValid()) << "byte " << at;
    }
    // This clears the stored checksum too. The computed sum is then 1 while the stored value is 0,
    // so even an all-zero record fails.
    std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
    EXPECT_EQ(record->ComputeChecksum(), 1) << "a sum of 0 counts as 1";
    EXPECT_FALSE(record->IsChecksumValid());
}

TEST_F(SaveDataRecord, CompletionIsZeroForANewProfileAndAHundredWithEverything) {
    EXPECT_FLOAT_EQ(record->GetCompletionPercent(), 0.0f);
    for (int track = 1; track <= 24; ++track) {
        record->SetTrackCompleted(track);
    }
    // Completing the tracks alone gives 37.5, which leaves 62.5 for the gold tracks and the bikes
    // together.
    EXPECT_FLOAT_EQ(record->GetCompletionPercent(), 37.5f);
    for (int track = 1; track <= 24; ++track) {
        record->SetGoldTrack(track);
    }
    for (int bike = 0; bike <= 17; ++bike) {
        record->UnlockBike(bike);
    }
    EXPECT_FLOAT_EQ(record->GetCompletionPercent(), 100.0f);
}

TEST_F(SaveDataRecord, TheTopSpeedsTrackFollowsTheHigherSpeedTheBoostsWhenEqual) {
    Current().highestSpeedTrack = 4;
    Current().highestBoostSpeedTrack = 9;
    struct Row {
        float speed, boost;
        int track;
    };
    // The rows are boost lower, boost higher and a tie: 45 against 45 gives track 9, the boost's
    // track.
    for (const Row& row : {Row{50.0f, 40.0f, 4}, Row{40.0f, 50.0f, 9}, Row{45.0f, 45.0f, 9}}) {
        Current().highestSpeed = row.speed;
        Current().highestBoostSpeed = row.boost;
        EXPECT_EQ(record->GetTopSpeedTrack(), row.track) << row.speed << " " << row.boost;
        EXPECT_FLOAT_EQ(record->GetTopSpeed(), std::max(row.speed, row.boost));
    }
    Current().jacksCancelled = 3;
    Current().jacksCrashed = 7;
    EXPECT_FLOAT_EQ(record->GetJacksCancelled(), 3.0f);
    EXPECT_FLOAT_EQ(record->GetJacksCrashed(), 7.0f);
}

TEST_F(SaveDataRecord, FavouritesAreTheFirstHighestCount) {
    // All zero: the first of each list.
    EXPECT_EQ(record->GetFavouriteTrack(), 1);
    EXPECT_EQ(record->GetFavouriteVenue(), 1);
    EXPECT_EQ(record->GetFavouriteBike(), 0);
    EXPECT_EQ(record->GetFavouriteWeapon(), 0);
    EXPECT_EQ(record->GetFavouriteTrackPlays(), 0);

    // Venue 3 (tracks 3, 11, 19) beats track 5's single count; the first of a tie wins.
    Current().trackPlayed[5] = 6;
    Current().trackPlayed[3] = 2;
    Current().trackPlayed[11] = 2;
    Current().trackPlayed[19] = 3;
    // With 99 plays this entry would win if the search began at index 0.
    Current().trackPlayed[0] = 99; // track 0 is no track
    EXPECT_EQ(record->GetFavouriteTrack(), 5);
    EXPECT_EQ(record->GetFavouriteTrackPlays(), 6);
    // Venue 3 adds up 2 + 2 + 3 = 7 plays, more than the 6 of track 5, so the favourite venue need
    // not hold the favourite track.
    EXPECT_EQ(record->GetFavouriteVenue(), 3);
    EXPECT_EQ(record->GetFavouriteVenuePlays(), 7);
    Current().bikeUsed[4] = 8;
    Current().bikeUsed[17] = 8;
    Current().weaponUsed[19] = 1;
    // Read as unsigned, -5 would be a huge count and would beat the single use of weapon 19.
    Current().weaponUsed[2] = -5; // counted as signed
    EXPECT_EQ(record->GetFavouriteBike(), 4);
    EXPECT_EQ(record->GetFavouriteBikeUses(), 8);
    EXPECT_EQ(record->GetFavouriteWeapon(), 19);
    EXPECT_EQ(record->GetFavouriteWeaponUses(), 1);
}

TEST(SystemTimeTest, TheDateIsTheUtcCalendarDate) {
    // 2025-12-31 23:59:59 UTC: one second before the new year.
    kit::os::SetUtcClock([]() -> int64_t { return 1767225599; });
    int day = 0, month = 0, year = 0;
    SystemTime::Instance()->GetDate(day, month, year);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(SystemTime::Instance()->GetDay(), 31);
    kit::os::SetUtcClock([]() -> int64_t { return 1767225600; });
    EXPECT_EQ(SystemTime::Instance()->GetYear(), 2026);
    EXPECT_EQ(SystemTime::Instance()->GetMonth(), 1);
    // The clock outlives this test, so it is put back before the test ends; the last check then
    // reads the real date.
    kit::os::SetUtcClock(nullptr);
    EXPECT_GE(SystemTime::Instance()->GetYear(), 2025);
}

} // namespace
