#include "render/RenderClasses.h"

#include "core/Registries.h"
#include "render/RenderObjectsList.h"

void RegisterRenderClasses() {
    RenderObjectRegistry().Register("RenderObjectsList", []() -> RenderObject* { return new RenderObjectsList; });
}
