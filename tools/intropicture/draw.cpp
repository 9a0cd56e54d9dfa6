// The intro's artwork, drawn in code so that it can be made again exactly:
// a night sky over a city, a ringed planet rising behind the towers, a small
// moon, and the group name MORVIK as a chrome logo. Every element draws from
// a colour ramp of its own with ordered dithering. Entry 0 stays the black of
// the sky (the intro's stars fly there), entries 1 to 3 the star greys.
//
// Run `intropicture draw intro/picture.png` to make the PNG again; the build
// embeds the PNG, which may also be edited by hand.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/intropicture/picturefile.h"

namespace {

constexpr int W = IndexedPicture::Width;
constexpr int H = IndexedPicture::Height;

struct Rgb {
    double R, G, B;
};

// A run of palette entries from first to first + count - 1.
struct Ramp {
    int First;
    int Count;
};

// The palette's layout.
constexpr Ramp SkyStars{4, 8};
constexpr Ramp Glow{12, 24};
constexpr Ramp FarCity{36, 6};
constexpr Ramp NearCity{42, 6};
constexpr Ramp Windows{48, 12};
constexpr Ramp PlanetRamp{60, 48};
constexpr Ramp RingRamp{108, 24};
constexpr Ramp Chrome{132, 64};
constexpr Ramp LogoEdge{196, 8};
constexpr Ramp CaptionRamp{204, 16};
constexpr Ramp Atmosphere{220, 8};
constexpr Ramp MoonRamp{228, 16};
constexpr int AntennaLight = 244;

// A colour stop of a ramp: position 0 to 1 and colour in 0..63 levels.
struct Stop {
    double At;
    Rgb Colour;
};

Rgb Between(const Stop* stops, int n, double t) {
    if (t <= stops[0].At) return stops[0].Colour;
    for (int i = 1; i < n; i++)
        if (t <= stops[i].At) {
            double f = (t - stops[i - 1].At) / (stops[i].At - stops[i - 1].At);
            const Rgb& a = stops[i - 1].Colour;
            const Rgb& b = stops[i].Colour;
            return {a.R + (b.R - a.R) * f, a.G + (b.G - a.G) * f, a.B + (b.B - a.B) * f};
        }
    return stops[n - 1].Colour;
}

template <int N>
void FillRamp(IndexedPicture& p, Ramp ramp, const Stop (&stops)[N]) {
    for (int i = 0; i < ramp.Count; i++) {
        double t = ramp.Count == 1 ? 0 : static_cast<double>(i) / (ramp.Count - 1);
        Rgb c = Between(stops, N, t);
        p.Palette[ramp.First + i][0] = static_cast<uint8_t>(std::clamp(std::lround(c.R), 0L, 63L));
        p.Palette[ramp.First + i][1] = static_cast<uint8_t>(std::clamp(std::lround(c.G), 0L, 63L));
        p.Palette[ramp.First + i][2] = static_cast<uint8_t>(std::clamp(std::lround(c.B), 0L, 63L));
    }
}

void MakePalette(IndexedPicture& p) {
    std::memset(p.Palette, 0, sizeof p.Palette);
    for (int i = 1; i <= 3; i++) {
        uint8_t grey = i == 1 ? 17 : i == 2 ? 30 : 43;
        p.Palette[i][0] = p.Palette[i][1] = p.Palette[i][2] = grey;
    }
    FillRamp(p, SkyStars, {Stop{0, {7, 7, 12}}, Stop{0.6, {32, 32, 44}}, Stop{1, {63, 63, 63}}});
    FillRamp(p, Glow,
             {Stop{0, {3, 0, 6}}, Stop{0.45, {14, 2, 20}}, Stop{0.8, {34, 6, 30}},
              Stop{1, {52, 18, 28}}});
    FillRamp(p, FarCity, {Stop{0, {6, 3, 12}}, Stop{1, {12, 6, 20}}});
    FillRamp(p, NearCity, {Stop{0, {1, 1, 4}}, Stop{1, {5, 4, 10}}});
    FillRamp(p, Windows,
             {Stop{0, {24, 14, 6}}, Stop{0.5, {54, 40, 12}}, Stop{0.75, {63, 58, 30}},
              Stop{0.76, {14, 34, 44}}, Stop{1, {36, 58, 63}}});
    FillRamp(p, PlanetRamp,
             {Stop{0, {3, 1, 5}}, Stop{0.25, {16, 5, 14}}, Stop{0.5, {38, 14, 12}},
              Stop{0.75, {56, 34, 16}}, Stop{1, {63, 58, 42}}});
    FillRamp(p, RingRamp, {Stop{0, {5, 4, 7}}, Stop{0.5, {30, 24, 22}}, Stop{1, {60, 55, 46}}});
    FillRamp(p, Chrome,
             {Stop{0, {2, 4, 16}}, Stop{0.22, {8, 20, 46}}, Stop{0.42, {30, 46, 63}},
              Stop{0.495, {60, 62, 63}}, Stop{0.5, {63, 63, 63}}, Stop{0.51, {18, 10, 5}},
              Stop{0.65, {38, 22, 9}}, Stop{0.85, {56, 40, 20}}, Stop{1, {63, 57, 42}}});
    FillRamp(p, LogoEdge, {Stop{0, {2, 1, 6}}, Stop{1, {12, 10, 28}}});
    FillRamp(p, CaptionRamp,
             {Stop{0, {10, 20, 48}}, Stop{0.45, {50, 58, 63}}, Stop{0.5, {63, 63, 63}},
              Stop{0.55, {40, 24, 10}}, Stop{1, {62, 50, 30}}});
    FillRamp(p, Atmosphere, {Stop{0, {4, 6, 14}}, Stop{1, {30, 44, 58}}});
    FillRamp(p, MoonRamp, {Stop{0, {4, 4, 8}}, Stop{0.6, {34, 34, 40}}, Stop{1, {60, 60, 58}}});
    p.Palette[AntennaLight][0] = 63;
    p.Palette[AntennaLight][1] = 10;
    p.Palette[AntennaLight][2] = 8;
}

// The 4x4 ordered dither threshold of a pixel, 1/32 to 31/32.
double Bayer(int x, int y) {
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (M[y & 3][x & 3] * 2 + 1) / 32.0;
}

// The entry of a ramp for t in 0..1, dithered between its two neighbours.
uint8_t Dither(Ramp ramp, double t, int x, int y) {
    double f = std::clamp(t, 0.0, 1.0) * (ramp.Count - 1);
    int i = static_cast<int>(f);
    if (f - i > Bayer(x, y) && i < ramp.Count - 1) i++;
    return static_cast<uint8_t>(ramp.First + i);
}

// A small deterministic generator for the scenery.
struct Dice {
    uint32_t State;
    double Next() {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) / 16777216.0;
    }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() * (hi - lo + 1)); }
};

