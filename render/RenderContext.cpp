/*
 * Holds the single RenderContext, built on the first call and shared by every caller.
 */
#include "render/RenderContext.h"

RenderContext& GetRenderContext() {
    static RenderContext context;
    return context;
}
