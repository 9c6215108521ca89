#pragma once
// One bike's pair of skid-mark strips (front and rear wheel). Stand-in until the skid
// marks land: ending the strips only counts.
class SkidMarks {
public:
    // Ends both strips (the next mark starts a new one).
    void EndStrips() { ++ends; }
    int ends = 0;
};