void Set(IndexedPicture& p, int x, int y, uint8_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) p.Pixels[x + W * y] = c;
}

uint8_t Get(const IndexedPicture& p, int x, int y) {
    return p.Pixels[x + W * y];
}

// ---- Sky ---------------------------------------------------------------------

constexpr int Horizon = 189;  // the street line; the caption rows lie below

void DrawSky(IndexedPicture& p, Dice& dice) {
    // The city's glow, fading into the black sky through the dither.
    for (int y = 118; y <= Horizon; y++)
        for (int x = 0; x < W; x++) {
            double t = static_cast<double>(y - 118) / (Horizon - 118);
            double level = t * t * 1.1 - 0.08;
            if (level * Glow.Count > Bayer(x, y) * 2.0) Set(p, x, y, Dither(Glow, level, x, y));
        }
    // A sparse field of still stars, a few of them with rays.
    for (int i = 0; i < 90; i++) {
        int x = dice.Range(0, W - 1), y = dice.Range(0, 150);
        double b = dice.Next();
        Set(p, x, y, Dither(SkyStars, b * b * 0.8, x, y));
        if (b > 0.93) {
            Set(p, x, y, SkyStars.First + SkyStars.Count - 1);
            for (int d : {-1, 1}) {
                Set(p, x + d, y, SkyStars.First + 4);
                Set(p, x, y + d, SkyStars.First + 4);
            }
            for (int d : {-2, 2}) {
                Set(p, x + d, y, SkyStars.First + 1);
                Set(p, x, y + d, SkyStars.First + 1);
            }
        }
    }
}

