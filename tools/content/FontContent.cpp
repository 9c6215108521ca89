// The fonts of the in-game state: one 32-bit strip image per font under
// "<CP>\misc\fonts\<TP>\", its glyphs in the order of the default charset, white with
// a black outline, at least three empty columns apart. The glyphs are our own 5 x 7
// pixel letters, drawn larger for the HUD's fonts; the accented letters are their
// base letters with a mark above.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace content {

namespace {

constexpr int kGlyphWidth = 5, kGlyphRows = 7;
constexpr int kCellRows = kGlyphRows + 2; // two rows above for the marks
constexpr int kGap = 6;                   // empty columns between glyphs (outline included)

// A to Z, a to z, 0 to 9, then ! $ % & / ( ) ? + ' - . , ; : and the double quote; rows
// from the top, "#" set.
const char* const kBaseGlyphs[] = {
    ".###.#...##...#######...##...##...#", // A
    "####.#...##...#####.#...##...#####.", // B
    ".###.#...##....#....#....#...#.###.", // C
    "####.#...##...##...##...##...#####.", // D
    "######....#....####.#....#....#####", // E
    "######....#....####.#....#....#....", // F
    ".###.#...##....#.####...##...#.####", // G
    "#...##...##...#######...##...##...#", // H
    ".###...#....#....#....#....#...###.", // I
    "..###...#....#....#....#.#..#..##..", // J
    "#...##..#.#.#..##...#.#..#..#.#...#", // K
    "#....#....#....#....#....#....#####", // L
    "#...###.###.#.##.#.##...##...##...#", // M
    "#...##...###..##.#.##..###...##...#", // N
    ".###.#...##...##...##...##...#.###.", // O
    "####.#...##...#####.#....#....#....", // P
    ".###.#...##...##...##.#.##..#..##.#", // Q
    "####.#...##...#####.#.#..#..#.#...#", // R
    ".#####....#.....###.....#....#####.", // S
    "#####..#....#....#....#....#....#..", // T
    "#...##...##...##...##...##...#.###.", // U
    "#...##...##...##...##...#.#.#...#..", // V
    "#...##...##...##.#.##.#.##.#.#.#.#.", // W
    "#...##...#.#.#...#...#.#.#...##...#", // X
    "#...##...#.#.#...#....#....#....#..", // Y
    "#####....#...#...#...#...#....#####", // Z
    "...........###.....#.#####...#.####", // a
    "#....#....####.#...##...##...#####.", // b
    "...........###.#....#....#...#.###.", // c
    "....#....#.#####...##...##...#.####", // d
    "...........###.#...#######.....###.", // e
    "..##..#..#.#...###...#....#....#...", // f
    "......#####...##...#.####....#.###.", // g
    "#....#....#.##.##..##...##...##...#", // h
    "..#........##....#....#....#...###.", // i
    "...#........##....#....#.#..#..##..", // j
    "#....#....#..#.#.#..##...#.#..#..#.", // k
    ".##....#....#....#....#....#...###.", // l
    "..........##.#.#.#.##.#.##...##...#", // m
    "..........#.##.##..##...##...##...#", // n
    "...........###.#...##...##...#.###.", // o
    "..........####.#...#####.#....#....", // p
    "...........#####...#.####....#....#", // q
    "..........#.##.##..##....#....#....", // r
    "...........#####.....###.....#####.", // s
    ".#....#...###...#....#....#..#..##.", // t
    "..........#...##...##...##..##.##.#", // u
    "..........#...##...##...#.#.#...#..", // v
    "..........#...##...##.#.##.#.#.#.#.", // w
    "..........#...#.#.#...#...#.#.#...#", // x
    "..........#...##...#.####....#.###.", // y
    "..........#####...#...#...#...#####", // z
    ".###.#...##..###.#.###..##...#.###.", // 0
    "..#...##....#....#....#....#...###.", // 1
    ".###.#...#....#...#...#...#...#####", // 2
    "#####...#...#.....#.....##...#.###.", // 3
    "...#...##..#.#.#..#.#####...#....#.", // 4
    "######....####.....#....##...#.###.", // 5
    "..##..#...#....####.#...##...#.###.", // 6
    "#####....#...#...#...#....#....#...", // 7
    ".###.#...##...#.###.#...##...#.###.", // 8
    ".###.#...##...#.####....#...#..##..", // 9
    "..#....#....#....#....#.........#..", // !
    "..#...#####.#...###...#.#####...#..", // $
    "##...##..#...#...#...#...#..##...##", // %
    ".##..#..#.#.#...#...#.#.##..#..##.#", // &
    ".........#...#...#...#...#.........", // /
    "...#...#...#....#....#.....#.....#.", // (
    ".#.....#.....#....#....#...#...#...", // )
    ".###.#...#....#...#...#.........#..", // ?
    ".......#....#..#####..#....#.......", // +
    "..#....#...#.......................", // '
    "...............#####...............", // -
    "..........................##...##..", // .
    ".....................##....#...#...", // ,
    "......##...##........##....#...#...", // ;
    "......##...##........##...##.......", // :
    ".#.#..#.#..#.#.....................", // \"
};
constexpr int kBaseCount = int(sizeof kBaseGlyphs / sizeof kBaseGlyphs[0]);

enum Mark { kNone, kDiaeresis, kAcute, kGrave, kCircumflex, kRing, kTilde, kDegree, kInverted };

// The 33 further characters of the charset: the base character and its mark.
struct Extra {
    char base;
    Mark mark;
};
const Extra kExtras[] = {
    {'a', kDiaeresis},  {'o', kDiaeresis},  {'u', kDiaeresis},  {'A', kDiaeresis},  {'O', kDiaeresis},
    {'U', kDiaeresis},  {'B', kNone},       {'a', kRing},       {'A', kRing},       {'e', kAcute},
    {'e', kGrave},      {'o', kCircumflex}, {'a', kCircumflex}, {'o', kNone},       {'c', kNone},
    {'E', kAcute},      {'I', kCircumflex}, {'a', kGrave},      {'e', kCircumflex}, {'e', kDiaeresis},
    {'i', kCircumflex}, {'i', kDiaeresis},  {'u', kGrave},      {'u', kCircumflex}, {'u', kDiaeresis},
    {'y', kDiaeresis},  {'n', kTilde},      {'u', kAcute},      {'i', kAcute},      {'o', kAcute},
    {'!', kInverted},   {'o', kDegree},     {'a', kAcute},
};

const char kOrder[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&/()?+'-.,;:\"";

// One glyph on its cell of 5 x 9: rows 0 and 1 for the mark.
using Cell = bool[kCellRows][kGlyphWidth];

void BaseCell(int index, Cell cell) {
    std::memset(cell, 0, sizeof(Cell));
    for (int y = 0; y < kGlyphRows; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            cell[y + 2][x] = kBaseGlyphs[index][y * kGlyphWidth + x] == '#';
}

void ExtraCell(const Extra& extra, Cell cell) {
    const char* at = std::strchr(kOrder, extra.base);
    BaseCell(int(at - kOrder), cell);
    auto set = [&](int y, int x) { cell[y][x] = true; };
    switch (extra.mark) {
    case kDiaeresis:
        set(0, 1), set(0, 3);
        break;
    case kAcute:
        set(0, 3), set(1, 2);
        break;
    case kGrave:
        set(0, 1), set(1, 2);
        break;
    case kCircumflex:
        set(0, 2), set(1, 1), set(1, 3);
        break;
    case kRing:
        set(0, 2), set(1, 1), set(1, 3);
        break;
    case kTilde:
        set(0, 1), set(0, 2), set(1, 3), set(1, 4);
        break;
    case kDegree: // a small ring high up
        std::memset(cell, 0, sizeof(Cell));
        set(0, 1), set(0, 2), set(0, 3), set(1, 1), set(1, 3), set(2, 1), set(2, 2), set(2, 3);
        break;
    case kInverted: { // upside down
        Cell copy;
        std::memcpy(copy, cell, sizeof(Cell));
        for (int y = 0; y < kGlyphRows; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                cell[y + 2][x] = copy[kCellRows - 1 - y][x];
        break;
    }
    case kNone:
        break;
    }
}

// The strip: every glyph scaled, outlined in black, kGap columns apart.
std::vector<uint8_t> Strip(int scale, int& width, int& height) {
    const int count = kBaseCount + int(sizeof kExtras / sizeof kExtras[0]);
    const int glyphW = kGlyphWidth * scale + 2, glyphH = kCellRows * scale + 2;
    width = kGap + count * (glyphW + kGap);
    height = glyphH + 2;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
    for (int g = 0; g < count; ++g) {
        Cell cell;
        if (g < kBaseCount)
            BaseCell(g, cell);
        else
            ExtraCell(kExtras[g - kBaseCount], cell);
        const int left = kGap + g * (glyphW + kGap);
        auto on = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kGlyphWidth * scale && y < kCellRows * scale &&
                   cell[y / scale][x / scale];
        };
        for (int y = -1; y <= kCellRows * scale; ++y) {
            for (int x = -1; x <= kGlyphWidth * scale; ++x) {
                uint8_t* p = pixel(left + 1 + x, 1 + 1 + y);
                if (on(x, y)) {
                    p[0] = p[1] = p[2] = p[3] = 255;
                    continue;
                }
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = on(x + dx, y + dy);
                if (near)
                    p[3] = 255; // black outline
            }
        }
        // Three empty columns in a row would split the glyph: bridge them with a
        // nearly clear pixel on the glyph's top row.
        int top = -1, first = -1, last = -1;
        for (int x = left; x < left + glyphW; ++x)
            for (int y = 0; y < height; ++y)
                if (pixel(x, y)[3]) {
                    top = top < 0 ? y : std::min(top, y);
                    first = first < 0 ? x : first;
                    last = x;
                }
        for (int x = first; x >= 0 && x <= last; ++x) {
            bool empty = true;
            for (int y = 0; y < height && empty; ++y)
                empty = pixel(x, y)[3] == 0;
            if (empty)
                pixel(x, top)[3] = 1;
        }
    }
    return rgba;
}

struct FontImage {
    const char* file;
    int scale;
};
const FontImage kFontImages[] = {
    {"normal_ingame.tga", 2}, {"pc_buttons.tga", 2}, {"hud_1.tga", 3}, {"hud_lcd.tga", 3}, {"bar.tga", 2},
};

} // namespace

bool GenerateFonts(const std::string& outputFolder) {
    bool ok = true;
    const std::string folder = outputFolder + "/" + kCommonFolder + "/misc/fonts/" + kTextureSetFolder + "/";
    for (const FontImage& font : kFontImages) {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba = Strip(font.scale, width, height);
        ok = WriteBinaryFile(folder + font.file, EncodeTga(width, height, 32, rgba)) && ok;
    }
    return ok;
}

} // namespace content
