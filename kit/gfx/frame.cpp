/*
 * Keeps a tree of transforms whose world matrices are worked out only when asked for. Changing a
 * matrix or a parent marks the frame and its subtree dirty, and FrameGetLTM later rebuilds up the
 * parent chain as far as needed. Code that writes through FrameGetMatrix must call
 * FrameUpdateObjects itself, or the cached matrix stays stale.
 */
#include "kit/gfx/frame.h"

#include <algorithm>

namespace kit::gfx {
namespace {

// A dirty frame's whole subtree is dirty already (a frame is cleaned only with its
// ancestors, by FrameGetLTM), so the walk stops there.
void MarkDirty(const Frame* frame) {
    if (frame->ltmDirty) {
        return;
    }
    frame->ltmDirty = true;
    for (const Frame* child : frame->children) {
        MarkDirty(child);
    }
}

} // namespace

Frame* FrameCreate() { return new Frame(); }

void FrameDestroy(Frame* frame) {
    if (!frame) {
        return;
    }
    FrameRemoveChild(frame);
    // The children live on as roots with their modelling matrices unchanged, so these now count as
    // relative to the world.
    for (Frame* child : frame->children) {
        child->parent = nullptr;
        MarkDirty(child);
    }
    delete frame;
}

Matrix* FrameGetMatrix(Frame* frame) { return &frame->modelling; }

void FrameUpdateObjects(Frame* frame) { MarkDirty(frame); }

const Matrix& FrameGetLTM(const Frame* frame) {
    if (frame->ltmDirty) {
        // The recursion cleans the ancestors first, which keeps the rule MarkDirty relies on.
        frame->ltm =
            frame->parent ? Multiply(frame->modelling, FrameGetLTM(frame->parent)) : frame->modelling;
        frame->ltmDirty = false;
    }
    return frame->ltm;
}

Frame* FrameAddChild(Frame* parent, Frame* child) {
    // Detaching first keeps a child in one list only. The parent must not lie below the child, or
    // FrameGetLTM would never reach a root.
    FrameRemoveChild(child);
    child->parent = parent;
    parent->children.push_back(child);
    MarkDirty(child);
    return parent;
}

Frame* FrameRemoveChild(Frame* child) {
    if (child->parent) {
        auto& siblings = child->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
        child->parent = nullptr;
        MarkDirty(child);
    }
    return child;
}

Frame* FrameTransform(Frame* frame, const Matrix& m, CombineOp op) {
    frame->modelling = Combine(frame->modelling, m, op);
    MarkDirty(frame);
    return frame;
}

Frame* FrameTranslate(Frame* frame, V3 offset, CombineOp op) {
    return FrameTransform(frame, TranslationMatrix(offset), op);
}

Frame* FrameRotate(Frame* frame, V3 axis, float degrees, CombineOp op) {
    return FrameTransform(frame, RotationMatrix(axis, degrees), op);
}

Frame* FrameScale(Frame* frame, V3 scale, CombineOp op) {
    return FrameTransform(frame, ScaleMatrix(scale), op);
}

} // namespace kit::gfx