// ---- Moon and planet ---------------------------------------------------------------

struct Vec3 {
    double X, Y, Z;
};

Vec3 Normalised(Vec3 v) {
    double l = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return {v.X / l, v.Y / l, v.Z / l};
}

double Dot(Vec3 a, Vec3 b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

const Vec3 Light = Normalised({-0.75, -0.45, 0.55});

void DrawMoon(IndexedPicture& p) {
    constexpr double Cx = 58, Cy = 96, R = 11;
    struct Crater {
        double X, Y, R;
    };
    const Crater craters[] = {{-4, -3, 3.2}, {3, 2, 2.4}, {-1, 5, 1.8}, {5, -5, 1.6}, {-6, 3, 1.4}};
    for (int y = static_cast<int>(Cy - R - 1); y <= Cy + R + 1; y++)
        for (int x = static_cast<int>(Cx - R - 1); x <= Cx + R + 1; x++) {
            double dx = (x + 0.5 - Cx) / R, dy = (y + 0.5 - Cy) / R;
            double rr = dx * dx + dy * dy;
            if (rr > 1) continue;
            Vec3 n{dx, dy, std::sqrt(1 - rr)};
            double lit = std::max(0.0, Dot(n, Light));
            double shade = 0.06 + 0.94 * std::pow(lit, 0.8);
            for (const Crater& c : craters) {
                double cx = (x + 0.5 - Cx - c.X) / c.R, cy = (y + 0.5 - Cy - c.Y) / c.R;
                double cr = cx * cx + cy * cy;
                if (cr < 1) shade *= cr < 0.6 && cx + cy > 0 ? 1.15 : 0.7;
            }
            Set(p, x, y, Dither(MoonRamp, shade, x, y));
        }
}

constexpr double PlanetX = 234, PlanetY = 112, PlanetR = 38;
constexpr double RingTilt = -0.30;    // radians, the ring's long axis against the horizontal
constexpr double RingOpening = 0.30;  // how far we look onto the ring plane
constexpr double RingInner = 1.32, RingOuter = 2.2;

// Where a pixel lies on the ring plane: its radius in planet radii and
// whether that part of the ring passes in front of the planet.
void RingCoordinates(int x, int y, double& radius, bool& front) {
    double dx = (x + 0.5 - PlanetX) / PlanetR, dy = (y + 0.5 - PlanetY) / PlanetR;
    double u = dx * std::cos(RingTilt) + dy * std::sin(RingTilt);
    double v = -dx * std::sin(RingTilt) + dy * std::cos(RingTilt);
    double depth = v / RingOpening;
    radius = std::sqrt(u * u + depth * depth);
    front = v > 0;
}

// The ring's brightness at a radius, 0 where it is empty.
double RingDensity(double r) {
    if (r < RingInner || r > RingOuter) return 0;
    if (r > 1.80 && r < 1.87) return 0.05;  // the dark gap between the two main rings
    double bands = 0.62 + 0.22 * std::sin(r * 47) + 0.12 * std::sin(r * 131 + 1.3);
    double edge = std::min((r - RingInner) / 0.12, (RingOuter - r) / 0.08);
    return std::clamp(bands * std::min(1.0, edge), 0.0, 1.0);
}

void DrawRing(IndexedPicture& p, bool frontHalf) {
    for (int y = 40; y < 185; y++)
        for (int x = 130; x < W; x++) {
            double r;
            bool front;
            RingCoordinates(x, y, r, front);
            if (front != frontHalf) continue;
            double d = RingDensity(r);
            if (d < 0.08) continue;
            // The planet's shadow falls on the far half of the ring, away from the light.
            double dx = (x + 0.5 - PlanetX) / PlanetR, dy = (y + 0.5 - PlanetY) / PlanetR;
            double along = dx * -Light.X + dy * -Light.Y;
            double across = std::fabs(dx * Light.Y - dy * Light.X);
            bool shadow = !frontHalf && along > 0 && across < 0.95;
            double level = d * (shadow ? 0.22 : 0.95);
            Set(p, x, y, Dither(RingRamp, level, x, y));
        }
}

void DrawPlanet(IndexedPicture& p) {
    for (int y = static_cast<int>(PlanetY - PlanetR - 4); y <= PlanetY + PlanetR + 4; y++)
        for (int x = static_cast<int>(PlanetX - PlanetR - 4); x <= PlanetX + PlanetR + 4; x++) {
            double dx = (x + 0.5 - PlanetX) / PlanetR, dy = (y + 0.5 - PlanetY) / PlanetR;
            double rr = dx * dx + dy * dy;
            if (rr > 1) {
                // A thin lit haze around the day side.
                double out = std::sqrt(rr) - 1;
                double side = Dot(Normalised({dx, dy, 0}), Light);
                double haze = (1 - out / 0.07) * (0.3 + 0.7 * side);
                if (out < 0.07 && haze > Bayer(x, y) * 0.8 && haze > 0.1)
                    Set(p, x, y, Dither(Atmosphere, haze, x, y));
                continue;
            }
            Vec3 n{dx, dy, std::sqrt(1 - rr)};
            // Latitude along the planet's tilted axis, for the cloud bands.
            double lat = -dx * std::sin(RingTilt) + dy * std::cos(RingTilt);
            double bands = 0.5 + 0.28 * std::sin(lat * 15 + 1.8 * std::sin(lat * 4 + dx * 2)) +
                           0.16 * std::sin(lat * 37 + 0.6);
            double lit = std::max(0.0, Dot(n, Light));
            double level = 0.04 + 0.96 * std::pow(lit, 0.9) * (0.62 + 0.38 * bands);
            // A storm in the southern belt.
            double sx = dx - 0.28, sy = lat - 0.38;
            if (sx * sx / 0.02 + sy * sy / 0.004 < 1) level *= 1.18;
            Set(p, x, y, Dither(PlanetRamp, level, x, y));
        }
}

// ---- City ------------------------------------------------------------------------------

void DrawCity(IndexedPicture& p, Dice& dice) {
    // Far towers: lighter, with few lit windows.
    for (int x = -4; x < W;) {
        int width = dice.Range(7, 16), top = dice.Range(142, 172);
        for (int bx = x; bx < x + width; bx++)
            for (int y = top; y <= Horizon; y++) {
                bool window = (bx - x) % 3 == 1 && (y - top) % 3 == 2 && bx < x + width - 1;
                uint8_t c = Dither(FarCity, static_cast<double>(y - top) / 30, bx, y);
                if (window && dice.Next() < 0.18) c = Windows.First + dice.Range(0, 3);
                Set(p, bx, y, c);
            }
        x += width + dice.Range(-2, 2);
    }
    // Near towers: darker and taller, some with antennas and warning lights.
    for (int x = -3; x < W;) {
        int width = dice.Range(9, 22);
        int top = dice.Range(152, 180);
        if (dice.Next() < 0.22) top = dice.Range(128, 150);
        bool cyan = dice.Next() < 0.25;
        for (int bx = x; bx < x + width; bx++)
            for (int y = top; y <= Horizon; y++) {
                bool edge = bx == x;
                uint8_t c = edge ? NearCity.First + NearCity.Count - 1 : NearCity.First + 1;
                bool window = (bx - x) % 3 != 0 && (y - top) % 4 == 2 && bx < x + width - 1 &&
                              y < Horizon - 1;
                if (window && dice.Next() < 0.4)
                    c = cyan ? Windows.First + dice.Range(9, 11) : Windows.First + dice.Range(2, 8);
                Set(p, bx, y, c);
            }
        if (top < 150 && width > 10) {
            int ax = x + width / 2;
            for (int y = top - 10; y < top; y++) Set(p, ax, y, NearCity.First + NearCity.Count - 1);
            Set(p, ax, top - 11, AntennaLight);
        }
        x += width + dice.Range(0, 5);
    }
    // The street line's lamps.
    for (int x = 0; x < W; x++) Set(p, x, Horizon, x % 6 < 2 ? Windows.First + 7 : NearCity.First);
}

// ---- Logo ------------------------------------------------------------------------------

struct Vec2 {
    double X, Y;
};

double BoxDistance(Vec2 p, Vec2 half) {
    double qx = std::fabs(p.X) - half.X, qy = std::fabs(p.Y) - half.Y;
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0);
}

