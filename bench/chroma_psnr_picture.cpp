// SPDX-License-Identifier: BSD-3-Clause
#include "chroma_psnr_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace wqcsc_bench {
namespace {

// Paints a picture into a packed RGB byte buffer as opaque layers: bars first, then banners, red
// lettering, and red lines, rings and a wave. Every pixel passes through the canvas's clipped
// write, which overwrites what was there, so the order of the layers decides what shows. Text
// turns each character into a stroke string, parses it, scales it and draws it as polylines or
// arcs, which both end up as thick segments. The bars scale with the picture's size, while
// everything above them sits at fixed pixel positions and is cut off at the edges of a smaller
// canvas.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

// A view that does not own its pixels: p must hold w * h * 3 bytes and outlive the canvas.
struct Canvas {
    int w, h;
    std::vector<uint8_t> &p;
    void put(int x, int y, Rgb c) {
        // Callers rely on this clip: a segment's bounding box may reach past the picture, and
        // fixed positions may lie outside a small one.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t *q = &p[(size_t(y) * size_t(w) + size_t(x)) * 3];
        q[0] = c.r;
        q[1] = c.g;
        q[2] = c.b;
    }
    // x1 and y1 are exclusive, so neighbouring rectangles can share an edge value without gap or
    // overlap; an empty or reversed range paints nothing.
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }
    // A segment of the given width with round ends: every pixel whose
    // centre lies nearer than width / 2, nothing blended.
    void segment(Point a, Point b, double width, Rgb c) {
        const double r = width / 2;
        const int x0 = int(std::floor(std::min(a.x, b.x) - r)), x1 = int(std::ceil(std::max(a.x, b.x) + r));
        const int y0 = int(std::floor(std::min(a.y, b.y) - r)), y1 = int(std::ceil(std::max(a.y, b.y) + r));
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Distances are taken from the pixel's centre, hence the 0.5.
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                // t is the nearest point's place along the segment; clamping it to 0..1 makes the
                // round ends. A segment of zero length keeps t at 0 and becomes a dot instead of
                // dividing by zero.
                const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = px - t * dx, ey = py - t * dy;
                // The comparison is strict: a horizontal line of width 1 at y = 10 lies exactly
                // 0.5 from the centres 9.5 and 10.5 and paints nothing, while at y = 10.3 it
                // paints row 10.
                if (ex * ex + ey * ey < r * r) put(x, y, c);
            }
    }
    // Consecutive segments share a point, and their round ends fill the joint. Fewer than two
    // points draw nothing.
    void polyline(const std::vector<Point> &pts, double width, Rgb c) {
        for (size_t i = 1; i < pts.size(); ++i) segment(pts[i - 1], pts[i], width, c);
    }
    // An elliptical arc from angle a0 to a1 (degrees, y down: 90 is the
    // bottom), as short chords.
    void arc(Point centre, double rx, double ry, double a0, double a1, double width, Rgb c) {
        // Chords are about 2 pixels long, measured on the larger radius, and never fewer than 8: a
        // full circle of radius 24 has a length of about 150.8 and gets 76.
        const int n = std::max(8, int(std::ceil(std::fabs(a1 - a0) / 360 * 2 * kPi * std::max(rx, ry) / 2)));
        std::vector<Point> pts;
        // n chords need n + 1 points, so both end angles are included.
        for (int i = 0; i <= n; ++i) {
            const double a = (a0 + (a1 - a0) * i / n) * kPi / 180;
            pts.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
        }
        polyline(pts, width, c);
    }
};

