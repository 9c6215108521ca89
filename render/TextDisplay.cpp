/*
 * Turns tagged text into placed words and draws them as textured glyph quads. Layout splits the
 * text into tokens, measures them, breaks them into lines and aligns these, giving back words that
 * carry their own style, position and codes. EmitWord adds their quads to a pending batch, which
 * goes out when the font raster changes, the batch is full or batch mode is off; PrintToCache
 * keeps the quads for DrawCache instead. Fonts have to be added before text can show, and a batch
 * left open is drawn when batch mode is switched off.
 */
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

// A token that has done its work or has no place in the text becomes kConsumed instead of being
// erased, so the others keep their places; the later passes step over it.
struct Token {
    enum Kind { kWord, kSpace, kTag, kConsumed } kind = kWord;
    std::string text;
};

void AddToken(std::vector<Token>& tokens, Token::Kind kind, std::string text) {
    tokens.push_back({kind, std::move(text)});
}

// Cuts the text into words, single blanks and tags, in their order. A tag ends the word before it,
// so letters on both sides of a tag are two words and a line may break between them.
std::vector<Token> Tokenise(const std::string& text) {
    std::vector<Token> tokens;
    std::string word;
    auto endWord = [&] {
        if (!word.empty())
            AddToken(tokens, Token::kWord, word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            const size_t close = text.find('>', i + 1);
            // Everything from the bracket on, blanks included, joins the current word, and the
            // scan ends.
            if (close == std::string::npos) {
                word += text.substr(i); // an unclosed tag is a word
                break;
            }
            endWord();
            // A pair of brackets with nothing between them ends the word but leaves no token.
            if (close > i + 1)
                AddToken(tokens, Token::kTag, text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == ' ') {
            endWord();
            tokens.push_back({Token::kSpace, " "});
        } else if (text.compare(i, 4, "&lt;") == 0) {
            // The bracket goes straight into the word and so cannot open a tag. Skipping 3 plus
            // the loop's own step passes the four characters of the entity.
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
        // A length of 0 means no entity starts here, and the byte itself is the code.
        if (const size_t length = Font::ReadEntity(word, i, code)) {
            codes.push_back(code); // beyond the table: no glyph
            i += length - 1;
            continue;
        }
        // Through unsigned char, so that bytes from 128 up give 128 to 255 and not negative codes.
        codes.push_back(static_cast<unsigned char>(word[i]));
    }
    return codes;
}

// A tag's name and its arguments, split at blanks and tabs.
struct Tag {
    std::string name;
    std::vector<std::string> arguments;
    // An argument that is no number becomes 0 and still counts, so the tests on the number of
    // values see as many as were written.
    std::vector<float> Numbers() const {
        std::vector<float> values;
        for (const std::string& argument : arguments)
            values.push_back(float(std::atof(argument.c_str())));
        return values;
    }
};

// The first part is the name and the rest are arguments: "scale 2 1.5" gives the name "scale" and
// the arguments "2" and "1.5". A text of blanks gives an empty name.
Tag ParseTag(const std::string& text) {
    Tag tag;
    size_t at = 0;
    while (at < text.size()) {
        const size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string::npos)
            break;
        // With no blank after the last part the search gives npos, which the minimum turns into
        // the end of the text.
        const size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        (tag.name.empty() && tag.arguments.empty() ? tag.name : tag.arguments.emplace_back()) =
            text.substr(begin, end - begin);
        at = end;
    }
    return tag;
}

// Takes channels of 0 to 255 from v, starting at `at`. The caller must have checked that three
// values follow, or four with alpha; nothing is tested here.
Color ColourOf(const std::vector<float>& v, size_t at, bool withAlpha) {
    const float a = withAlpha ? v[at + 3] : 255.0f;
    return Color::FromRGBA(v[at] / 255.0f, v[at + 1] / 255.0f, v[at + 2] / 255.0f, a / 255.0f);
}

bool IsStyleTag(const std::string& name) {
    static const char* const kNames[] = {"scale", "rscale", "color", "gradient", "i", "offset", "font"};
    // The slash is taken off first, so the closing forms count as style tags too.
    const std::string bare = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    return std::find(std::begin(kNames), std::end(kNames), bare) != std::end(kNames);
}

bool IsLayoutTag(const std::string& name) {
    static const char* const kNames[] = {"br", "center", "/center", "halign", "/halign", "valign", "/valign"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// A missing or unknown word means centre.
int HorizontalAlignmentOf(const std::string& word) {
    return word == "left"    ? TextDisplay::kAlignLeft
           : word == "right" ? TextDisplay::kAlignRight
                             : TextDisplay::kAlignCenter;
}

int VerticalAlignmentOf(const std::string& word) {
    return word == "top"      ? TextDisplay::kAlignTop
           : word == "bottom" ? TextDisplay::kAlignBottom
                              : TextDisplay::kAlignCenter;
}

// An alignment stack whose bottom (the default) is never popped.
class AlignmentStack {
public:
    explicit AlignmentStack(int bottom) : values{bottom} {}
    void Push(int value) { values.push_back(value); }
    // A closing tag too many leaves the default in force, so Top has a value to return.
    void Pop() {
        if (values.size() > 1)
            values.pop_back();
    }
    int Top() const { return values.back(); }

private:
    std::vector<int> values;
};

uint32_t Pack(const Color& c) { return RenderUtil::PackColour(c); }

} // namespace

void TextDisplay::Init() {
    fonts.clear();
    Reset();
    proportionalNumbers = true;
}

// Forgets the fonts without deleting them; the Font objects belong to whoever added them. Glyphs
// still pending are dropped, not drawn.
void TextDisplay::Exit() {
    fonts.clear();
    style.font = nullptr;
    styles.clear();
    pendingVertices.clear();
    pendingIndices.clear();
    batchRaster = nullptr;
}

// Returns to the defaults for style, alignment and global scale. The print rect and the viewport
// stay as they are.
void TextDisplay::Reset() {
    SetFont("default");
    SetStyleColour(Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    SetStyleScale(1.0f, 1.0f);
    defaultHorizontalAlignment = kAlignLeft;
    defaultVerticalAlignment = kAlignTop;
    globalScaleX = globalScaleY = 1.0f;
    styles.clear();
    batchRaster = nullptr;
}

// A name added twice keeps the later font. The first font added while there is no current one
// becomes current, so text can be printed without a call of SetFont.
void TextDisplay::AddFont(Font* font, const char* name) {
    fonts[name ? name : ""] = font;
    if (!style.font)
        style.font = font;
}

Font* TextDisplay::GetFont(const char* name) const {
    auto found = fonts.find(name ? name : "");
    return found == fonts.end() ? nullptr : found->second;
}

// An unknown name leaves the current font in force.
void TextDisplay::SetFont(const char* name) {
    if (Font* font = GetFont(name))
        style.font = font;
}

// Also sets the print rect to the whole viewport, so a narrower rect must be set after this call.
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

void TextDisplay::GetPrintRect(float out[4]) const { std::copy(printRect, printRect + 4, out); }

void TextDisplay::PopStyle() {
    if (styles.empty())
        return;
    style = styles.back();
    styles.pop_back();
}

void TextDisplay::SetBatchMode(bool on) {
    batchMode = on;
    if (!on) {
        // Words collected so far would otherwise wait for the next flush; switching the mode on
        // draws nothing.
        FlushBatch();
        batchRaster = nullptr;
    }
}

// With proportionalNumbers off a digit takes the font's digitWidth, so that changing numbers keep
// their width. With realWidth the glyph's own width comes back, which EmitGlyphs compares with the
// cell to place the digit inside it.
float TextDisplay::CharWidth(const Font* font, int code, bool realWidth) const {
    if (!font)
        return 0.0f;
    if (!proportionalNumbers && !realWidth && code >= '0' && code <= '9')
        return font->digitWidth;
    return font->GetCharWidth(code, realWidth);
}

// [SECTION] Layout

namespace {

// An opening style tag changes the style (or the offset) in force.
void ApplyStyleTag(const TextDisplay& display, const Tag& tag, TextDisplay::Style& current, float& offsetX,
                   float& offsetY) {
    const std::vector<float> v = tag.Numbers();
    if (tag.name == "font" && !tag.arguments.empty()) {
        if (Font* font = display.GetFont(tag.arguments[0].c_str()))
            current.font = font;
    } else if (tag.name == "scale" && !v.empty()) {
        current.scaleX = v[0];
        // A single number scales both axes.
        current.scaleY = v.size() > 1 ? v[1] : v[0];
    } else if (tag.name == "rscale" && !v.empty()) {
        current.scaleX *= v[0];
        current.scaleY *= v.size() > 1 ? v[1] : v[0];
    } else if (tag.name == "color" && v.size() >= 3) {
        current.top = current.bottom = ColourOf(v, 0, v.size() >= 4);
        current.gradient = false;
    } else if (tag.name == "gradient" && v.size() >= 6) {
        // Six numbers are two opaque colours, seven give the first an alpha and eight give both
        // one: with eight, v[0] to v[3] are the top and v[4] to v[7] the bottom.
        const bool firstAlpha = v.size() >= 7;
        current.top = ColourOf(v, 0, firstAlpha);
        const size_t second = firstAlpha ? 4 : 3;
        current.bottom = ColourOf(v, second, v.size() >= second + 4);
        current.gradient = true;
    } else if (tag.name == "i") {
        current.italic = true;
    } else if (tag.name == "offset" && v.size() == 2) {
        offsetX = v[0];
        offsetY = v[1];
    }
}

} // namespace

// One token on its way through the passes.
struct TextDisplay::Piece {
    Token token;
    TextDisplay::Word word;
    int line = -1; // -1: on no line (consumed)
};

// One line of the laid-out text: its pieces, their summed width and the tallest.
struct TextDisplay::Line {
    std::vector<Piece*> pieces;
    float width = 0.0f, height = 0.0f;
};

std::vector<TextDisplay::Word> TextDisplay::Layout(const std::string& text, float dx, float dy) {
    // The shift moves the rect's origin and not its size, so the lines break at the same words.
    const float rect[4] = {printRect[0] + dx, printRect[1] + dy, printRect[2], printRect[3]};
    return LayoutIn(text, rect);
}

// The order of the passes matters. Breaking needs the measured widths, and the blanks at line ends
// must be gone before GatherLines sums the widths used for aligning. AlignVertically writes x and
// y, AlignHorizontally then adds its shift to x and moves the words out. The lines hold pointers
// into `pieces`, so that vector must not grow once they are gathered.
std::vector<TextDisplay::Word> TextDisplay::LayoutIn(const std::string& text, const float rect[4]) {
    std::vector<Piece> pieces;
    for (Token& token : Tokenise(text))
        pieces.push_back({std::move(token), Word(), -1});
    StyleAndMeasure(pieces);
    const int lastLine = BreakLines(pieces, rect[2]);
    DropBlanksEndingLines(pieces);
    std::vector<Line> lines = GatherLines(pieces, lastLine);
    AlignVertically(lines, rect);
    return AlignHorizontally(lines, rect);
}

// Styles: a stack copy of the caller's style; tags push and pop on it. Each word takes
// the style and offset in force and its size.
void TextDisplay::StyleAndMeasure(std::vector<Piece>& pieces) {
    // A copy, so tags left open do not reach the next text.
    Style current = style;
    std::vector<Style> stack;
    float offsetX = 0.0f, offsetY = 0.0f;
    for (Piece& piece : pieces) {
        if (piece.token.kind == Token::kTag) {
            const Tag tag = ParseTag(piece.token.text);
            if (IsStyleTag(tag.name)) {
                piece.token.kind = Token::kConsumed;
                if (tag.name[0] == '/') {
                    // A closing tag takes back the newest opening one whatever its name: after
                    // scale and then color, a closing scale undoes the color. With nothing open
                    // the style stays.
                    if (!stack.empty()) {
                        current = stack.back();
                        stack.pop_back();
                    }
                    // Offsets are not on the stack; closing one returns to 0, not to an outer
                    // offset.
                    if (tag.name == "/offset")
                        offsetX = offsetY = 0.0f;
                    continue;
                }
                // Pushed even when ApplyStyleTag rejects the arguments, so that the closing tag
                // still finds its partner.
                stack.push_back(current);
                ApplyStyleTag(*this, tag, current, offsetX, offsetY);
            } else if (!IsLayoutTag(tag.name)) {
                piece.token.kind = Token::kConsumed; // unknown tags are ignored
            }
            // Layout tags stay in the list with width and height 0 for the passes that follow.
            continue;
        }
        Word& word = piece.word;
        word.style = current;
        word.offsetX = offsetX;
        word.offsetY = offsetY;
        word.codes = Codes(piece.token.text);
        const float sx = current.scaleX * globalScaleX, sy = current.scaleY * globalScaleY;
        // The spacing follows each glyph, the last one included: two glyphs 10 wide with spacing 1
        // at scale 2 make a word of 44.
        const float spacing = current.font ? current.font->spacingX : 0.0f;
        for (int code : word.codes)
            word.width += (CharWidth(current.font, code, false) + spacing) * sx;
        word.height = current.font ? current.font->GetMaxHeight() * sy : 0.0f;
    }
}

// Lines: broken at the rect's width, by "br" and by "center" on a line that is not
// empty; a line never starts with a blank. The number of the last line.
int TextDisplay::BreakLines(std::vector<Piece>& pieces, float width) {
    float x = 0.0f;
    int line = 0;
    for (Piece& piece : pieces) {
        if (piece.token.kind == Token::kConsumed)
            continue;
        const bool isTag = piece.token.kind == Token::kTag;
        const std::string name = isTag ? ParseTag(piece.token.text).name : std::string();
        // In a rect 100 wide, a word of 60 and a blank of 10 reach 70, and a word of 40 would
        // reach 110, so it starts the next line. A word wider than the rect is not split and
        // simply sticks out.
        if (x + piece.word.width > width || name == "br" || (name == "center" && x != 0.0f)) {
            x = 0.0f;
            ++line;
        }
        // Also catches the blank that caused the break itself: the new line is counted, the blank
        // vanishes and the next word starts there.
        if (x == 0.0f && piece.token.kind == Token::kSpace) {
            piece.token.kind = Token::kConsumed;
            continue;
        }
        piece.line = line;
        x += piece.word.width;
    }
    return line;
}

// A blank ending a line is dropped as well.
void TextDisplay::DropBlanksEndingLines(std::vector<Piece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].token.kind != Token::kSpace || pieces[i].line < 0)
            continue;
        // Tags can stand between the blank and the break, so the search goes on to the next piece
        // that has a line. A blank on the text's last line finds no later line and stays.
        size_t next = i + 1;
        while (next < pieces.size() && pieces[next].line < 0)
            ++next;
        if (next < pieces.size() && pieces[next].line > pieces[i].line) {
            pieces[i].token.kind = Token::kConsumed;
            pieces[i].line = -1;
        }
    }
}

