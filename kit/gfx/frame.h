#pragma once
// kit::gfx frames: a modelling matrix relative to the parent and a cached
// local-to-world matrix (LTM), rebuilt when the frame or an ancestor moves.
#include "kit/gfx/math.h"

#include <string>
#include <vector>

namespace kit::gfx {

class Hierarchy;

class Frame {
public:
    Matrix modelling;
    Frame* parent = nullptr;
    std::vector<Frame*> children;
    mutable Matrix ltm;
    mutable bool ltmDirty = true;
    std::string name;               // clump frames are named in files
    int boneId = -1;                // the bone a hierarchy node attaches to (-1: none)
    Hierarchy* hierarchy = nullptr; // a bone hierarchy sitting on the frame (owned by the clump)
};

Frame* FrameCreate();
// Detaches the frame from its parent and its children from it, then frees it.
void FrameDestroy(Frame* frame);
Matrix* FrameGetMatrix(Frame* frame);
// Call after writing the modelling matrix directly.
void FrameUpdateObjects(Frame* frame);
const Matrix& FrameGetLTM(const Frame* frame);
Frame* FrameAddChild(Frame* parent, Frame* child);
Frame* FrameRemoveChild(Frame* child);
Frame* FrameTransform(Frame* frame, const Matrix& m, CombineOp op);
Frame* FrameTranslate(Frame* frame, V3 offset, CombineOp op);
Frame* FrameRotate(Frame* frame, V3 axis, float degrees, CombineOp op);
Frame* FrameScale(Frame* frame, V3 scale, CombineOp op);

} // namespace kit::gfx
