// Build-time tool: draws the program's icons from one of its own screenshots.
//
//   kaleidra_icongen <screen.png> <out-prefix> <size>...
//
// writes <out-prefix>-<size>.png for each size and <out-prefix>.svg. The
// picture is framed square as the screen shows it (every mode fills 4:3, so
// pixels need not be square), around whatever differs from the background,
// with a margin. The background (the colour of the corners, where it touches
// the border) becomes transparent. The PNGs are resampled by area, so that
// small icons average the picture and large ones keep sharp pixels; the SVG
// keeps every pixel as a rectangle and so stays sharp at any size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "png_picture.h"

namespace {

using kaleidra::tools::Picture;
using kaleidra::tools::readPng;
using kaleidra::tools::Rgba;
using kaleidra::tools::ToolError;
using kaleidra::tools::writePng;

bool sameColour(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Clears the alpha of the background: pixels of the top-left corner's colour
// that are joined to the border through pixels of that colour.
void clearBackground(Picture& picture) {
    const Rgba background = picture.at(0, 0);
    std::vector<std::pair<int, int>> pending;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
        Rgba& pixel = picture.at(x, y);
        if (pixel.a == 0 || !sameColour(pixel, background)) return;
        pixel.a = 0;
        pending.emplace_back(x, y);
    };
    for (int x = 0; x < picture.width; ++x) {
        visit(x, 0);
        visit(x, picture.height - 1);
    }
    for (int y = 0; y < picture.height; ++y) {
        visit(0, y);
        visit(picture.width - 1, y);
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
}

// The square the icon shows, in units where a pixel is pixelWidth wide and
// pixelHeight high: the shape it has on a 4:3 screen.
struct Frame {
    int pixelWidth = 1;
    int pixelHeight = 1;
    long left = 0;  // units
    long top = 0;
    long side = 0;
};

Frame frameSubject(const Picture& picture) {
    int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y).a == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) throw ToolError("the screen shows nothing but its background");

    Frame frame;
    const long across = 4L * picture.height;
    const long down = 3L * picture.width;
    const long divisor = std::gcd(across, down);
    frame.pixelWidth = static_cast<int>(across / divisor);
    frame.pixelHeight = static_cast<int>(down / divisor);
    const long subjectWidth = static_cast<long>(maxX - minX + 1) * frame.pixelWidth;
    const long subjectHeight = static_cast<long>(maxY - minY + 1) * frame.pixelHeight;
    // An eighth of the side is left free around the subject.
    frame.side = std::max(subjectWidth, subjectHeight) * 8 / 7 + 1;
    const long centreX = static_cast<long>(minX + maxX + 1) * frame.pixelWidth;  // twice
    const long centreY = static_cast<long>(minY + maxY + 1) * frame.pixelHeight;
    frame.left = (centreX - frame.side) / 2;
    frame.top = (centreY - frame.side) / 2;
    return frame;
}

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Each icon pixel averages the screen pixels it covers, weighted by area and
// alpha; outside the screen counts as transparent.
Picture resample(const Picture& picture, const Frame& frame, int size) {
    Picture icon;
    icon.width = icon.height = size;
    icon.pixels.resize(static_cast<std::size_t>(size) * size);
    const double step = static_cast<double>(frame.side) / size;
    for (int j = 0; j < size; ++j) {
        const double y0 = (frame.top + j * step) / frame.pixelHeight;
        const double y1 = (frame.top + (j + 1) * step) / frame.pixelHeight;
        for (int i = 0; i < size; ++i) {
            const double x0 = (frame.left + i * step) / frame.pixelWidth;
            const double x1 = (frame.left + (i + 1) * step) / frame.pixelWidth;
            double r = 0, g = 0, b = 0, a = 0;
            const int firstY = std::max(0, static_cast<int>(std::floor(y0)));
            const int lastY = std::min(picture.height - 1, static_cast<int>(std::ceil(y1)) - 1);
            const int firstX = std::max(0, static_cast<int>(std::floor(x0)));
            const int lastX = std::min(picture.width - 1, static_cast<int>(std::ceil(x1)) - 1);
            for (int y = firstY; y <= lastY; ++y) {
                const double h = overlap(y0, y1, y, y + 1);
                for (int x = firstX; x <= lastX; ++x) {
                    const Rgba& p = picture.at(x, y);
                    const double w = h * overlap(x0, x1, x, x + 1) * (p.a / 255.0);
                    r += w * p.r;
                    g += w * p.g;
                    b += w * p.b;
                    a += w;
                }
            }
            const double area = (x1 - x0) * (y1 - y0);
            Rgba& out = icon.at(i, j);
            if (a <= 0) {
                out = Rgba{0, 0, 0, 0};
                continue;
            }
            auto channel = [](double v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            out = Rgba{channel(r / a), channel(g / a), channel(b / a), channel(255.0 * a / area)};
        }
    }
    return icon;
}

// One path per colour, one rectangle per horizontal run of that colour, for
// the pixels that reach into the frame.
std::string svgOf(const Picture& picture, const Frame& frame) {
    auto firstInside = [](long start, int pixelSize) {
        return static_cast<int>(std::max(0L, start / pixelSize));
    };
    auto endInside = [](long end, int pixelSize, int count) {
        return static_cast<int>(std::min<long>(count, (end + pixelSize - 1) / pixelSize));
    };
    const int firstX = firstInside(frame.left, frame.pixelWidth);
    const int endX = endInside(frame.left + frame.side, frame.pixelWidth, picture.width);
    const int firstY = firstInside(frame.top, frame.pixelHeight);
    const int endY = endInside(frame.top + frame.side, frame.pixelHeight, picture.height);

    std::map<std::uint32_t, std::ostringstream> paths;
    for (int y = firstY; y < endY; ++y) {
        for (int x = firstX; x < endX;) {
            const Rgba& p = picture.at(x, y);
            if (p.a == 0) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < endX && picture.at(x + run, y).a != 0 &&
                   sameColour(picture.at(x + run, y), p))
                ++run;
            const std::uint32_t colour = (p.r << 16) | (p.g << 8) | p.b;
            paths[colour] << 'M' << x * frame.pixelWidth - frame.left << ' '
                          << y * frame.pixelHeight - frame.top << 'h' << run * frame.pixelWidth
                          << 'v' << frame.pixelHeight << 'h' << -run * frame.pixelWidth << 'z';
            x += run;
        }
    }
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << frame.side << ' ' << frame.side << "\" shape-rendering=\"crispEdges\">\n";
    for (const auto& [colour, path] : paths) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%06x", static_cast<unsigned>(colour));
        svg << "<path fill=\"" << fill << "\" d=\"" << path.str() << "\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

void writeText(const std::string& text, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (!file) throw ToolError(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: kaleidra_icongen <screen.png> <out-prefix> <size>...\n";
        return 2;
    }
    try {
        Picture picture = readPng(argv[1]);
        clearBackground(picture);
        const Frame frame = frameSubject(picture);
        const std::string prefix = argv[2];
        for (int i = 3; i < argc; ++i) {
            char* end = nullptr;
            const long size = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || size < 1 || size > 4096)
                throw ToolError(std::string("not an icon size: ") + argv[i]);
            writePng(resample(picture, frame, static_cast<int>(size)),
                     prefix + "-" + argv[i] + ".png");
        }
        writeText(svgOf(picture, frame), prefix + ".svg");
    } catch (const ToolError& error) {
        std::cerr << "kaleidra_icongen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
