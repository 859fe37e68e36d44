#pragma once
// Records every drawing call the program makes, with the points resolved to
// absolute logical coordinates, so tests can check counts, vertices and
// colours without comparing pixels.

#include <optional>
#include <vector>

#include "machine/adapter/display.h"

namespace kaleidra::testing {

struct DrawCall {
    enum Kind { Plot, Line, Box, Ellipse, Fill } kind;
    Point a{};  // the point, the first end, the centre or the seed
    Point b{};  // the second end of a line or box
    double colour = kDefaultColour;
    double radius = 0;
    std::optional<double> aspect{};
    std::optional<double> paint{}, border{};
};

class DrawRecorder : public DrawObserver {
public:
    std::vector<DrawCall> calls;

    void onPlot(Point p, double colour) override {
        calls.push_back({DrawCall::Plot, p, {}, colour});
    }
    void onLine(Point from, Point to, double colour, LineShape shape) override {
        calls.push_back(
            {shape == LineShape::Segment ? DrawCall::Line : DrawCall::Box, from, to, colour});
    }
    void onEllipse(Point centre, double radius, double colour,
                   std::optional<double> aspect) override {
        calls.push_back({DrawCall::Ellipse, centre, {}, colour, radius, aspect});
    }
    void onFill(Point seed, std::optional<double> paint, std::optional<double> border) override {
        DrawCall call{DrawCall::Fill, seed};
        call.paint = paint;
        call.border = border;
        calls.push_back(call);
    }

    std::vector<DrawCall> only(DrawCall::Kind kind) const {
        std::vector<DrawCall> selected;
        for (const DrawCall& call : calls) {
            if (call.kind == kind) selected.push_back(call);
        }
        return selected;
    }
};

}  // namespace kaleidra::testing
