#pragma once
// A plain element made only to read a dynamic object's block (its priority) before
// the real element is created; deleted right after.
#include "elements/GameElement.h"

class PriorityCheckElement : public GameElement {
public:
    const char* GetClassName() const override { return "PriorityCheckElement"; }
};