std::vector<TextDisplay::Line> TextDisplay::GatherLines(std::vector<Piece>& pieces, int lastLine) {
    // Line numbers start at 0, so even an empty text has one line. A line with nothing but tags
    // keeps height 0 and takes no room.
    std::vector<Line> lines(size_t(lastLine) + 1);
    for (Piece& piece : pieces) {
        if (piece.line < 0)
            continue;
        Line& into = lines[size_t(piece.line)];
        into.pieces.push_back(&piece);
        into.width += piece.word.width;
        into.height = std::max(into.height, piece.word.height);
    }
    return lines;
}

// Vertical pass: each token in its line by the valign stack; x runs along the line.
void TextDisplay::AlignVertically(std::vector<Line>& lines, const float rect[4]) const {
    // Lives across the lines: a valign stays in force until it is closed, and within a line it
    // acts on the pieces after it.
    AlignmentStack vertical(defaultVerticalAlignment);
    float lineY = rect[1];
    for (Line& each : lines) {
        float runX = rect[0];
        for (Piece* piece : each.pieces) {
            const Tag tag = piece->token.kind == Token::kTag ? ParseTag(piece->token.text) : Tag();
            if (tag.name == "valign")
                vertical.Push(VerticalAlignmentOf(tag.arguments.empty() ? std::string() : tag.arguments[0]));
            else if (tag.name == "/valign")
                vertical.Pop();
            // The space left above or below a smaller piece: a word 20 high in a line of 30 moves
            // down by 5 when centred and by 10 at the bottom.
            const float room = each.height - piece->word.height;
            piece->word.x = runX;
            piece->word.y = lineY + (vertical.Top() == kAlignCenter   ? room * 0.5f
                                     : vertical.Top() == kAlignBottom ? room
                                                                      : 0.0f);
            runX += piece->word.width;
        }
        lineY += each.height;
    }
}

