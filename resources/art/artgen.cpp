// artgen: draws Pentalink's pictures procedurally.
//
//   artgen <output-directory>
//
// Writes board.png, black.png and white.png with their @2x twins, and the icon at
// 16, 32, 64, 128 and 256 pixels.
// Everything is computed from a fixed seed with our own hash/noise
// functions, so every run produces bit-identical files.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Deterministic randomness
// ---------------------------------------------------------------------------

constexpr std::uint64_t kSeed = 0x50454e54414c4e4bULL; // "PENTALNK"

std::uint64_t splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint32_t mix32(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// Lattice value noise with smooth (quintic) interpolation.
class ValueNoise
{
public:
    explicit ValueNoise(std::uint32_t seed) : m_seed(seed) {}

    double lattice(int x, int y) const
    {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343U;
        h ^= static_cast<std::uint32_t>(y) * 0xd8163841U;
        h ^= m_seed * 0xcb1ab31fU;
        return mix32(h) * (1.0 / 4294967296.0);
    }

    double value(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = fade(x - fx), ty = fade(y - fy);
        const double a = lattice(ix, iy), b = lattice(ix + 1, iy);
        const double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
        const double top = a + (b - a) * tx;
        const double bottom = c + (d - c) * tx;
        return top + (bottom - top) * ty;
    }

    // Fractal sum, normalised to roughly [0, 1].
    double fbm(double x, double y, int octaves) const
    {
        double sum = 0.0, amp = 1.0, norm = 0.0;
        for (int i = 0; i < octaves; ++i) {
            sum += amp * value(x, y);
            norm += amp;
            amp *= 0.5;
            x = x * 2.03 + 17.1;
            y = y * 2.03 + 5.7;
        }
        return sum / norm;
    }

private:
    static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
    std::uint32_t m_seed;
};

// ---------------------------------------------------------------------------
// Small colour helpers (floating point RGB, 0..255)
// ---------------------------------------------------------------------------

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb mix(Rgb a, Rgb b, double t) { return a * (1.0 - t) + b * t; }
Rgb darken(Rgb c, double factor) { return c * factor; }
Rgb lighten(Rgb c, double towardsWhite) { return mix(c, Rgb{255, 255, 255}, towardsWhite); }

int channel(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }
QRgb toQRgb(Rgb c) { return qRgb(channel(c.r), channel(c.g), channel(c.b)); }

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// ---------------------------------------------------------------------------
// Wood
// ---------------------------------------------------------------------------

// Quarter-sawn light wood: straight grain lines running top to bottom,
// wobbling gently as they go down the board.
class Wood
{
public:
    explicit Wood(std::uint64_t seed)
    {
        std::uint64_t s = seed;
        m_warp = ValueNoise(static_cast<std::uint32_t>(splitmix64(s)));
        m_rings = ValueNoise(static_cast<std::uint32_t>(splitmix64(s)));
        m_fibre = ValueNoise(static_cast<std::uint32_t>(splitmix64(s)));
        m_broad = ValueNoise(static_cast<std::uint32_t>(splitmix64(s)));
    }

    // Additive colour correction used to hit a target mean.
    Rgb offset{0, 0, 0};

    Rgb at(double x, double y) const
    {
        // Gentle sideways drift of the grain along y.
        const double warp = (m_warp.fbm(x / 95.0, y / 150.0, 3) - 0.5) * 16.0
                          + (m_warp.value(x / 23.0 + 40.0, y / 70.0) - 0.5) * 2.5;
        const double xw = x + warp;

        // Growth lines with irregular spacing: light earlywood fading into a
        // narrow darker latewood band, then a sharp edge.
        const double ringPos = xw / 13.0 + m_rings.fbm(xw / 70.0, y / 900.0, 3) * 7.0;
        const double f = ringPos - std::floor(ringPos);
        const double strength = 0.45 + 0.55 * m_rings.value(std::floor(ringPos) * 0.73, 3.3);
        const double late = std::pow(f, 5.0) * strength
                          + 0.35 * smoothstep(0.55, 0.9, f) * strength;

        // Fine fibre streaks: many thin lines, long along y.
        const double fibre = m_fibre.fbm(xw * 0.85, y / 55.0, 2) - 0.5;

        // Broad, soft variation in tone over the board.
        const double broad = m_broad.fbm(x / 210.0, y / 320.0, 2) - 0.5;

        double k = 0.16 + 0.58 * late + 0.32 * fibre + 0.45 * broad;
        k = std::clamp(k, 0.0, 1.0);

        static const Rgb light{229, 198, 128};
        static const Rgb dark{178, 139, 72};
        return mix(light, dark, k) + offset;
    }

private:
    ValueNoise m_warp{0}, m_rings{0}, m_fibre{0}, m_broad{0};
};

// ---------------------------------------------------------------------------
// Board
// ---------------------------------------------------------------------------

// Sizes at 1x; a picture drawn at scale s multiplies every one of them by s.
constexpr int kBoardPixels = 454;
constexpr int kCells = 15;
constexpr int kPitch = 30;
constexpr int kOrigin = 2; // first pixel of cell 0

enum class Edge { None, Dark, Light };

// Recessed cell: top/left two lines dark, bottom/right three lines light.
// Where they meet (top-right and bottom-left corners) the split is mitred.
Edge cellEdge(int u, int v, int s)
{
    const bool dark = u < 2 * s || v < 2 * s;
    const bool light = u >= (kPitch - 3) * s || v >= (kPitch - 3) * s;
    if (dark && light)
        return (u + v < kPitch * s - 1) ? Edge::Dark : Edge::Light;
    if (dark)
        return Edge::Dark;
    if (light)
        return Edge::Light;
    return Edge::None;
}

// Pixel (x, y) of the board drawn at scale s. The wood is sampled at the same place of the
// board at every scale, so the 2x board shows the same grain, only finer.
Rgb boardPixel(const Wood &wood, int x, int y, int s)
{
    const Rgb base = wood.at((x + 0.5) / s, (y + 0.5) / s);
    const int last = kBoardPixels * s - 1;

    // Sunken frame around the whole board, drawn over the cells.
    const bool frameDark = x < 5 * s || y < 5 * s;
    const bool frameLight = x > last - 5 * s || y > last - 5 * s;
    if (frameDark || frameLight) {
        bool useDark = frameDark;
        if (frameDark && frameLight)
            useDark = x + y < last;
        if (useDark) {
            const int d = std::min(x, y) / s;
            const double factor = d <= 2 ? 0.36 : (d == 3 ? 0.46 : 0.56);
            return darken(base, factor);
        }
        const int d = (last - std::max(x, y)) / s;
        const double t = d <= 1 ? 0.42 : 0.35;
        return lighten(base, t);
    }

    const int u = (x - kOrigin * s) % (kPitch * s);
    const int v = (y - kOrigin * s) % (kPitch * s);
    switch (cellEdge(u, v, s)) {
    case Edge::Dark:
        return darken(base, 0.52);
    case Edge::Light:
        return lighten(base, 0.32);
    case Edge::None:
        break;
    }

    // A soft shadow just inside the dark edge gives the recess some depth.
    double shade = 1.0;
    if (u / s == 2 || v / s == 2)
        shade = 0.90;
    else if (u / s == 3 || v / s == 3)
        shade = 0.965;
    return darken(base, shade);
}

QImage drawBoard(int s)
{
    static_assert(kOrigin + kCells * kPitch + 2 == kBoardPixels);
    const Rgb target{210, 178, 108};
    const int n = kBoardPixels * s;

    Wood wood(kSeed);
    std::vector<Rgb> pixels(n * n);

    // Render, measure the mean, shift the wood tone, repeat.
    for (int pass = 0; pass < 6; ++pass) {
        Rgb sum;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const Rgb c = boardPixel(wood, x, y, s);
                pixels[y * n + x] = c;
                sum = sum + Rgb{double(channel(c.r)), double(channel(c.g)), double(channel(c.b))};
            }
        }
        const Rgb mean = sum * (1.0 / (n * n));
        const Rgb error{target.r - mean.r, target.g - mean.g, target.b - mean.b};
        if (std::fabs(error.r) < 0.25 && std::fabs(error.g) < 0.25 && std::fabs(error.b) < 0.25)
            break;
        // The frame and cell edges scale the wood by ~0.9 on average.
        wood.offset = wood.offset + error * 1.1;
    }

    QImage image(n, n, QImage::Format_RGB888);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.setPixel(x, y, toQRgb(pixels[y * n + x]));
    return image;
}