// A bar of half-width w from a to b, distance of p to it (negative inside).
double Bar(Vec2 p, Vec2 a, Vec2 b, double w) {
    double lx = b.X - a.X, ly = b.Y - a.Y, len = std::sqrt(lx * lx + ly * ly);
    double ux = lx / len, uy = ly / len;
    double px = p.X - (a.X + b.X) / 2, py = p.Y - (a.Y + b.Y) / 2;
    return BoxDistance({px * ux + py * uy, -px * uy + py * ux}, {len / 2 + w, w});
}

// A rounded rectangle's outline of half-width w, from (x0, y0) to (x1, y1).
double Loop(Vec2 p, double x0, double y0, double x1, double y1, double w, double corner) {
    Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    Vec2 half{(x1 - x0) / 2 - w - corner, (y1 - y0) / 2 - w - corner};
    double d = BoxDistance({p.X - c.X, p.Y - c.Y}, half) - corner;
    return std::fabs(d) - w;
}

constexpr double LetterHeight = 44;
constexpr double Stroke = 5.5;  // half the width of a letter's strokes
constexpr double LogoTop = 12;
constexpr double Slant = 0.2;  // the logo leans right

struct Letter {
    char Name;
    double Width;
};
constexpr Letter Letters[] = {{'M', 48}, {'O', 40}, {'R', 38}, {'V', 42}, {'I', 11}, {'K', 38}};
constexpr double LetterGap = 6;

