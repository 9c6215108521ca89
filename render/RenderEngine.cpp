/*
 * Draws the queued objects, which are not owned and must live until then.
 */
#include "render/RenderEngine.h"

#include "core/RenderObject.h"

void RenderEngine::Render() {
    for (RenderObject* object : objects)
        object->Render();
    objects.clear();
}
