#pragma once
// Registers the rendering layer's creatable render objects ("RenderObjectsList");
// RegisterRenderClasses calls it.
void RegisterRenderObjects();