double LetterDistance(char name, double width, Vec2 p) {
    const double h = LetterHeight, s = Stroke;
    double d = 1e9;
    switch (name) {
        case 'M':
            d = std::min({Bar(p, {s, 0}, {s, h}, s), Bar(p, {width - s, 0}, {width - s, h}, s),
                          Bar(p, {s, 0}, {width / 2, h * 0.62}, s),
                          Bar(p, {width - s, 0}, {width / 2, h * 0.62}, s)});
            break;
        case 'O': d = Loop(p, 0, 0, width, h, s, 8); break;
        case 'R':
            d = std::min({Bar(p, {s, 0}, {s, h}, s),
                          std::max(Loop(p, 0, 0, width, h * 0.58, s, 7), s - p.X),
                          Bar(p, {width * 0.42, h * 0.5}, {width - s, h}, s)});
            break;
        case 'V':
            d = std::min(Bar(p, {s, 0}, {width / 2, h}, s),
                         Bar(p, {width - s, 0}, {width / 2, h}, s));
            break;
        case 'I': d = Bar(p, {width / 2, 0}, {width / 2, h}, s); break;
        case 'K':
            d = std::min({Bar(p, {s, 0}, {s, h}, s), Bar(p, {width - s, 0}, {s + 4, h * 0.55}, s),
                          Bar(p, {s + 9, h * 0.42}, {width - s, h}, s)});
            break;
    }
    // Every letter stands between the logo's top and bottom lines.
    return std::max({d, -p.Y, p.Y - h});
}

double LogoLeft() {
    double total = -LetterGap;
    for (const Letter& l : Letters) total += l.Width + LetterGap;
    return (W - total - Slant * LetterHeight) / 2;
}

double LogoDistance(double x, double y) {
    double ly = y - LogoTop;
    double lx = x - LogoLeft() - Slant * (LetterHeight - ly);
    double d = 1e9;
    for (const Letter& l : Letters) {
        d = std::min(d, LetterDistance(l.Name, l.Width, {lx, ly}));
        lx -= l.Width + LetterGap;
    }
    return d;
}

