#pragma once
// A computer rider's path planner. Stand-in until the planned path lands: it belongs to
// its rider and sits in one of the biker manager's planner slots, which step it every
// frame (Update) and give one planner a background step per frame (Replan). It plans
// nothing: the controller follows the road itself.
class Character;

class ComputerBikeAi {
public:
    explicit ComputerBikeAi(Character* rider) : rider(rider) {}
    virtual ~ComputerBikeAi() = default;
    ComputerBikeAi(const ComputerBikeAi&) = delete;
    ComputerBikeAi& operator=(const ComputerBikeAi&) = delete;

    // One frame's planning; true when it planned (then no background step runs).
    virtual bool Update(float dt);
    // One background step; false keeps the round robin on this planner next frame.
    virtual bool Replan(float dt);
    Character* GetRider() const { return rider; }

private:
    Character* rider;
};
