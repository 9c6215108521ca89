#include "render/TextDisplay.h"

#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/Font.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace gfx = kit::gfx;

namespace {

struct Token {
    enum Kind { kWord, kSpace, kTag } kind = kWord;
    std::string text;
};

std::vector<Token> Tokenise(const std::string& text) {
    std::vector<Token> tokens;
    std::string word;
    auto endWord = [&] {
        if (!word.empty())
            tokens.push_back({Token::kWord, word});
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            const size_t close = text.find('>', i + 1);
            if (close == std::string::npos) {
                word += text.substr(i); // an unclosed tag is a word
                break;
            }
            endWord();
            if (close > i + 1)
                tokens.push_back({Token::kTag, text.substr(i + 1, close - i - 1)});
            i = close;
        } else if (c == ' ') {
            endWord();
            tokens.push_back({Token::kSpace, " "});
        } else if (text.compare(i, 4, "&lt;") == 0) {
            word += '<';
            i += 3;
        } else if (text.compare(i, 4, "&gt;") == 0) {
            word += '>';
            i += 3;
        } else {
            word += c;
        }
    }
    endWord();
    return tokens;
}

std::vector<int> Codes(const std::string& word) {
    std::vector<int> codes;
    for (size_t i = 0; i < word.size(); ++i) {
        int code = Font::kNoCode;
        if (const size_t length = Font::ReadEntity(word, i, code)) {
            codes.push_back(code); // beyond the table: no glyph
            i += length - 1;
            continue;
        }
        codes.push_back(static_cast<unsigned char>(word[i]));
    }
    return codes;
}

std::vector<float> Numbers(std::istringstream& in) {
    std::vector<float> values;
    std::string part;
    while (in >> part)
        values.push_back(float(std::atof(part.c_str())));
    return values;
}

Color ColourOf(const std::vector<float>& v, size_t at, bool withAlpha) {
    const float a = withAlpha ? v[at + 3] : 255.0f;
    return Color::FromRGBA(v[at] / 255.0f, v[at + 1] / 255.0f, v[at + 2] / 255.0f, a / 255.0f);
}

uint32_t Pack(const Color& c) { return RenderUtil::PackColour(c); }

} // namespace

void TextDisplay::Init() {
    fonts.clear();
    style = Style();
    styles.clear();
    globalScaleX = globalScaleY = 1.0f;
    defaultHorizontalAlignment = kAlignLeft;
    proportionalNumbers = true;
}

void TextDisplay::Exit() {
    fonts.clear();
    style.font = nullptr;
    styles.clear();
}

void TextDisplay::AddFont(Font* font, const char* name) {
    fonts[name ? name : ""] = font;
    if (!style.font)
        style.font = font;
}

Font* TextDisplay::GetFont(const char* name) const {
    auto found = fonts.find(name ? name : "");
    return found == fonts.end() ? nullptr : found->second;
}

void TextDisplay::SetFont(const char* name) {
    if (Font* font = GetFont(name))
        style.font = font;
}

void TextDisplay::SetViewport(float x, float y, float width, float height) {
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    SetPrintRect(x, y, width, height);
}

void TextDisplay::GetViewport(float out[4]) const { std::copy(viewport, viewport + 4, out); }

void TextDisplay::SetPrintRect(float x, float y, float width, float height) {
    printRect[0] = x;
    printRect[1] = y;
    printRect[2] = width;
    printRect[3] = height;
}

void TextDisplay::PopStyle() {
    if (styles.empty())
        return;
    style = styles.back();
    styles.pop_back();
}

float TextDisplay::CharWidth(const Font* font, int code, bool realWidth) const {
    if (!font)
        return 0.0f;
    if (!proportionalNumbers && !realWidth && code >= '0' && code <= '9')
        return font->digitWidth;
    return font->GetCharWidth(code, realWidth);
}

