// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/palette.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace drawing::display {

namespace {

constexpr std::uint32_t rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

constexpr std::uint32_t kWhite = rgb(255, 255, 255);
constexpr std::uint32_t kBlack = rgb(0, 0, 0);

// Rounds a non-negative number as the toolkits do, in single precision.
int roundHalfUp(float value) {
    return static_cast<int>(value + 0.5f);
}

// One channel: to 16 bits, then to the nearest of 8 bits.
int channel(float value) {
    const int wide = roundHalfUp(value * 65535.0f);
    return (wide + 128) / 257;
}

// Hue in degrees, saturation and value in 0..1.
std::uint32_t fromHsv(double hueDegrees, double saturation, double value) {
    // The components are held and converted as the toolkits hold them (hundredths of a
    // degree and 16-bit fractions, in single precision), so that the palette matches theirs
    // to the last bit.
    const int hue = roundHalfUp(static_cast<float>(hueDegrees / 360.0) * 36000.0f);
    const float h = hue == 36000 ? 0.0f : static_cast<float>(hue) / 6000.0f;
    const float s =
        static_cast<float>(roundHalfUp(static_cast<float>(saturation) * 65535.0f)) / 65535.0f;
    const float v =
        static_cast<float>(roundHalfUp(static_cast<float>(value) * 65535.0f)) / 65535.0f;
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r = v, g = t, b = p;
    switch (sector) {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default:
        break;
    }
    return rgb(channel(r), channel(g), channel(b));
}

std::uint32_t computePaletteRgb(int index) {
    static constexpr std::uint32_t fixed[10] = {
        rgb(0, 0, 0),       rgb(255, 0, 0),    rgb(255, 255, 0), rgb(0, 255, 0),
        rgb(0, 255, 255),   rgb(0, 0, 255),    rgb(255, 0, 255), rgb(255, 255, 255),
        rgb(128, 128, 128), rgb(192, 192, 192)};
    if (index >= 0 && index < 10) {
        return fixed[index];
    }
    if (index >= 250 && index <= 255) {
        const int grey = 51 + (index - 250) * 204 / 5;
        return rgb(grey, grey, grey);
    }
    if (index < 10 || index > 255) {
        return fixed[7];
    }
    static constexpr double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const int hue = ((index - 10) / 10) * 15;
    const int shade = (index - 10) % 10;
    const double value = values[shade / 2];
    const double saturation = (shade % 2 == 0) ? 1.0 : 0.5;
    return fromHsv(hue, saturation, value);
}

int distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (const int shift : {16, 8, 0}) {
        sum += std::abs(static_cast<int>((a >> shift) & 0xFFu) -
                        static_cast<int>((b >> shift) & 0xFFu));
    }
    return sum;
}

} // namespace

std::uint32_t paletteRgb(int index) {
    static const std::array<std::uint32_t, 256> palette = [] {
        std::array<std::uint32_t, 256> colors{};
        for (int i = 0; i < 256; ++i) {
            colors[static_cast<std::size_t>(i)] = computePaletteRgb(i);
        }
        return colors;
    }();
    return (index >= 0 && index < 256) ? palette[static_cast<std::size_t>(index)] : kWhite;
}

std::uint32_t backgroundRgb(bool light) {
    return light ? kWhite : rgb(33, 40, 48);
}

std::uint32_t screenRgb(std::uint32_t color, bool light) {
    const std::uint32_t contrast = light ? kBlack : kWhite;
    std::uint32_t shown = 0;
    if (color & kTrueColor) {
        shown = color & 0xFFFFFFu;
    } else if (color == 7) {
        shown = contrast;
    } else {
        shown = paletteRgb(static_cast<int>(color));
    }
    // A colour that would vanish into the background is drawn in the contrasting one.
    return distance(shown, backgroundRgb(light)) < 60 ? contrast : shown;
}

} // namespace drawing::display
