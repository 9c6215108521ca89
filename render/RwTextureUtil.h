#pragma once
// Whether a texture has transparent texels (the world's two-pass drawing and the
// texture preparation ask), and a visit of a dictionary's textures.
#include <functional>

namespace kit::gfx {
class TexDictionary;
class Texture;
} // namespace kit::gfx

namespace RwTextureUtil {

// Remembered on the texture as the user data "is_transparent".
bool IsRwTextureTransparent(kit::gfx::Texture* texture);
void ForAllTextures(kit::gfx::TexDictionary* dictionary,
                    const std::function<void(kit::gfx::Texture*)>& functor);

} // namespace RwTextureUtil