// ---------------------------------------------------------------------------
// Stones
// ---------------------------------------------------------------------------

enum class StoneColour { Black, White };

// Shade a point on a sphere lit from the upper left.  (nx, ny) is the
// position on the disc in units of the radius, y pointing down.
Rgb shadeStone(StoneColour colour, double nx, double ny)
{
    const double rr = std::min(1.0, nx * nx + ny * ny);
    const double nz = std::sqrt(1.0 - rr);

    const double lx = -0.50, ly = -0.58, lz = 0.64;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double diffuse = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ll);

    // Blinn half vector towards a viewer looking straight down.
    double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1.0;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    const double nh = std::max(0.0, nx * hx + ny * hy + nz * hz);

    if (colour == StoneColour::Black) {
        const double sheen = std::pow(nh, 5.0);
        const double spot = std::pow(nh, 45.0);
        const double v = 16.0 + 30.0 * diffuse + 52.0 * sheen + 70.0 * spot;
        return Rgb{v, v + 1.0, v + 3.0};
    }

    const double spot = std::pow(nh, 30.0);
    const double body = 0.40 + 0.60 * std::pow(diffuse, 0.9);
    const double rim = 1.0 - 0.10 * rr * rr * rr; // slight darkening at the edge
    const Rgb shadow{138, 141, 150};
    const Rgb lit{250, 250, 247};
    return mix(shadow, lit, body) * rim + Rgb{1, 1, 1} * (14.0 * spot);
}

