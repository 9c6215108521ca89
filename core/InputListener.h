#pragma once
// Something that wants the frame's input after the mappers have updated (the free
// camera). Returning false keeps the input from the listeners registered after it.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual bool OnInput(float dt) = 0;
};