// Horizontal pass: a line takes the alignment on top when its first word or blank is
// reached. The words, in their order.
std::vector<TextDisplay::Word> TextDisplay::AlignHorizontally(std::vector<Line>& lines,
                                                              const float rect[4]) const {
    AlignmentStack horizontal(defaultHorizontalAlignment);
    std::vector<Word> words;
    for (Line& each : lines) {
        // Stays -1 until the first word or blank; an alignment tag after that changes the stack
        // but reaches the next line at the earliest.
        int alignment = -1;
        for (Piece* piece : each.pieces) {
            if (piece->token.kind == Token::kTag) {
                const Tag tag = ParseTag(piece->token.text);
                if (tag.name == "halign")
                    horizontal.Push(
                        HorizontalAlignmentOf(tag.arguments.empty() ? std::string() : tag.arguments[0]));
                else if (tag.name == "center")
                    horizontal.Push(kAlignCenter);
                else if (tag.name == "/halign" || tag.name == "/center")
                    horizontal.Pop();
            } else if (alignment < 0) {
                alignment = horizontal.Top();
            }
        }
        // A line of 60 in a rect of 100 moves by 40 to the right edge or by 20 to the centre. For
        // a line wider than the rect the room is negative, and a centred one sticks out equally on
        // both sides.
        const float room = rect[2] - each.width;
        const float shift = alignment == kAlignRight ? room : alignment == kAlignCenter ? room * 0.5f : 0.0f;
        for (Piece* piece : each.pieces) {
            piece->word.x += shift;
            if (piece->token.kind == Token::kWord)
                words.push_back(std::move(piece->word));
        }
    }
    return words;
}