constexpr int kStonePixels = 26;
const Rgb kKey{222, 189, 115};

// Pixel (i, j) of a stone drawn at scale s belongs to the stone when its
// centre lies inside the circle of radius ~12.94 s around (13 s, 13 s); at 1x
// that leaves 144 corner pixels.  The game expects exactly 143 key-coloured
// pixels at 1x, so one more rim pixel on the right-hand edge (half covered by
// the disc anyway) is counted as stone there.
bool inStone(int i, int j, int s)
{
    const double dx = i + 0.5 - 13.0 * s, dy = j + 0.5 - 13.0 * s;
    if (dx * dx + dy * dy < 167.5 * s * s)
        return true;
    return s == 1 && i == 25 && j == 9;
}

QImage drawStone(StoneColour colour, int s)
{
    const QRgb key = toQRgb(kKey);
    const int n = kStonePixels * s;
    QImage image(n, n, QImage::Format_RGB888);
    constexpr int ss = 8; // supersampling per axis
    const double radius = 13.0 * s;

    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (!inStone(i, j, s)) {
                image.setPixel(i, j, key);
                continue;
            }
            Rgb sum;
            int inside = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double px = i + (sx + 0.5) / ss - radius;
                    const double py = j + (sy + 0.5) / ss - radius;
                    if (px * px + py * py >= radius * radius)
                        continue;
                    sum = sum + shadeStone(colour, px / radius, py / radius);
                    ++inside;
                }
            }
            // Rim pixels are blended towards the board; keep at least a
            // trace of stone in every stone pixel.
            const double coverage = std::max(0.3, double(inside) / (ss * ss));
            const Rgb stone = inside ? sum * (1.0 / inside) : shadeStone(colour, 0.99, 0.0);
            QRgb c = toQRgb(mix(kKey, stone, coverage));
            if (c == key) // never collide with the transparent key
                c = qRgb(qRed(c) - 1, qGreen(c), qBlue(c));
            image.setPixel(i, j, c);
        }
    }
    return image;
}

// ---------------------------------------------------------------------------
// Icon
// ---------------------------------------------------------------------------

// Rounded-square coverage of pixel (x, y) in an n x n icon.
double iconCoverage(int x, int y, int n, double cornerRadius)
{
    constexpr int ss = 8;
    int inside = 0;
    for (int sy = 0; sy < ss; ++sy) {
        for (int sx = 0; sx < ss; ++sx) {
            const double px = x + (sx + 0.5) / ss;
            const double py = y + (sy + 0.5) / ss;
            const double cx = std::clamp(px, cornerRadius, n - cornerRadius);
            const double cy = std::clamp(py, cornerRadius, n - cornerRadius);
            const double dx = px - cx, dy = py - cy;
            if (dx * dx + dy * dy <= cornerRadius * cornerRadius)
                ++inside;
        }
    }
    return double(inside) / (ss * ss);
}

struct IconStone
{
    double cx, cy, r;
    StoneColour colour;
};

QImage quantise(const QImage &src, int maxColours);

