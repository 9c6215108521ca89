#include "render/RenderClasses.h"

#include "core/Registries.h"
#include "render/RenderObjectsList.h"

void RegisterRenderObjects() {
    RenderObjectRegistry().Register("RenderObjectsList", []() -> RenderObject* { return new RenderObjectsList; });
}
