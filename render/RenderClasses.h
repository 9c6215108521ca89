#pragma once
// Registers the rendering layer's creatable render objects ("RenderObjectsList").
void RegisterRenderClasses();