void DrawLogo(IndexedPicture& p) {
    constexpr int Top = static_cast<int>(LogoTop) - 3,
                  Bottom = static_cast<int>(LogoTop + LetterHeight) + 6;
    constexpr double Bevel = 3.2;
    // The drop shadow first, down and to the right.
    for (int y = Top; y <= Bottom; y++)
        for (int x = 0; x < W; x++)
            if (LogoDistance(x + 0.5 - 4, y + 0.5 - 4) < 0)
                Set(p, x, y, Dither(LogoEdge, 0.15, x, y));
    for (int y = Top; y <= Bottom; y++)
        for (int x = 0; x < W; x++) {
            double cx = x + 0.5, cy = y + 0.5;
            double d = LogoDistance(cx, cy);
            if (d > 1.2) continue;
            if (d > -0.3) {
                Set(p, x, y, Dither(LogoEdge, 0.55 + 0.45 * (cy - LogoTop) / LetterHeight, x, y));
                continue;
            }
            // The bevel: height rises over the first pixels inside the edge. Its
            // normal is averaged over four points of the pixel against aliasing.
            auto height = [](double dist) { return std::clamp(-dist / Bevel, 0.0, 1.0); };
            Vec3 half = Normalised({Light.X, Light.Y, Light.Z + 1});
            double ny = 0, gloss = 0;
            for (double sy : {-0.25, 0.25})
                for (double sx : {-0.25, 0.25}) {
                    double px = cx + sx, py = cy + sy;
                    double gx =
                        height(LogoDistance(px + 0.5, py)) - height(LogoDistance(px - 0.5, py));
                    double gy =
                        height(LogoDistance(px, py + 0.5)) - height(LogoDistance(px, py - 0.5));
                    Vec3 n = Normalised({-gx * 2.2, -gy * 2.2, 1});
                    ny += n.Y / 4;
                    gloss += std::pow(std::max(0.0, Dot(n, half)), 40) / 4;
                }
            double face = (cy - LogoTop) / LetterHeight;
            double t = 0.04 + 0.92 * face + 0.55 * ny;
            uint8_t c = Dither(Chrome, t, x, y);
            if (gloss > 0.22) c = Chrome.First + Chrome.Count / 2 - 1;
            Set(p, x, y, c);
        }
    // Glints on a few corners.
    const struct {
        int X, Y, Size;
    } glints[] = {{52, 13, 5}, {147, 14, 4}, {236, 56, 4}, {278, 14, 6}};
    uint8_t white = SkyStars.First + SkyStars.Count - 1;
    for (const auto& g : glints) {
        for (int d = -g.Size; d <= g.Size; d++) {
            uint8_t c = std::abs(d) <= 1            ? white
                        : std::abs(d) * 2 <= g.Size ? SkyStars.First + 5
                                                    : SkyStars.First + 3;
            Set(p, g.X + d, g.Y, c);
            Set(p, g.X, g.Y + d, c);
        }
        Set(p, g.X - 1, g.Y - 1, SkyStars.First + 4);
        Set(p, g.X + 1, g.Y + 1, SkyStars.First + 4);
        Set(p, g.X - 1, g.Y + 1, SkyStars.First + 4);
        Set(p, g.X + 1, g.Y - 1, SkyStars.First + 4);
    }
}

// ---- Caption -------------------------------------------------------------------------------

// A 5x7 font for the caption's letters, one string of five columns per row.
struct Glyph {
    char Name;
    const char* Rows[7];
};
constexpr Glyph Font[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& g : Font)
        if (g.Name == c) return &g;
    return nullptr;
}

void DrawCaption(IndexedPicture& p) {
    const char* text = "THE ANSI ART PACK";
    constexpr int Pitch = 6, Top = 191, Right = 316;
    int left = Right - static_cast<int>(std::strlen(text)) * Pitch + 1;
    // A fading line leads in from the left.
    for (int x = 172; x < left - 4; x++) {
        double t = static_cast<double>(x - 172) / (left - 4 - 172);
        if (t > Bayer(x, 194) * 0.6) Set(p, x, 194, Dither(CaptionRamp, 0.1 + 0.35 * t, x, 194));
    }
    for (int i = 0; text[i]; i++) {
        const Glyph* g = FindGlyph(text[i]);
        if (!g) continue;
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++) {
                if (g->Rows[row][col] != '#') continue;
                int x = left + i * Pitch + col, y = Top + row;
                if (Get(p, x + 1, y + 1) == 0) Set(p, x + 1, y + 1, LogoEdge.First + 5);
                Set(p, x, y, CaptionRamp.First + (row * CaptionRamp.Count) / 7 + 1);
            }
    }
}

}  // namespace

void DrawPicture(IndexedPicture& picture) {
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 0);
    picture.PaletteEntries = 256;
    MakePalette(picture);
    Dice dice{0x4D4F5256u};
    DrawSky(picture, dice);
    DrawMoon(picture);
    DrawRing(picture, false);
    DrawPlanet(picture);
    DrawRing(picture, true);
    DrawCity(picture, dice);
    DrawLogo(picture);
    DrawCaption(picture);
}
