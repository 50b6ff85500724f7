#include "engine/Board.h"

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {

// A line of nine cells centred on the stone just placed: 0 free, 1 own, 2 blocked.
using Line = std::array<std::uint8_t, 9>;

int runThroughCentre(const Line& l)
{
    int a = 4, b = 4;
    while (a > 0 && l[a - 1] == 1)
        --a;
    while (b < 8 && l[b + 1] == 1)
        ++b;
    return b - a + 1;
}

int code(const Line& l)
{
    int c = 0;
    for (std::uint8_t v : l)
        c = c * 3 + v;
    return c;
}

Shape classify(Line& l, std::array<std::int8_t, 19683>& memo)
{
    std::int8_t& m = memo[code(l)];
    if (m >= 0)
        return Shape(m);
    Shape s = None;
    if (runThroughCentre(l) >= 5) {
        s = Five;
    } else {
        int fives = 0, strongest = None;
        for (int e = 0; e < 9; ++e) {
            if (l[e] != 0)
                continue;
            l[e] = 1;
            if (runThroughCentre(l) >= 5)
                ++fives;
            else
                strongest = std::max<int>(strongest, classify(l, memo));
            l[e] = 0;
        }
        if (fives >= 2)
            s = OpenFour;
        else if (fives == 1)
            s = Four;
        else if (strongest == OpenFour)
            s = OpenThree;
        else if (strongest == Four)
            s = Three;
        else if (strongest == OpenThree)
            s = OpenTwo;
        else if (strongest == Three)
            s = Two;
        else if (strongest >= One)
            s = One;
    }
    m = std::int8_t(s);
    return s;
}

// Shape by the eight neighbours of a cell along one line, two bits each (0 free, 1 own,
// 2 blocked), nearest the far end first on one side and the cell outwards on the other.
struct Tables {
    std::array<std::uint8_t, 1 << 16> shape{};
    std::uint64_t zobrist[2][Cells]{};

    Tables()
    {
        std::array<std::int8_t, 19683> memo;
        memo.fill(-1);
        for (int key = 0; key < (1 << 16); ++key) {
            Line l{};
            bool valid = true;
            for (int k = 0; k < 8; ++k) {
                int v = (key >> (2 * k)) & 3;
                valid = valid && v != 3;
                l[k < 4 ? k : k + 1] = std::uint8_t(v);
            }
            l[4] = 1;
            shape[key] = valid ? classify(l, memo) : None;
        }
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (auto& side : zobrist)
            for (auto& z : side) {
                x += 0x9E3779B97F4A7C15ull;
                std::uint64_t v = x;
                v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
                v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
                z = v ^ (v >> 31);
            }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

constexpr int shapeValue[9] = {0, 2, 6, 20, 25, 100, 120, 600, 10000};
constexpr int threatValue[Threats] = {0, 0, 400, 0, 800, 1500, 0};

// What a cell's value is made of, so that code and value stay in step.
constexpr std::uint8_t codeOf[2][4] = {{1, 2, 0, 2}, {2, 1, 0, 2}};   // [colour][cell content]

} // namespace

const std::array<int, N * N>& Board::cells()
{
    static const std::array<int, N * N> all = [] {
        std::array<int, N * N> a{};
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y)
                a[x * N + y] = index(x, y);
        return a;
    }();
    return all;
}

std::uint64_t Board::key(int colour, int i)
{
    return tables().zobrist[colour][i];
}

Board::Board()
{
    clear();
}

void Board::clear()
{
    tables();
    std::fill(std::begin(cell), std::end(cell), Wall);
    std::memset(shape, 0, sizeof shape);
    std::memset(threat, 0, sizeof threat);
    std::memset(value, 0, sizeof value);
    std::memset(count, 0, sizeof count);
    std::memset(near, 0, sizeof near);
    total[0] = total[1] = 0;
    hash = 0;
    stones = 0;
    for (int i : cells())
        cell[i] = Free;
    for (int i : cells()) {
        for (int d = 0; d < 4; ++d)
            lineChanged(i, d);
        count[0][Quiet]++;
        count[1][Quiet]++;
        refresh(i);
    }
}

void Board::lineChanged(int i, int d)
{
    const auto& shapes = tables().shape;
    const int s = Step[d];
    unsigned k0 = 0, k1 = 0;
    for (int k = 0; k < 4; ++k) {
        int v = cell[i - (4 - k) * s];
        k0 |= unsigned(codeOf[0][v]) << (2 * k);
        k1 |= unsigned(codeOf[1][v]) << (2 * k);
        int w = cell[i + (k + 1) * s];
        k0 |= unsigned(codeOf[0][w]) << (2 * (k + 4));
        k1 |= unsigned(codeOf[1][w]) << (2 * (k + 4));
    }
    shape[0][i][d] = shapes[k0];
    shape[1][i][d] = shapes[k1];
}

void Board::refresh(int i)
{
    for (int c = 0; c < 2; ++c) {
        int n[9] = {};
        int v = 0;
        for (int d = 0; d < 4; ++d) {
            n[shape[c][i][d]]++;
            v += shapeValue[shape[c][i][d]];
        }
        Threat t = Quiet;
        if (n[Five])
            t = MakesFive;
        else if (n[OpenFour] || n[Four] >= 2)
            t = MakesOpenFour;
        else if (n[Four] && n[OpenThree])
            t = MakesFourThree;
        else if (n[Four])
            t = MakesFour;
        else if (n[OpenThree] >= 2)
            t = MakesDoubleThree;
        else if (n[OpenThree])
            t = MakesThree;
        v += threatValue[t];
        count[c][threat[c][i]]--;
        count[c][t]++;
        threat[c][i] = t;
        total[c] += v - value[c][i];
        value[c][i] = v;
    }
}

void Board::forget(int i)
{
    for (int c = 0; c < 2; ++c) {
        count[c][threat[c][i]]--;
        total[c] -= value[c][i];
        value[c][i] = 0;
        threat[c][i] = Quiet;
        std::memset(shape[c][i], 0, 4);
    }
}

void Board::put(int i, int colour)
{
    forget(i);
    cell[i] = colour;
    hash ^= key(colour, i);
    ++stones;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            near[i + dx * W + dy]++;
    for (int d = 0; d < 4; ++d)
        for (int sign : {-1, 1})
            for (int k = 1; k <= 4; ++k) {
                int j = i + sign * k * Step[d];
                if (cell[j] == Wall)
                    break;
                if (cell[j] == Free) {
                    lineChanged(j, d);
                    refresh(j);
                }
            }
}

void Board::remove(int i)
{
    hash ^= key(cell[i], i);
    cell[i] = Free;
    --stones;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            near[i + dx * W + dy]--;
    count[0][Quiet]++;
    count[1][Quiet]++;
    for (int d = 0; d < 4; ++d)
        lineChanged(i, d);
    refresh(i);
    for (int d = 0; d < 4; ++d)
        for (int sign : {-1, 1})
            for (int k = 1; k <= 4; ++k) {
                int j = i + sign * k * Step[d];
                if (cell[j] == Wall)
                    break;
                if (cell[j] == Free) {
                    lineChanged(j, d);
                    refresh(j);
                }
            }
}

bool Board::fiveThrough(int i) const
{
    const int c = cell[i];
    for (int s : Step) {
        int n = 1;
        for (int j = i + s; cell[j] == c; j += s)
            ++n;
        for (int j = i - s; cell[j] == c; j -= s)
            ++n;
        if (n >= 5)
            return true;
    }
    return false;
}

int Board::first(int colour, Threat t) const
{
    if (count[colour][t] == 0)
        return -1;
    for (int i : cells())
        if (cell[i] == Free && threat[colour][i] == t)
            return i;
    return -1;
}

Shape Board::best(int colour, int i) const
{
    const std::uint8_t* s = shape[colour][i];
    return Shape(std::max(std::max(s[0], s[1]), std::max(s[2], s[3])));
}

} // namespace engine::detail
