/*
 * Fills, copies and shrinks packed RGB pictures in plain memory. Filling and copying clip their
 * ranges to the target first, because at() does no bounds check of its own. Resizing works out
 * weights per axis once and then applies them in two passes, columns before rows.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace wrp_cli {

RgbImage::RgbImage(int32_t w, int32_t h, Rgb fill) : width(w), height(h) {
    // Widened to size_t before multiplying: 30000 x 30000 pixels need 2.7 billion bytes, more than
    // an int32_t holds.
    pixels.resize(3 * static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
    }
}

void fillRect(RgbImage& image, int32_t x, int32_t y, int32_t w, int32_t h, Rgb colour) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, image.width), y1 = std::min(y + h, image.height);
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col) {
            uint8_t* p = image.at(col, row);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
}

void blit(RgbImage& target, const RgbImage& source, int32_t x, int32_t y) {
    // A negative y skips source rows: at y = -2, source row 2 lands on target row 0.
    for (int32_t row = std::max(0, -y); row < source.height && y + row < target.height; ++row) {
        const int32_t col0 = std::max(0, -x);
        const int32_t col1 = std::min(source.width, target.width - x);
        // The column range is the same for every row, so an empty one ends the whole copy.
        if (col1 <= col0) return;
        std::copy(source.at(col0, row), source.at(col0, row) + 3 * (col1 - col0), target.at(x + col0, y + row));
    }
}

namespace {

// Weights of the source samples that output sample `o` of `outSize` covers
// along one axis of `inSize` samples.
struct Tap {
    int32_t index;
    float weight;
};

// Output sample o covers the source span from o * scale to (o + 1) * scale, and each source sample
// weighs as much as it overlaps that span. For 5 samples to 2 the scale is 2.5: output 0 takes
// samples 0, 1 and 2 with covers 1, 1 and 0.5, which become weights 0.4, 0.4 and 0.2.
std::vector<std::vector<Tap>> areaTaps(int32_t inSize, int32_t outSize) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(outSize));
    const double scale = static_cast<double>(inSize) / outSize;
    for (int32_t o = 0; o < outSize; ++o) {
        const double begin = o * scale, end = (o + 1) * scale;
        double total = 0;
        // The test against inSize keeps a last span that rounding pushed past the end from reading
        // a sample that does not exist.
        for (int32_t i = static_cast<int32_t>(std::floor(begin)); i < end && i < inSize; ++i) {
            const double cover = std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
            if (cover <= 0) continue;
            taps[o].push_back({i, static_cast<float>(cover)});
            total += cover;
        }
        for (Tap& t : taps[o]) t.weight = static_cast<float>(t.weight / total);
    }
    return taps;
}

}  // namespace

// The intermediate picture is w wide but still source.height high. It stays in floats so that
// values are rounded to bytes only once, at the end.
RgbImage resizeArea(const RgbImage& source, int32_t w, int32_t h) {
    const auto columns = areaTaps(source.width, w);
    const auto rows = areaTaps(source.height, h);
    // Horizontal pass into floats, then vertical pass into bytes.
    std::vector<float> wide(3 * static_cast<size_t>(w) * static_cast<size_t>(source.height));
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0};
            for (const Tap& t : columns[x])
                for (int c = 0; c < 3; ++c) sum[c] += t.weight * source.at(t.index, y)[c];
            for (int c = 0; c < 3; ++c) wide[3 * (static_cast<size_t>(y) * w + x) + c] = sum[c];
        }
    RgbImage out(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0};
            for (const Tap& t : rows[y])
                for (int c = 0; c < 3; ++c) sum[c] += t.weight * wide[3 * (static_cast<size_t>(t.index) * w + x) + c];
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    return out;
}

}  // namespace wrp_cli
