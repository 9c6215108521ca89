#pragma once
// The platform's motion-blur settings ("MotionBlur" in cast "platform"). Stand-in
// until the effects camera lands: no values yet.
#include "core/Object.h"

class MotionBlur : public Object {
public:
    const char* GetClassName() const override { return "MotionBlur"; }
    void Serialize(Serializer& serializer, const char* name) override;
};
