#pragma once
// Registers the rendering layer's creatable render objects ("Billboard", "Clump", "RenderObjectsList");
// RegisterRenderClasses calls it.
void RegisterRenderObjects();