std::vector<TextDisplay::Word> TextDisplay::Layout(const std::string& text, float dx, float dy) {
    struct Placed {
        Word word;
        bool space = false;
        bool lineBreak = false;
    };
    // Styles.
    std::vector<Placed> placed;
    Style current = style;
    std::vector<Style> stack;
    for (const Token& token : Tokenise(text)) {
        if (token.kind == Token::kTag) {
            std::istringstream in(token.text);
            std::string name;
            in >> name;
            if (name == "br") {
                Placed p;
                p.lineBreak = true;
                placed.push_back(p);
            } else if (name == "scale" || name == "rscale" || name == "color" || name == "gradient" ||
                       name == "font" || name == "i" || name == "offset") {
                stack.push_back(current);
                if (name == "font") {
                    std::string fontName;
                    in >> fontName;
                    if (Font* font = GetFont(fontName.c_str()))
                        current.font = font;
                } else {
                    std::vector<float> v = Numbers(in);
                    if (name == "scale" && !v.empty()) {
                        current.scaleX = v[0];
                        current.scaleY = v.size() > 1 ? v[1] : v[0];
                    } else if (name == "rscale" && !v.empty()) {
                        current.scaleX *= v[0];
                        current.scaleY *= v.size() > 1 ? v[1] : v[0];
                    } else if (name == "color" && v.size() >= 3) {
                        current.top = current.bottom = ColourOf(v, 0, v.size() >= 4);
                    } else if (name == "gradient" && v.size() >= 6) {
                        const bool firstAlpha = v.size() >= 7;
                        current.top = ColourOf(v, 0, firstAlpha);
                        const size_t second = firstAlpha ? 4 : 3;
                        current.bottom = ColourOf(v, second, v.size() >= second + 4);
                    }
                }
            } else if (name == "/scale" || name == "/rscale" || name == "/color" || name == "/gradient" ||
                       name == "/font" || name == "/i" || name == "/offset") {
                if (!stack.empty()) {
                    current = stack.back();
                    stack.pop_back();
                }
            }
            continue;
        }
        Placed p;
        p.space = token.kind == Token::kSpace;
        p.word.codes = Codes(token.text);
        p.word.style = current;
        const float sx = current.scaleX * globalScaleX, sy = current.scaleY * globalScaleY;
        const float spacing = current.font ? current.font->spacingX : 0.0f;
        for (int code : p.word.codes)
            p.word.width += (CharWidth(current.font, code, false) + spacing) * sx;
        p.word.height = current.font ? current.font->GetMaxHeight() * sy : 0.0f;
        placed.push_back(p);
    }

    // Lines: broken at the rect's width; a line never starts with a space.
    const float rectX = printRect[0] + dx, rectY = printRect[1] + dy, rectW = printRect[2];
    std::vector<std::vector<Placed*>> lines(1);
    float x = 0.0f;
    for (Placed& p : placed) {
        if (p.lineBreak || x + p.word.width > rectW) {
            if (x > 0.0f || p.lineBreak)
                lines.emplace_back();
            x = 0.0f;
            if (p.lineBreak)
                continue;
        }
        if (x == 0.0f && p.space)
            continue;
        lines.back().push_back(&p);
        x += p.word.width;
    }
    std::vector<Word> words;
    float lineY = rectY;
    for (auto& line : lines) {
        float width = 0.0f, height = 0.0f;
        for (const Placed* p : line) {
            width += p->word.width;
            height = std::max(height, p->word.height);
        }
        float lineX = rectX;
        if (defaultHorizontalAlignment == kAlignRight)
            lineX += rectW - width;
        else if (defaultHorizontalAlignment == kAlignCenter)
            lineX += (rectW - width) * 0.5f;
        for (Placed* p : line) {
            p->word.x = lineX;
            p->word.y = lineY;
            lineX += p->word.width;
            if (!p->space)
                words.push_back(p->word);
        }
        lineY += height;
    }
    return words;
}

void TextDisplay::PrintOffset(const std::string& text, float dx, float dy) {
    for (const Word& word : Layout(text, dx, dy))
        DrawWord(word);
}

void TextDisplay::DrawWord(const Word& word) {
    const Font* font = word.style.font;
    if (!font || !font->GetRaster() || word.codes.empty())
        return;
    const float sx = word.style.scaleX * globalScaleX, sy = word.style.scaleY * globalScaleY;
    const float z = gfx::Im2DGetNearScreenZ();
    const uint32_t top = Pack(word.style.top), bottom = Pack(word.style.bottom);
    std::vector<gfx::Im2DVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(word.codes.size() * 4);
    indices.reserve(word.codes.size() * 6);
    float x = word.x;
    for (int code : word.codes) {
        const FontGlyph* glyph = font->GetGlyph(code);
        if (glyph) {
            float uv[4];
            font->GetGlyphUV(code, uv);
            // A narrow digit sits inside its fixed digit cell.
            const float shift = (CharWidth(font, code, false) - CharWidth(font, code, true)) / 3.0f * sx;
            const float left = x + shift, right = left + glyph->width * sx;
            const float upper = word.y, lower = word.y + glyph->height * sy;
            const uint16_t v = uint16_t(vertices.size());
            vertices.push_back({left, upper, z, 1.0f, top, uv[0], uv[1]});
            vertices.push_back({right, upper, z, 1.0f, top, uv[0] + uv[2], uv[1]});
            vertices.push_back({right, lower, z, 1.0f, bottom, uv[0] + uv[2], uv[1] + uv[3]});
            vertices.push_back({left, lower, z, 1.0f, bottom, uv[0], uv[1] + uv[3]});
            for (uint16_t i : {uint16_t(v + 3), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 1), v})
                indices.push_back(i);
        }
        x += (CharWidth(font, code, false) + font->spacingX) * sx;
    }
    if (indices.empty())
        return;
    RenderStateSaver states;
    states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(font->GetRaster()));
    states.Set(gfx::kStateTextureFilter, gfx::kFilterLinear);
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 0);
    gfx::Im2DRenderIndexedPrimitive(gfx::kPrimTriList, vertices.data(), int(vertices.size()), indices.data(),
                                    int(indices.size()));
}