// Capital letters and a few digits as strokes on a 4 x 6 grid (y down):
// "L x y x y ..." a polyline, "A cx cy rx ry from to" an arc.
const char *glyph(char ch) {
    switch (ch) {
    case 'A': return "L 0 6 2 0 4 6;L 0.9 3.6 3.1 3.6";
    case 'B': return "L 0 0 0 6;L 0 0 2.5 0;A 2.5 1.5 1.5 1.5 -90 90;L 2.5 3 0 3;A 2.6 4.5 1.4 1.5 -90 90;L 2.6 6 0 6";
    case 'C': return "A 2 3 2 3 40 320";
    case 'D': return "L 0 0 0 6;L 0 0 1.5 0;A 1.5 3 2.5 3 -90 90;L 1.5 6 0 6";
    case 'E': return "L 4 0 0 0 0 6 4 6;L 0 3 3 3";
    case 'F': return "L 4 0 0 0 0 6;L 0 3 3 3";
    case 'G': return "A 2 3 2 3 0 315;L 4 3 2.2 3";
    case 'H': return "L 0 0 0 6;L 4 0 4 6;L 0 3 4 3";
    case 'I': return "L 2 0 2 6;L 1 0 3 0;L 1 6 3 6";
    case 'J': return "L 4 0 4 4.5;A 2 4.5 2 1.5 0 180";
    case 'K': return "L 0 0 0 6;L 4 0 0 3.6;L 1.4 2.8 4 6";
    case 'L': return "L 0 0 0 6 4 6";
    case 'M': return "L 0 6 0 0 2 3.5 4 0 4 6";
    case 'N': return "L 0 6 0 0 4 6 4 0";
    case 'O': return "A 2 3 2 3 0 360";
    case 'P': return "L 0 6 0 0 2.5 0;A 2.5 1.5 1.5 1.5 -90 90;L 2.5 3 0 3";
    case 'Q': return "A 2 3 2 3 0 360;L 2.4 4.4 4 6.3";
    case 'R': return "L 0 6 0 0 2.5 0;A 2.5 1.5 1.5 1.5 -90 90;L 2.5 3 0 3;L 2 3 4 6";
    case 'S': return "A 2 1.5 2 1.5 90 340;A 2 4.5 2 1.5 -90 160";
    case 'T': return "L 0 0 4 0;L 2 0 2 6";
    case 'U': return "L 0 0 0 4;A 2 4 2 2 0 180;L 4 4 4 0";
    case 'V': return "L 0 0 2 6 4 0";
    case 'W': return "L 0 0 1 6 2 2 3 6 4 0";
    case 'X': return "L 0 0 4 6;L 4 0 0 6";
    case 'Y': return "L 0 0 2 3 4 0;L 2 3 2 6";
    case 'Z': return "L 0 0 4 0 0 6 4 6";
    case '0': return "A 2 3 2 3 0 360;L 3.4 0.9 0.6 5.1";
    case '1': return "L 1 1 2 0 2 6;L 1 6 3 6";
    // The arc ends at 380 degrees, that is 20, near (3.88, 2.42), where the next stroke picks it
    // up at (3.9, 2.4).
    case '2': return "A 2 1.8 2 1.8 180 380;L 3.9 2.4 0 6 4 6";
    // Angles run past 360 to keep the sweep going one way: the upper arc goes left, top, right,
    // bottom, and the lower one top, right, bottom, left. They meet at (2, 3).
    case '3': return "A 2 1.5 2 1.5 180 450;A 2 4.5 2 1.5 270 540";
    case '4': return "L 3 6 3 0 0 4 4 4";
    case '7': return "L 0 0 4 0 1.5 6";
    case '9': return "A 2 2 2 2 0 360;L 4 2 3.6 4.5 2 6 0.5 5.6";
    default: return "";
    }
}

// Grid coordinates are scaled by unit, but width stays in pixels, so small letters can have
// relatively heavy strokes.
void draw_glyph(Canvas &cv, char ch, Point origin, double unit, double width, Rgb c) {
    std::stringstream strokes(glyph(ch));
    std::string stroke;
    while (std::getline(strokes, stroke, ';')) {
        std::istringstream in(stroke);
        char kind = 0;
        in >> kind;
        std::vector<double> v;
        for (double d; in >> d;) v.push_back(d);
        // An arc without exactly six numbers is skipped.
        if (kind == 'A' && v.size() == 6) {
            cv.arc({origin.x + unit * v[0], origin.y + unit * v[1]}, unit * v[2], unit * v[3], v[4], v[5], width, c);
        } else if (kind == 'L') {
            std::vector<Point> pts;
            for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({origin.x + unit * v[i], origin.y + unit * v[i + 1]});
            cv.polyline(pts, width, c);
        }
    }
}

// Letters advance by 5.6 units, leaving 1.6 between the 4-unit grids; at unit 10 that is 56 pixels
// a letter.
void draw_text(Canvas &cv, const char *text, Point origin, double unit, double width, Rgb c) {
    for (size_t i = 0; text[i] != 0; ++i)
        draw_glyph(cv, text[i], {origin.x + double(i) * 5.6 * unit, origin.y}, unit, width, c);
}

