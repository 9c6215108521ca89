#pragma once
// The obstacles computer riders steer around (crates, traffic). Stand-in until the
// computer riders land: it tracks nothing.
class AiObstacleManager {
public:
    static void Init() {}
    static void Exit() {}
    // Asks every weapon crate for its position.
    static void RequestCratePositions() {}
};