// The box round the placed words as x, y, width and height, or four zeros without words. Blanks
// widen it only by the words they push along, and the offsets of the offset tag are not counted.
void TextDisplay::GetTextRect(const std::string& text, float out[4]) {
    const std::vector<Word> words = LayoutIn(text, printRect);
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (words.empty())
        return;
    float left = words[0].x, top = words[0].y, right = left + words[0].width, bottom = top + words[0].height;
    for (const Word& word : words) {
        left = std::min(left, word.x);
        top = std::min(top, word.y);
        right = std::max(right, word.x + word.width);
        bottom = std::max(bottom, word.y + word.height);
    }
    out[0] = left;
    out[1] = top;
    out[2] = right - left;
    out[3] = bottom - top;
}

// [SECTION] Drawing

namespace {

// One indexed triangle-list draw of glyph quads, with the text's render states.
void DrawQuads(gfx::Raster* raster, const std::vector<gfx::Im2DVertex>& vertices,
               const std::vector<uint16_t>& indices) {
    // With the z test off, what is drawn later lies on top. Gouraud shading blends the top and
    // bottom vertex colours, which makes a gradient.
    RenderStateSaver states;
    states.Set(gfx::kStateTextureRaster, gfx::RasterHandle(raster));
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

} // namespace

// Appends four vertices and six indices per glyph for `count` codes from `first` on. The word's
// font must not be null. `x` is the pen and comes back behind the last glyph, so a word cut into
// parts runs on without a gap.
void TextDisplay::EmitGlyphs(const Word& word, size_t first, size_t count, float& x,
                             std::vector<gfx::Im2DVertex>& vertices, std::vector<uint16_t>& indices) const {
    const Font* font = word.style.font;
    const float sx = word.style.scaleX * globalScaleX, sy = word.style.scaleY * globalScaleY;
    const float z = gfx::Im2DGetNearScreenZ();
    const uint32_t top = Pack(word.style.top), bottom = Pack(word.style.bottom);
    for (size_t k = first; k < first + count; ++k) {
        const int code = word.codes[k];
        const FontGlyph* glyph = font->GetGlyph(code);
        float uv[4];
        font->GetGlyphUV(code, uv);
        // A narrow digit sits inside its fixed digit cell; a missing glyph is an empty quad.
        const float shift = (CharWidth(font, code, false) - CharWidth(font, code, true)) / 3.0f;
        // A missing glyph still gets its four vertices, which keeps vertices.size() / 4 equal to
        // the number of glyphs in the batch.
        const float width = glyph ? glyph->width * sx : 0.0f, height = glyph ? glyph->height * sy : 0.0f;
        const float left = x + shift, right = left + width;
        const float upper = word.y, lower = word.y + height;
        // Italic moves the upper edge alone: a glyph 20 high leans 3 to the right.
        const float slant = word.style.italic ? 0.15f * height : 0.0f;
        const size_t v = vertices.size();
        vertices.push_back({left + slant, upper, z, 1.0f, top, uv[0], uv[1]});
        vertices.push_back({right + slant, upper, z, 1.0f, top, uv[0] + uv[2], uv[1]});
        vertices.push_back({right, lower, z, 1.0f, bottom, uv[0] + uv[2], uv[1] + uv[3]});
        vertices.push_back({left, lower, z, 1.0f, bottom, uv[0], uv[1] + uv[3]});
        // Two triangles sharing the diagonal from v to v + 2. For the second glyph v is 4, giving
        // 7, 6, 4 and 6, 5, 4. The indices are 16 bits wide, which limits how many vertices one
        // list can address.
        for (size_t i : {v + 3, v + 2, v, v + 2, v + 1, v})
            indices.push_back(uint16_t(i));
        // Must stay the same sum as in StyleAndMeasure, or the drawn words would no longer fill
        // the widths they were laid out with.
        x += (CharWidth(font, code, false) + font->spacingX) * sx;
    }
}

// Draws and empties the pending glyphs but keeps batchRaster, so a word cut at the limit goes on
// with the same raster.
void TextDisplay::FlushBatch() {
    if (pendingIndices.empty()) {
        pendingVertices.clear();
        return;
    }
    DrawQuads(batchRaster, pendingVertices, pendingIndices);
    pendingVertices.clear();
    pendingIndices.clear();
}

void TextDisplay::EmitWord(const Word& word) {
    const Font* font = word.style.font;
    if (!font || word.codes.empty())
        return;
    // A draw has one texture, so another raster ends the batch. Colour, scale and slant sit in the
    // vertices, and words of different styles on one raster share a draw.
    if (font->GetRaster() != batchRaster) {
        FlushBatch();
        batchRaster = font->GetRaster();
    }
    // A copy, so the word passed in keeps its laid-out place; the offset comes in here, after the
    // layout, and moves no neighbour.
    Word moved = word;
    moved.y += word.offsetY;
    float x = word.x + word.offsetX;
    // A batch never passes its glyph limit: a long word is drawn in parts.
    for (size_t first = 0; first < word.codes.size();) {
        // Four vertices make one glyph, so this is how many more the batch takes.
        const size_t room = size_t(kMaxBatchGlyphs) - pendingVertices.size() / 4;
        if (room == 0) {
            // Nothing was taken from the word yet, so the loop comes round with `first` unchanged
            // and the whole limit free.
            FlushBatch();
            continue;
        }
        const size_t count = std::min(room, word.codes.size() - first);
        EmitGlyphs(moved, first, count, x, pendingVertices, pendingIndices);
        first += count;
    }
    if (!batchMode) {
        // Outside batch mode each word is a draw of its own, and no raster pointer is held between
        // words.
        FlushBatch();
        batchRaster = nullptr;
    }
}

void TextDisplay::Draw(const std::vector<Word>& words) {
    for (const Word& word : words)
        EmitWord(word);
}

void TextDisplay::PrintOffset(const std::string& text, float dx, float dy) { Draw(Layout(text, dx, dy)); }

void TextDisplay::PrintInRect(const std::string& text, const float rect[4]) { Draw(LayoutIn(text, rect)); }

// Replaces the cache's contents with one entry per word that has a font. Places, scale and colours
// are fixed in the vertices, so a later change of style or print rect needs a new call.
void TextDisplay::PrintToCache(TextCache& cache, const std::string& text, float dx, float dy) {
    const std::vector<Word> words = Layout(text, dx, dy);
    cache.clear();
    for (const Word& word : words) {
        if (!word.style.font)
            continue;
        TextCacheEntry& entry = cache.emplace_back();
        entry.font = word.style.font;
        // Each entry has its own lists with indices from 0 and is kept to the size of one batch.
        const size_t count = std::min(word.codes.size(), size_t(kMaxBatchGlyphs));
        entry.vertices.reserve(count * 4);
        entry.indices.reserve(count * 6);
        float x = word.x;
        EmitGlyphs(word, 0, count, x, entry.vertices, entry.indices);
    }
}

void TextDisplay::DrawCache(const TextCache& cache) {
    for (const TextCacheEntry& entry : cache) {
        if (!entry.font || entry.indices.empty())
            continue;
        // Goes past the pending batch: text printed earlier in batch mode and not yet flushed is
        // drawn after the cache, and so on top of it. The raster is asked of the font at each
        // draw, so the font must outlive the cache's use.
        DrawQuads(entry.font->GetRaster(), entry.vertices, entry.indices);
    }
}
