/*
 * Splits the UTC date into day, month and year; GetDate takes one clock reading, so its three
 * parts belong to the same day even around midnight.
 */
#include "game/SystemTime.h"

#include "kit/os/os.h"

int SystemTime::GetDay() const { return kit::os::GetUtcTime().day; }

int SystemTime::GetMonth() const { return kit::os::GetUtcTime().month; }

int SystemTime::GetYear() const { return kit::os::GetUtcTime().year; }

void SystemTime::GetDate(int& day, int& month, int& year) const {
    const kit::os::LocalTime now = kit::os::GetUtcTime();
    day = now.day;
    month = now.month;
    year = now.year;
}
