#pragma once
// A shadow texture projected onto the ground under an object. Stand-in until the
// projected shadows land: it keeps its raster size and alpha, and a render only counts.
class ProjectedShadow {
public:
    explicit ProjectedShadow(int rasterSize) : size(rasterSize) {}
    void SetAlpha(float value) { alpha = value; }
    void Render() { ++renders; }

    int size;
    float alpha = 1.0f;
    int renders = 0;
};