// HD colour bars after the usual layout: 75 % bars between 40 % grey sides,
// a 100 % cyan / 75 % white / 100 % blue band, a yellow / grey ramp / red
// band and a black, white and near-black band below.
void draw_bars(Canvas &cv) {
    const int w = cv.w, h = cv.h;
    const int side = w / 8, inner = w - 2 * side;
    // Each edge is rounded from the full width, so errors don't add up and edge 7 meets the right
    // side exactly. At w = 1920, side is 240 and the edges start 240, 446, 651.
    auto bar_x = [&](int i) { return side + int(std::lround(double(inner) * i / 7)); };
    // At h = 1080 the bands begin at rows 630, 720 and 810.
    const int b1 = h * 7 / 12, b2 = b1 + h / 12, b3 = b2 + h / 12;
    const Rgb grey40{102, 102, 102}, grey15{38, 38, 38}, white75{191, 191, 191}, white{255, 255, 255}, black{0, 0, 0};
    const Rgb bars[7] = {white75, {191, 191, 0}, {0, 191, 191}, {0, 191, 0}, {191, 0, 191}, {191, 0, 0}, {0, 0, 191}};
    cv.fill(0, 0, side, b1, grey40);
    cv.fill(w - side, 0, w, b1, grey40);
    for (int i = 0; i < 7; ++i) cv.fill(bar_x(i), 0, bar_x(i + 1), b1, bars[i]);
    cv.fill(0, b1, side, b2, {0, 255, 255});
    cv.fill(side, b1, w - side, b2, white75);
    cv.fill(w - side, b1, w, b2, {0, 0, 255});
    cv.fill(0, b2, side, b3, {255, 255, 0});
    for (int x = side; x < w - side; ++x) {
        // Dividing by inner - 1 lets the last column reach 255.
        const uint8_t v = uint8_t(std::lround(255.0 * (x - side) / (inner - 1)));
        cv.fill(x, b2, x + 1, b3, {v, v, v});
    }
    cv.fill(w - side, b2, w, b3, {255, 0, 0});
    cv.fill(0, b3, side, h, grey15);
    cv.fill(w - side, b3, w, h, grey15);
    cv.fill(side, b3, bar_x(2), h, black);
    cv.fill(bar_x(2), b3, bar_x(4), h, white);
    cv.fill(bar_x(4), b3, bar_x(7), h, black);
    // Must follow the black fill it draws over. At w = 1920 the bar runs from 1269 to 1474, giving
    // five steps of 41; columns lost to the integer division stay black.
    const int pl = bar_x(5), step = (bar_x(6) - pl) / 5;
    const uint8_t pluge[5] = {0, 0, 5, 0, 10};
    for (int i = 0; i < 5; ++i) cv.fill(pl + i * step, b3, pl + (i + 1) * step, h, {pluge[i], pluge[i], pluge[i]});
}

}  // namespace

std::vector<uint8_t> chroma_test_picture(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 3);
    Canvas cv{w, h, p};
    draw_bars(cv);
    // Caption banners; edges at odd and even rows and columns alike.
    cv.fill(61, 41, 1861, 183, kBlue);
    cv.fill(121, 223, 1801, 342, kBlue);
    cv.fill(240, 371, 1681, 530, kBlue);
    cv.fill(301, 847, 1622, 1034, kBlue);
    // Lettering of 1 to 3 pixel strokes, 12 to 60 pixels high, at
    // fractional origins.
    struct Line {
        // x and y place the top left of the first letter's grid. A letter is 6 units high, so unit
        // 10 gives 60 pixels.
        const char *text;
        double x, y, unit, width;
    };
    // Nothing ties a line to its banner, so moving either means checking that the text still fits.
    const Line lines[] = {
        {"RED TEXT ON BLUE OVER HD BARS", 101.3, 79.2, 10, 3},
        {"SMOOTH CHROMA AT THE LEFT SITE", 160.6, 240.3, 6, 2},
        {"LIMITED RANGE BT 709 4 2 0", 160.3, 297.7, 4, 2},
        {"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123479", 262.4, 386.3, 3, 1},
        {"PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS", 262.7, 420.6, 3, 1.5},
        {"SPHINX OF BLACK QUARTZ JUDGE MY VOW 1920", 263.1, 452.2, 2, 1},
        {"HOW VEXINGLY QUICK DAFT ZEBRAS JUMP", 262.2, 476.9, 2.5, 1.2},
        {"WALTZ BAD NYMPH FOR QUICK JIGS VEX", 262.8, 503.4, 2, 1},
        {"CHROMA 2X2", 341.4, 872.6, 10, 3},
        {"JUMPY ZEBRAS", 1041.7, 875.1, 8, 2.5},
        {"OVER THE BLACK AND WHITE BAND BELOW THE RAMP", 341.2, 960.4, 4, 1.2},
        {"SQUARE WAVES QUIVER", 341.9, 1000.3, 3, 2},
    };
    for (const Line &l : lines) draw_text(cv, l.text, {l.x, l.y}, l.unit, l.width, kRed);
    // Red strokes on the bars themselves: lines of 1 to 3 pixels at shallow
    // and steep angles, rings, and a wave across the ramp.
    cv.segment({250.2, 560.3}, {1670.6, 612.8}, 1, kRed);
    cv.segment({250.7, 604.1}, {1669.4, 548.6}, 2, kRed);
    cv.segment({1700.3, 20.2}, {1890.1, 600.7}, 3, kRed);
    cv.segment({30.4, 600.2}, {210.8, 30.9}, 1.5, kRed);
    // At 1920x1080 the centres are one bar width apart, so each ring stays within its own bar.
    // Radii grow from 24 to 42 while stroke widths cycle through 1, 2 and 3.
    for (int i = 0; i < 7; ++i) cv.arc({335.5 + 205.7 * i, 586.3}, 24 + 3 * i, 24 + 3 * i, 0, 360, 1 + (i % 3), kRed);
    std::vector<Point> wave;
    // The wave spans rows 735.4 to 795.4, inside the ramp band's 720 to 810 at h = 1080, with a
    // period of about 295 pixels.
    for (int x = 250; x <= 1670; x += 4) wave.push_back({x + 0.3, 765.4 + 30 * std::sin((x - 250) / 47.0)});
    cv.polyline(wave, 2, kRed);
    return p;
}

}  // namespace wqcsc_bench