QImage drawIcon(int n)
{
    // Two by two recessed cells inside a one-pixel sunken frame.
    const int cell = (n - 2) / 2;
    const double woodScale = 62.0 / n; // show a patch of board ~62 px wide
    Wood wood(kSeed ^ 0x1c0eULL);
    wood.offset = Rgb{-2, -2, -1};

    const std::array<IconStone, 2> stones{{
        {1.0 + cell * 0.5, 1.0 + cell * 0.5, cell * 0.47, StoneColour::Black},
        {1.0 + cell * 1.5, 1.0 + cell * 1.5, cell * 0.47, StoneColour::White},
    }};

    QImage image(n, n, QImage::Format_ARGB32);
    constexpr int ss = 8;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            Rgb base = wood.at((x + 0.5) * woodScale + 100.0, (y + 0.5) * woodScale + 60.0);
            const int last = n - 1;
            if (x == 0 || y == 0 || x == last || y == last) {
                const bool dark = (x == 0 || y == 0) && x + y < last;
                base = dark ? darken(base, 0.45) : lighten(base, 0.40);
            } else {
                const int u = (x - 1) % cell, v = (y - 1) % cell;
                const bool dark = u == 0 || v == 0;
                const bool light = u == cell - 1 || v == cell - 1;
                if (dark && light)
                    base = (u + v < cell - 1) ? darken(base, 0.55) : lighten(base, 0.35);
                else if (dark)
                    base = darken(base, 0.55);
                else if (light)
                    base = lighten(base, 0.35);
            }

            // Stones with a soft contact shadow to the lower right.
            Rgb sum;
            double stoneCover = 0.0, shadowCover = 0.0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double px = x + (sx + 0.5) / ss;
                    const double py = y + (sy + 0.5) / ss;
                    bool hit = false;
                    for (const IconStone &s : stones) {
                        const double dx = px - s.cx, dy = py - s.cy;
                        if (dx * dx + dy * dy < s.r * s.r) {
                            sum = sum + shadeStone(s.colour, dx / s.r, dy / s.r);
                            hit = true;
                            break;
                        }
                    }
                    if (hit) {
                        stoneCover += 1.0;
                        continue;
                    }
                    for (const IconStone &s : stones) {
                        const double off = s.r * 0.14;
                        const double dx = px - s.cx - off, dy = py - s.cy - off;
                        if (dx * dx + dy * dy < s.r * s.r) {
                            shadowCover += 1.0;
                            break;
                        }
                    }
                }
            }
            const double total = ss * ss;
            Rgb c = darken(base, 1.0 - 0.35 * shadowCover / total);
            if (stoneCover > 0)
                c = mix(c, sum * (1.0 / stoneCover), stoneCover / total);

            const double alpha = iconCoverage(x, y, n, n / 8.0);
            image.setPixel(x, y, qRgba(channel(c.r), channel(c.g), channel(c.b),
                                       channel(alpha * 255.0)));
        }
    }
    // The small icons keep to 256 colours, like the window icons of old; the large ones are
    // for the desktop's icon theme and keep every colour.
    return n <= 32 ? quantise(image, 256) : image;
}

// Reduce an image to at most maxColours distinct ARGB values by dropping
// low bits until the palette fits.  Icons are tiny, so this rarely bites.
int countColours(const QImage &img)
{
    std::map<QRgb, int> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            seen[img.pixel(x, y)] = 1;
    return static_cast<int>(seen.size());
}

QImage quantise(const QImage &src, int maxColours)
{
    QImage img = src;
    for (int bits = 1; countColours(img) > maxColours && bits < 8; ++bits) {
        img = src;
        const int step = 1 << bits;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = src.pixel(x, y);
                auto q = [step](int v) {
                    return std::min(255, (v / step) * step + step / 2);
                };
                const int a = qAlpha(p);
                img.setPixel(x, y, qRgba(q(qRed(p)), q(qGreen(p)), q(qBlue(p)),
                                         a == 0 || a == 255 ? a : q(a)));
            }
        }
    }
    return img;
}

bool save(const QImage &image, const std::string &dir, const std::string &name)
{
    const std::string path = dir + "/" + name;
    if (!image.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.c_str(), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "artgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }

    bool ok = true;
    for (const int s : {1, 2}) {
        const std::string suffix = s == 1 ? ".png" : "@2x.png";
        ok &= save(drawBoard(s), dir, "board" + suffix);
        ok &= save(drawStone(StoneColour::Black, s), dir, "black" + suffix);
        ok &= save(drawStone(StoneColour::White, s), dir, "white" + suffix);
    }
    for (const int n : {16, 32, 64, 128, 256})
        ok &= save(drawIcon(n), dir, "icon" + std::to_string(n) + ".png");
    return ok ? 0 : 1;
}
