#pragma once
// Sets graphics-kit render states and puts the previous values back when it goes out
// of scope (or on Restore). Only the first change of each state after construction
// or Restore is recorded, so the record holds at most one entry per state number and
// Restore writes them back in the order they were first changed. Every drawing
// routine that changes render states goes through one.
#include <bitset>
#include <cstdint>

class RenderStateSaver {
public:
    static constexpr int kMaxEntries = 128;
    static constexpr int kMaxStateNumber = 256;

    RenderStateSaver() { recorded.set(0); }
    ~RenderStateSaver() { Restore(); }
    RenderStateSaver(const RenderStateSaver&) = delete;
    RenderStateSaver& operator=(const RenderStateSaver&) = delete;

    void Set(int state, int32_t value);
    void Restore();

    int GetCount() const { return count; }

private:
    struct Entry {
        int32_t state;
        int32_t value;
    };
    Entry record[kMaxEntries] = {};
    int count = 0;
    // One bit per state number (state 0 is never recorded).
    std::bitset<kMaxStateNumber> recorded;
};
