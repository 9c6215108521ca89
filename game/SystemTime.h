#pragma once
// The calendar date of the high-score entries, in UTC, read from kit::os's UTC clock
// at each call (tests inject the clock there).
#include "core/Singleton.h"

class SystemTime : public Singleton<SystemTime> {
public:
    int GetDay() const;
    int GetMonth() const; // 1 to 12
    int GetYear() const;
    void GetDate(int& day, int& month, int& year) const;
};
