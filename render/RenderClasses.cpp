/*
 * Fills the render object registry with a creator for each class name, so that objects can be made
 * from a name alone. Each creator returns a new heap object, which the caller then has to manage.
 */
#include "render/RenderClasses.h"

#include "core/Registries.h"
#include "render/Billboard.h"
#include "render/Clump.h"
#include "render/Fog.h"
#include "render/ParticleSystem.h"
#include "render/ProjectedShadow.h"
#include "render/Rain.h"
#include "render/RenderObjectsList.h"

void RegisterRenderObjects() {
    // The explicit return type gives all creators the same signature; without it this lambda would
    // return a Billboard pointer.
    RenderObjectRegistry().Register("Billboard", []() -> RenderObject* { return new Billboard; });
    RenderObjectRegistry().Register("Clump", []() -> RenderObject* { return new Clump; });
    RenderObjectRegistry().Register("Fog", []() -> RenderObject* { return new Fog; });
    RenderObjectRegistry().Register("ParticleSystem", []() -> RenderObject* { return new ParticleSystem; });
    RenderObjectRegistry().Register("ProjectedTexture",
                                    []() -> RenderObject* { return new ProjectedTexture; });
    RenderObjectRegistry().Register("Rain", []() -> RenderObject* { return new Rain; });
    RenderObjectRegistry().Register("RenderObjectsList",
                                    []() -> RenderObject* { return new RenderObjectsList; });
}
