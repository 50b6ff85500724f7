#include "engine/Board.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine::detail {

namespace {

// A line of nine cells centred on the stone just placed: 0 free, 1 own, 2 blocked.
using Line = std::array<std::uint8_t, 9>;

// The own stones in a row through the centre of a line of any odd length.
template <std::size_t K>
int runThroughCentre(const std::array<std::uint8_t, K>& l)
{
    constexpr int centre = K / 2;
    int a = centre, b = centre;
    while (a > 0 && l[a - 1] == 1)
        --a;
    while (b < int(K) - 1 && l[b + 1] == 1)
        ++b;
    return b - a + 1;
}

template <std::size_t K>
int code(const std::array<std::uint8_t, K>& l)
{
    int c = 0;
    for (std::uint8_t v : l)
        c = c * 3 + v;
    return c;
}

// A line's shape from what one more own stone on it makes: the fives it completes, else the
// strongest shape it leaves.
Shape grown(int fives, int strongest)
{
    if (fives >= 2)
        return OpenFour;
    if (fives == 1)
        return Four;
    switch (strongest) {
    case OpenFour:
        return OpenThree;
    case Four:
        return Three;
    case OpenThree:
        return OpenTwo;
    case Three:
        return Two;
    default:
        return strongest >= One ? One : None;
    }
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
        s = grown(fives, strongest);
    }
    m = std::int8_t(s);
    return s;
}

// The same for exactly five, on a line of eleven cells (0 free, 1 own, 2 blocked): a run of six
// or more is no five, and a five must not grow into one.
using Long = std::array<std::uint8_t, 11>;

Shape classifyExact(Long& l, std::vector<std::int8_t>& memo)
{
    std::int8_t& m = memo[std::size_t(code(l))];
    if (m >= 0)
        return Shape(m);
    Shape s = None;
    const int n = runThroughCentre(l);
    if (n == 5) {
        s = Five;
    } else if (n < 5) {
        int fives = 0, strongest = None;
        for (int e = 0; e < 11; ++e) {
            if (l[e] != 0)
                continue;
            l[e] = 1;
            const int r = runThroughCentre(l);
            if (r == 5)
                ++fives;
            else if (r < 5)
                strongest = std::max<int>(strongest, classifyExact(l, memo));
            l[e] = 0;
        }
        s = grown(fives, strongest);
    }
    m = std::int8_t(s);
    return s;
}

// Shapes under exactly five by the ten neighbours of a line (offsets -5..5 but 0) in base three,
// the nearest on the left the lowest digit. Made at the first use: games of five or more never
// need it.
constexpr int LongKeys = 59049;

const std::vector<std::uint8_t>& exactShapes()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::int8_t> memo(LongKeys * 3, -1);
        std::vector<std::uint8_t> t(LongKeys);
        for (int key = 0; key < LongKeys; ++key) {
            Long l{};
            for (int k = 0, rest = key; k < 10; ++k, rest /= 3)
                l[k < 5 ? 4 - k : k + 1] = std::uint8_t(rest % 3);
            l[5] = 1;
            t[std::size_t(key)] = classifyExact(l, memo);
        }
        return t;
    }();
    return table;
}

// A cell's key for one line holds its eight neighbours there as ternary digits (0 free, 1 own,
// 2 blocked); the weight of the neighbour at offset k (-4..4 but 0) is weight[k + 4]. Base three
// rather than two bits a neighbour keeps the table of shapes by key small enough to stay in the
// nearest cache.
constexpr int Keys = 6561;   // 3 to the 8th: every line of eight neighbours
constexpr int weight[9] = {1, 3, 9, 27, 0, 81, 243, 729, 2187};

// Both colours' keys of a line share one word, so that one addition updates both.
constexpr std::uint32_t both(int white, int black) { return std::uint32_t(white) | std::uint32_t(black) << 16; }
constexpr std::uint32_t both(int key) { return both(key, key); }

// The weight of each line's shape in a cell's index of the table of values and threats.
constexpr int power9[4] = {729, 81, 9, 1};

// By shape, then by threat, for a colour not to move: fitted by bench/tune to games at a second a
// move (a five to make and the threats worth nothing there are not fitted). Their sums for a
// cell's four shapes count where no value by combination (below) does.
constexpr int shapeValue[9] = {0, 2, 42, 41, 158, 361, 840, 1189, 5000};
constexpr int threatValue[Threats] = {0, 0, 31, 0, 2201, 1007, 0};
// The same for the side to move, whose stone comes first. Its open four to make (an open three on
// the board) never comes in a quiet position: those two stay at 9/8 of the values before.
constexpr int moverShape[9] = {0, 3, 54, 57, 205, 474, 692, 1278, 5625};
constexpr int moverThreat[Threats] = {0, 0, 35, 0, 16396, 1053, 0};

// A value for each combination of a cell's four line shapes, in any order of the lines (strongest
// first here), for the side to move and for the other side: they stand in for the sums above,
// where they start from. Written by `xzcat bench/match-games.txt.xz | tune combos 400` (its first
// line: "400 rounds at the scale 4114: loss 0.15867, held out 0.15570"). Unseen: no quiet
// position of those games held the combination for that side, and the sum stands.
constexpr int Unseen = INT_MIN;
struct Combination {
    int shapes[4];
    int mover, value;
};
constexpr Combination combinations[] = {
    {{1, 0, 0, 0}, 90, 86},
    {{1, 1, 0, 0}, 40, 50},
    {{1, 1, 1, 0}, 30, 43},
    {{1, 1, 1, 1}, -60, -66},
    {{2, 0, 0, 0}, 79, 72},
    {{2, 1, 0, 0}, 69, 74},
    {{2, 1, 1, 0}, 35, 36},
    {{2, 1, 1, 1}, 19, -3},
    {{2, 2, 0, 0}, -33, -65},
    {{2, 2, 1, 0}, 35, 25},
    {{2, 2, 1, 1}, 53, 30},
    {{2, 2, 2, 0}, 91, -108},
    {{2, 2, 2, 1}, 320, 210},
    {{2, 2, 2, 2}, 408, 276},
    {{3, 0, 0, 0}, 88, 78},
    {{3, 1, 0, 0}, 133, 96},
    {{3, 1, 1, 0}, 91, 18},
    {{3, 1, 1, 1}, 32, -28},
    {{3, 2, 0, 0}, 127, 112},
    {{3, 2, 1, 0}, 163, 192},
    {{3, 2, 1, 1}, 170, 125},
    {{3, 2, 2, 0}, 148, 11},
    {{3, 2, 2, 1}, 234, 155},
    {{3, 2, 2, 2}, -27, -322},
    {{3, 3, 0, 0}, 311, 315},
    {{3, 3, 1, 0}, 159, 102},
    {{3, 3, 1, 1}, -108, -26},
    {{3, 3, 2, 0}, 477, 170},
    {{3, 3, 2, 1}, 4, -41},
    {{3, 3, 2, 2}, 318, 178},
    {{3, 3, 3, 0}, 546, 325},
    {{3, 3, 3, 1}, -391, -236},
    {{3, 3, 3, 2}, -185, -299},
    {{3, 3, 3, 3}, -294, -819},
    {{4, 0, 0, 0}, 31, 24},
    {{4, 1, 0, 0}, 43, 56},
    {{4, 1, 1, 0}, -16, -5},
    {{4, 1, 1, 1}, 82, 31},
    {{4, 2, 0, 0}, 96, 63},
    {{4, 2, 1, 0}, 63, 38},
    {{4, 2, 1, 1}, 265, 205},
    {{4, 2, 2, 0}, 197, 67},
    {{4, 2, 2, 1}, 310, 259},
    {{4, 2, 2, 2}, 1016, 927},
    {{4, 3, 0, 0}, 317, 218},
    {{4, 3, 1, 0}, 537, 350},
    {{4, 3, 1, 1}, 417, 326},
    {{4, 3, 2, 0}, 817, 595},
    {{4, 3, 2, 1}, 454, 277},
    {{4, 3, 2, 2}, 291, 454},
    {{4, 3, 3, 0}, 974, 494},
    {{4, 3, 3, 1}, 402, 174},
    {{4, 3, 3, 2}, 378, -350},
    {{4, 3, 3, 3}, -312, -104},
    {{4, 4, 0, 0}, 285, 56},
    {{4, 4, 1, 0}, 570, 381},
    {{4, 4, 1, 1}, 401, 219},
    {{4, 4, 2, 0}, 817, 406},
    {{4, 4, 2, 1}, 725, 590},
    {{4, 4, 2, 2}, 648, 345},
    {{4, 4, 3, 0}, 1424, 899},
    {{4, 4, 3, 1}, 637, 606},
    {{4, 4, 3, 2}, 806, 447},
    {{4, 4, 3, 3}, 1039, 1129},
    {{4, 4, 4, 0}, 1512, 1007},
    {{4, 4, 4, 1}, 868, 416},
    {{4, 4, 4, 2}, 1434, 1098},
    {{4, 4, 4, 3}, -413, -144},
    {{4, 4, 4, 4}, -885, -1151},
    {{5, 0, 0, 0}, 102, 74},
    {{5, 1, 0, 0}, 211, 42},
    {{5, 1, 1, 0}, 582, 408},
    {{5, 1, 1, 1}, 698, 548},
    {{5, 2, 0, 0}, 153, 89},
    {{5, 2, 1, 0}, 497, 236},
    {{5, 2, 1, 1}, 335, 360},
    {{5, 2, 2, 0}, 711, 449},
    {{5, 2, 2, 1}, 497, 334},
    {{5, 2, 2, 2}, 902, 672},
    {{5, 3, 0, 0}, 673, 435},
    {{5, 3, 1, 0}, 831, 582},
    {{5, 3, 1, 1}, 598, 674},
    {{5, 3, 2, 0}, 1545, 870},
    {{5, 3, 2, 1}, 511, 362},
    {{5, 3, 2, 2}, 798, 120},
    {{5, 3, 3, 0}, 1516, 971},
    {{5, 3, 3, 1}, 314, 623},
    {{5, 3, 3, 2}, -138, -154},
    {{5, 3, 3, 3}, 1124, 818},
    {{5, 4, 0, 0}, 830, 244},
    {{5, 4, 1, 0}, 1148, 694},
    {{5, 4, 1, 1}, 620, 502},
    {{5, 4, 2, 0}, 1365, 597},
    {{5, 4, 2, 1}, 787, 662},
    {{5, 4, 2, 2}, 1202, 931},
    {{5, 4, 3, 0}, 2008, 1004},
    {{5, 4, 3, 1}, 326, 295},
    {{5, 4, 3, 2}, 746, 845},
    {{5, 4, 3, 3}, 385, 368},
    {{5, 4, 4, 0}, 1866, 327},
    {{5, 4, 4, 1}, 814, 602},
    {{5, 4, 4, 2}, 905, 29},
    {{5, 4, 4, 3}, 1389, 161},
    {{5, 4, 4, 4}, 2778, 2274},
    {{5, 5, 0, 0}, 340, -242},
    {{5, 5, 1, 0}, 470, 464},
    {{5, 5, 1, 1}, -535, -471},
    {{5, 5, 2, 0}, 130, 292},
    {{5, 5, 2, 1}, -456, -310},
    {{5, 5, 2, 2}, 93, 1472},
    {{5, 5, 3, 0}, 1371, 578},
    {{5, 5, 3, 1}, -537, -582},
    {{5, 5, 3, 2}, -431, -462},
    {{5, 5, 3, 3}, -288, 525},
    {{5, 5, 4, 0}, 279, 257},
    {{5, 5, 4, 1}, -320, -436},
    {{5, 5, 4, 2}, -349, -415},
    {{5, 5, 4, 3}, 310, 928},
    {{5, 5, 4, 4}, 1306, 398},
    {{5, 5, 5, 0}, -248, -437},
    {{5, 5, 5, 1}, -332, -700},
    {{5, 5, 5, 2}, 338, -223},
    {{5, 5, 5, 3}, -6, -279},
    {{5, 5, 5, 4}, 363, -528},
    {{5, 5, 5, 5}, 1973, 2995},
    {{6, 0, 0, 0}, 113, 104},
    {{6, 1, 0, 0}, 103, 348},
    {{6, 1, 1, 0}, 212, 284},
    {{6, 1, 1, 1}, 676, 653},
    {{6, 2, 0, 0}, 461, 503},
    {{6, 2, 1, 0}, 646, 874},
    {{6, 2, 1, 1}, 820, 1015},
    {{6, 2, 2, 0}, 830, 909},
    {{6, 2, 2, 1}, 1367, 1608},
    {{6, 2, 2, 2}, 1776, 2005},
    {{6, 3, 0, 0}, 1343, 1093},
    {{6, 3, 1, 0}, 1652, 1398},
    {{6, 3, 1, 1}, 1719, 1481},
    {{6, 3, 2, 0}, 2059, 1904},
    {{6, 3, 2, 1}, 1829, 1982},
    {{6, 3, 2, 2}, 2223, 2364},
    {{6, 3, 3, 0}, 2281, 2324},
    {{6, 3, 3, 1}, 2106, 1992},
    {{6, 3, 3, 2}, 2068, 2061},
    {{6, 3, 3, 3}, 1753, 1733},
    {{6, 4, 0, 0}, 1004, 766},
    {{6, 4, 1, 0}, 1590, 1585},
    {{6, 4, 1, 1}, 1545, 1831},
    {{6, 4, 2, 0}, 2067, 1718},
    {{6, 4, 2, 1}, 1596, 2031},
    {{6, 4, 2, 2}, 2494, 2481},
    {{6, 4, 3, 0}, 2406, 2273},
    {{6, 4, 3, 1}, 2384, 2370},
    {{6, 4, 3, 2}, 2574, 2395},
    {{6, 4, 3, 3}, 2702, 2301},
    {{6, 4, 4, 0}, 2752, 2579},
    {{6, 4, 4, 1}, 2785, 2794},
    {{6, 4, 4, 2}, 2815, 2681},
    {{6, 4, 4, 3}, 3004, 2888},
    {{6, 4, 4, 4}, 3096, 3054},
    {{6, 5, 0, 0}, 19562, 3328},
    {{6, 5, 1, 0}, 17533, 3382},
    {{6, 5, 1, 1}, 15500, 3142},
    {{6, 5, 2, 0}, 17930, 3150},
    {{6, 5, 2, 1}, 15926, 3923},
    {{6, 5, 2, 2}, 18170, 4030},
    {{6, 5, 3, 0}, 19626, 4958},
    {{6, 5, 3, 1}, 15495, 4513},
    {{6, 5, 3, 2}, 15517, 4707},
    {{6, 5, 3, 3}, 19337, 4302},
    {{6, 5, 4, 0}, 20238, 4765},
    {{6, 5, 4, 1}, 19749, 4408},
    {{6, 5, 4, 2}, 19820, 5016},
    {{6, 5, 4, 3}, 19836, 3738},
    {{6, 5, 4, 4}, 19791, 1889},
    {{6, 5, 5, 0}, 20248, 4139},
    {{6, 5, 5, 1}, 19428, 2699},
    {{6, 5, 5, 2}, 19857, 2315},
    {{6, 5, 5, 3}, 20110, 2230},
    {{6, 5, 5, 4}, 19600, 1880},
    {{6, 5, 5, 5}, Unseen, Unseen},
    {{6, 6, 0, 0}, Unseen, 2623},
    {{6, 6, 1, 0}, Unseen, 2832},
    {{6, 6, 1, 1}, Unseen, 2996},
    {{6, 6, 2, 0}, Unseen, 2969},
    {{6, 6, 2, 1}, Unseen, 3256},
    {{6, 6, 2, 2}, Unseen, 3446},
    {{6, 6, 3, 0}, Unseen, 3639},
    {{6, 6, 3, 1}, Unseen, 3731},
    {{6, 6, 3, 2}, Unseen, 1133},
    {{6, 6, 3, 3}, Unseen, 4559},
    {{6, 6, 4, 0}, Unseen, 1857},
    {{6, 6, 4, 1}, Unseen, 2033},
    {{6, 6, 4, 2}, Unseen, 4385},
    {{6, 6, 4, 3}, Unseen, 968},
    {{6, 6, 4, 4}, Unseen, 1133},
    {{6, 6, 5, 0}, Unseen, 1025},
    {{6, 6, 5, 1}, Unseen, 1080},
    {{6, 6, 5, 2}, Unseen, 1563},
    {{6, 6, 5, 3}, Unseen, Unseen},
    {{6, 6, 5, 4}, Unseen, Unseen},
    {{6, 6, 5, 5}, Unseen, Unseen},
    {{6, 6, 6, 0}, Unseen, 3863},
    {{6, 6, 6, 1}, Unseen, 5117},
    {{6, 6, 6, 2}, Unseen, Unseen},
    {{6, 6, 6, 3}, Unseen, Unseen},
    {{6, 6, 6, 4}, Unseen, 1725},
    {{6, 6, 6, 5}, Unseen, Unseen},
    {{6, 6, 6, 6}, Unseen, Unseen},
    {{7, 0, 0, 0}, Unseen, 1463},
    {{7, 1, 0, 0}, Unseen, 2253},
    {{7, 1, 1, 0}, Unseen, 2190},
    {{7, 1, 1, 1}, Unseen, 1464},
    {{7, 2, 0, 0}, Unseen, 3224},
    {{7, 2, 1, 0}, Unseen, 2982},
    {{7, 2, 1, 1}, Unseen, 2505},
    {{7, 2, 2, 0}, Unseen, 3337},
    {{7, 2, 2, 1}, Unseen, 2963},
    {{7, 2, 2, 2}, Unseen, 3802},
    {{7, 3, 0, 0}, Unseen, 3471},
    {{7, 3, 1, 0}, Unseen, 3368},
    {{7, 3, 1, 1}, Unseen, 2095},
    {{7, 3, 2, 0}, Unseen, 3905},
    {{7, 3, 2, 1}, Unseen, 2989},
    {{7, 3, 2, 2}, Unseen, 3346},
    {{7, 3, 3, 0}, Unseen, 3637},
    {{7, 3, 3, 1}, Unseen, 2890},
    {{7, 3, 3, 2}, Unseen, 3577},
    {{7, 3, 3, 3}, Unseen, 4041},
    {{7, 4, 0, 0}, Unseen, 3505},
    {{7, 4, 1, 0}, Unseen, 3918},
    {{7, 4, 1, 1}, Unseen, 3168},
    {{7, 4, 2, 0}, Unseen, 4060},
    {{7, 4, 2, 1}, Unseen, 3700},
    {{7, 4, 2, 2}, Unseen, 4058},
    {{7, 4, 3, 0}, Unseen, 4061},
    {{7, 4, 3, 1}, Unseen, 3973},
    {{7, 4, 3, 2}, Unseen, 4271},
    {{7, 4, 3, 3}, Unseen, 4183},
    {{7, 4, 4, 0}, Unseen, 4180},
    {{7, 4, 4, 1}, Unseen, 4199},
    {{7, 4, 4, 2}, Unseen, 4140},
    {{7, 4, 4, 3}, Unseen, 4236},
    {{7, 4, 4, 4}, Unseen, 4463},
    {{7, 5, 0, 0}, Unseen, 1265},
    {{7, 5, 1, 0}, Unseen, 2230},
    {{7, 5, 1, 1}, Unseen, 917},
    {{7, 5, 2, 0}, Unseen, 3582},
    {{7, 5, 2, 1}, Unseen, 3071},
    {{7, 5, 2, 2}, Unseen, 2683},
    {{7, 5, 3, 0}, Unseen, 3316},
    {{7, 5, 3, 1}, Unseen, 1126},
    {{7, 5, 3, 2}, Unseen, 4338},
    {{7, 5, 3, 3}, Unseen, 976},
    {{7, 5, 4, 0}, Unseen, 2460},
    {{7, 5, 4, 1}, Unseen, 2060},
    {{7, 5, 4, 2}, Unseen, 4576},
    {{7, 5, 4, 3}, Unseen, 915},
    {{7, 5, 4, 4}, Unseen, 4900},
    {{7, 5, 5, 0}, Unseen, 1675},
    {{7, 5, 5, 1}, Unseen, 1067},
    {{7, 5, 5, 2}, Unseen, 1364},
    {{7, 5, 5, 3}, Unseen, 4709},
    {{7, 5, 5, 4}, Unseen, 3060},
    {{7, 5, 5, 5}, Unseen, Unseen},
    {{7, 6, 0, 0}, Unseen, 1421},
    {{7, 6, 1, 0}, Unseen, 2555},
    {{7, 6, 1, 1}, Unseen, 1142},
    {{7, 6, 2, 0}, Unseen, 1632},
    {{7, 6, 2, 1}, Unseen, 1231},
    {{7, 6, 2, 2}, Unseen, 2258},
    {{7, 6, 3, 0}, Unseen, 3723},
    {{7, 6, 3, 1}, Unseen, 2237},
    {{7, 6, 3, 2}, Unseen, 957},
    {{7, 6, 3, 3}, Unseen, 3017},
    {{7, 6, 4, 0}, Unseen, 3008},
    {{7, 6, 4, 1}, Unseen, 2743},
    {{7, 6, 4, 2}, Unseen, 5392},
    {{7, 6, 4, 3}, Unseen, 1418},
    {{7, 6, 4, 4}, Unseen, Unseen},
    {{7, 6, 5, 0}, Unseen, Unseen},
    {{7, 6, 5, 1}, Unseen, 1535},
    {{7, 6, 5, 2}, Unseen, 1361},
    {{7, 6, 5, 3}, Unseen, Unseen},
    {{7, 6, 5, 4}, Unseen, Unseen},
    {{7, 6, 5, 5}, Unseen, Unseen},
    {{7, 6, 6, 0}, Unseen, 5887},
    {{7, 6, 6, 1}, Unseen, Unseen},
    {{7, 6, 6, 2}, Unseen, Unseen},
    {{7, 6, 6, 3}, Unseen, Unseen},
    {{7, 6, 6, 4}, Unseen, Unseen},
    {{7, 6, 6, 5}, Unseen, Unseen},
    {{7, 6, 6, 6}, Unseen, Unseen},
    {{7, 7, 0, 0}, Unseen, 4988},
    {{7, 7, 1, 0}, Unseen, 1412},
    {{7, 7, 1, 1}, Unseen, 1936},
    {{7, 7, 2, 0}, Unseen, 1537},
    {{7, 7, 2, 1}, Unseen, 1458},
    {{7, 7, 2, 2}, Unseen, 3754},
    {{7, 7, 3, 0}, Unseen, 5278},
    {{7, 7, 3, 1}, Unseen, 1431},
    {{7, 7, 3, 2}, Unseen, Unseen},
    {{7, 7, 3, 3}, Unseen, Unseen},
    {{7, 7, 4, 0}, Unseen, 1948},
    {{7, 7, 4, 1}, Unseen, Unseen},
    {{7, 7, 4, 2}, Unseen, Unseen},
    {{7, 7, 4, 3}, Unseen, Unseen},
    {{7, 7, 4, 4}, Unseen, Unseen},
    {{7, 7, 5, 0}, Unseen, 1626},
    {{7, 7, 5, 1}, Unseen, 4620},
    {{7, 7, 5, 2}, Unseen, Unseen},
    {{7, 7, 5, 3}, Unseen, Unseen},
    {{7, 7, 5, 4}, Unseen, Unseen},
    {{7, 7, 5, 5}, Unseen, Unseen},
    {{7, 7, 6, 0}, Unseen, Unseen},
    {{7, 7, 6, 1}, Unseen, 2224},
    {{7, 7, 6, 2}, Unseen, Unseen},
    {{7, 7, 6, 3}, Unseen, Unseen},
    {{7, 7, 6, 4}, Unseen, Unseen},
    {{7, 7, 6, 5}, Unseen, Unseen},
    {{7, 7, 6, 6}, Unseen, Unseen},
    {{7, 7, 7, 0}, Unseen, Unseen},
    {{7, 7, 7, 1}, Unseen, Unseen},
    {{7, 7, 7, 2}, Unseen, Unseen},
    {{7, 7, 7, 3}, Unseen, Unseen},
    {{7, 7, 7, 4}, Unseen, Unseen},
    {{7, 7, 7, 5}, Unseen, Unseen},
    {{7, 7, 7, 6}, Unseen, Unseen},
    {{7, 7, 7, 7}, Unseen, Unseen},
    {{8, 0, 0, 0}, Unseen, Unseen},
    {{8, 1, 0, 0}, Unseen, Unseen},
    {{8, 1, 1, 0}, Unseen, Unseen},
    {{8, 1, 1, 1}, Unseen, Unseen},
    {{8, 2, 0, 0}, Unseen, Unseen},
    {{8, 2, 1, 0}, Unseen, Unseen},
    {{8, 2, 1, 1}, Unseen, Unseen},
    {{8, 2, 2, 0}, Unseen, Unseen},
    {{8, 2, 2, 1}, Unseen, Unseen},
    {{8, 2, 2, 2}, Unseen, Unseen},
    {{8, 3, 0, 0}, Unseen, Unseen},
    {{8, 3, 1, 0}, Unseen, Unseen},
    {{8, 3, 1, 1}, Unseen, Unseen},
    {{8, 3, 2, 0}, Unseen, Unseen},
    {{8, 3, 2, 1}, Unseen, Unseen},
    {{8, 3, 2, 2}, Unseen, Unseen},
    {{8, 3, 3, 0}, Unseen, Unseen},
    {{8, 3, 3, 1}, Unseen, Unseen},
    {{8, 3, 3, 2}, Unseen, Unseen},
    {{8, 3, 3, 3}, Unseen, Unseen},
    {{8, 4, 0, 0}, Unseen, Unseen},
    {{8, 4, 1, 0}, Unseen, Unseen},
    {{8, 4, 1, 1}, Unseen, Unseen},
    {{8, 4, 2, 0}, Unseen, Unseen},
    {{8, 4, 2, 1}, Unseen, Unseen},
    {{8, 4, 2, 2}, Unseen, Unseen},
    {{8, 4, 3, 0}, Unseen, Unseen},
    {{8, 4, 3, 1}, Unseen, Unseen},
    {{8, 4, 3, 2}, Unseen, Unseen},
    {{8, 4, 3, 3}, Unseen, Unseen},
    {{8, 4, 4, 0}, Unseen, Unseen},
    {{8, 4, 4, 1}, Unseen, Unseen},
    {{8, 4, 4, 2}, Unseen, Unseen},
    {{8, 4, 4, 3}, Unseen, Unseen},
    {{8, 4, 4, 4}, Unseen, Unseen},
    {{8, 5, 0, 0}, Unseen, Unseen},
    {{8, 5, 1, 0}, Unseen, Unseen},
    {{8, 5, 1, 1}, Unseen, Unseen},
    {{8, 5, 2, 0}, Unseen, Unseen},
    {{8, 5, 2, 1}, Unseen, Unseen},
    {{8, 5, 2, 2}, Unseen, Unseen},
    {{8, 5, 3, 0}, Unseen, Unseen},
    {{8, 5, 3, 1}, Unseen, Unseen},
    {{8, 5, 3, 2}, Unseen, Unseen},
    {{8, 5, 3, 3}, Unseen, Unseen},
    {{8, 5, 4, 0}, Unseen, Unseen},
    {{8, 5, 4, 1}, Unseen, Unseen},
    {{8, 5, 4, 2}, Unseen, Unseen},
    {{8, 5, 4, 3}, Unseen, Unseen},
    {{8, 5, 4, 4}, Unseen, Unseen},
    {{8, 5, 5, 0}, Unseen, Unseen},
    {{8, 5, 5, 1}, Unseen, Unseen},
    {{8, 5, 5, 2}, Unseen, Unseen},
    {{8, 5, 5, 3}, Unseen, Unseen},
    {{8, 5, 5, 4}, Unseen, Unseen},
    {{8, 5, 5, 5}, Unseen, Unseen},
    {{8, 6, 0, 0}, Unseen, Unseen},
    {{8, 6, 1, 0}, Unseen, Unseen},
    {{8, 6, 1, 1}, Unseen, Unseen},
    {{8, 6, 2, 0}, Unseen, Unseen},
    {{8, 6, 2, 1}, Unseen, Unseen},
    {{8, 6, 2, 2}, Unseen, Unseen},
    {{8, 6, 3, 0}, Unseen, Unseen},
    {{8, 6, 3, 1}, Unseen, Unseen},
    {{8, 6, 3, 2}, Unseen, Unseen},
    {{8, 6, 3, 3}, Unseen, Unseen},
    {{8, 6, 4, 0}, Unseen, Unseen},
    {{8, 6, 4, 1}, Unseen, Unseen},
    {{8, 6, 4, 2}, Unseen, Unseen},
    {{8, 6, 4, 3}, Unseen, Unseen},
    {{8, 6, 4, 4}, Unseen, Unseen},
    {{8, 6, 5, 0}, Unseen, Unseen},
    {{8, 6, 5, 1}, Unseen, Unseen},
    {{8, 6, 5, 2}, Unseen, Unseen},
    {{8, 6, 5, 3}, Unseen, Unseen},
    {{8, 6, 5, 4}, Unseen, Unseen},
    {{8, 6, 5, 5}, Unseen, Unseen},
    {{8, 6, 6, 0}, Unseen, Unseen},
    {{8, 6, 6, 1}, Unseen, Unseen},
    {{8, 6, 6, 2}, Unseen, Unseen},
    {{8, 6, 6, 3}, Unseen, Unseen},
    {{8, 6, 6, 4}, Unseen, Unseen},
    {{8, 6, 6, 5}, Unseen, Unseen},
    {{8, 6, 6, 6}, Unseen, Unseen},
    {{8, 7, 0, 0}, Unseen, Unseen},
    {{8, 7, 1, 0}, Unseen, Unseen},
    {{8, 7, 1, 1}, Unseen, Unseen},
    {{8, 7, 2, 0}, Unseen, Unseen},
    {{8, 7, 2, 1}, Unseen, Unseen},
    {{8, 7, 2, 2}, Unseen, Unseen},
    {{8, 7, 3, 0}, Unseen, Unseen},
    {{8, 7, 3, 1}, Unseen, Unseen},
    {{8, 7, 3, 2}, Unseen, Unseen},
    {{8, 7, 3, 3}, Unseen, Unseen},
    {{8, 7, 4, 0}, Unseen, Unseen},
    {{8, 7, 4, 1}, Unseen, Unseen},
    {{8, 7, 4, 2}, Unseen, Unseen},
    {{8, 7, 4, 3}, Unseen, Unseen},
    {{8, 7, 4, 4}, Unseen, Unseen},
    {{8, 7, 5, 0}, Unseen, Unseen},
    {{8, 7, 5, 1}, Unseen, Unseen},
    {{8, 7, 5, 2}, Unseen, Unseen},
    {{8, 7, 5, 3}, Unseen, Unseen},
    {{8, 7, 5, 4}, Unseen, Unseen},
    {{8, 7, 5, 5}, Unseen, Unseen},
    {{8, 7, 6, 0}, Unseen, Unseen},
    {{8, 7, 6, 1}, Unseen, Unseen},
    {{8, 7, 6, 2}, Unseen, Unseen},
    {{8, 7, 6, 3}, Unseen, Unseen},
    {{8, 7, 6, 4}, Unseen, Unseen},
    {{8, 7, 6, 5}, Unseen, Unseen},
    {{8, 7, 6, 6}, Unseen, Unseen},
    {{8, 7, 7, 0}, Unseen, Unseen},
    {{8, 7, 7, 1}, Unseen, Unseen},
    {{8, 7, 7, 2}, Unseen, Unseen},
    {{8, 7, 7, 3}, Unseen, Unseen},
    {{8, 7, 7, 4}, Unseen, Unseen},
    {{8, 7, 7, 5}, Unseen, Unseen},
    {{8, 7, 7, 6}, Unseen, Unseen},
    {{8, 7, 7, 7}, Unseen, Unseen},
    {{8, 8, 0, 0}, Unseen, Unseen},
    {{8, 8, 1, 0}, Unseen, Unseen},
    {{8, 8, 1, 1}, Unseen, Unseen},
    {{8, 8, 2, 0}, Unseen, Unseen},
    {{8, 8, 2, 1}, Unseen, Unseen},
    {{8, 8, 2, 2}, Unseen, Unseen},
    {{8, 8, 3, 0}, Unseen, Unseen},
    {{8, 8, 3, 1}, Unseen, Unseen},
    {{8, 8, 3, 2}, Unseen, Unseen},
    {{8, 8, 3, 3}, Unseen, Unseen},
    {{8, 8, 4, 0}, Unseen, Unseen},
    {{8, 8, 4, 1}, Unseen, Unseen},
    {{8, 8, 4, 2}, Unseen, Unseen},
    {{8, 8, 4, 3}, Unseen, Unseen},
    {{8, 8, 4, 4}, Unseen, Unseen},
    {{8, 8, 5, 0}, Unseen, Unseen},
    {{8, 8, 5, 1}, Unseen, Unseen},
    {{8, 8, 5, 2}, Unseen, Unseen},
    {{8, 8, 5, 3}, Unseen, Unseen},
    {{8, 8, 5, 4}, Unseen, Unseen},
    {{8, 8, 5, 5}, Unseen, Unseen},
    {{8, 8, 6, 0}, Unseen, Unseen},
    {{8, 8, 6, 1}, Unseen, Unseen},
    {{8, 8, 6, 2}, Unseen, Unseen},
    {{8, 8, 6, 3}, Unseen, Unseen},
    {{8, 8, 6, 4}, Unseen, Unseen},
    {{8, 8, 6, 5}, Unseen, Unseen},
    {{8, 8, 6, 6}, Unseen, Unseen},
    {{8, 8, 7, 0}, Unseen, Unseen},
    {{8, 8, 7, 1}, Unseen, Unseen},
    {{8, 8, 7, 2}, Unseen, Unseen},
    {{8, 8, 7, 3}, Unseen, Unseen},
    {{8, 8, 7, 4}, Unseen, Unseen},
    {{8, 8, 7, 5}, Unseen, Unseen},
    {{8, 8, 7, 6}, Unseen, Unseen},
    {{8, 8, 7, 7}, Unseen, Unseen},
    {{8, 8, 8, 0}, Unseen, Unseen},
    {{8, 8, 8, 1}, Unseen, Unseen},
    {{8, 8, 8, 2}, Unseen, Unseen},
    {{8, 8, 8, 3}, Unseen, Unseen},
    {{8, 8, 8, 4}, Unseen, Unseen},
    {{8, 8, 8, 5}, Unseen, Unseen},
    {{8, 8, 8, 6}, Unseen, Unseen},
    {{8, 8, 8, 7}, Unseen, Unseen},
    {{8, 8, 8, 8}, Unseen, Unseen},
};

} // namespace

struct Cell {
    std::int16_t value, mover;
    Threat threat;
};

struct Tables {
    std::array<std::uint8_t, Keys> shape{};
    std::array<Cell, Board::LineKeys> cells{};   // by the shapes of a cell's four lines
    std::array<Cell, Board::LineKeys> sums{};    // the same by the sums alone
    std::uint64_t zobrist[2][Cells]{};

    Tables()
    {
        std::array<std::int8_t, 19683> memo;
        memo.fill(-1);
        for (int key = 0; key < Keys; ++key) {
            Line l{};
            for (int k = 0; k < 9; ++k)
                if (k != 4)
                    l[k] = std::uint8_t(key / weight[k] % 3);
            l[4] = 1;
            shape[key] = classify(l, memo);
        }
        for (int k = 0; k < Board::LineKeys; ++k) {
            int n[9] = {};
            int v = 0, m = 0;
            for (int d = 0, rest = k; d < 4; ++d, rest /= 9) {
                n[rest % 9]++;
                v += shapeValue[rest % 9];
                m += moverShape[rest % 9];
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
            cells[k] = {std::int16_t(v + threatValue[t]), std::int16_t(m + moverThreat[t]), t};
            sums[k] = cells[k];
        }
        for (const Combination& c : combinations) {
            int s[4] = {c.shapes[3], c.shapes[2], c.shapes[1], c.shapes[0]};
            do {
                Cell& x = cells[std::size_t(((s[0] * 9 + s[1]) * 9 + s[2]) * 9 + s[3])];
                if (c.value != Unseen)
                    x.value = std::int16_t(c.value);
                if (c.mover != Unseen)
                    x.mover = std::int16_t(c.mover);
            } while (std::next_permutation(s, s + 4));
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

namespace {

const Tables& tables()
{
    static const Tables t;
    return t;
}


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

std::uint64_t Board::zobrist(int colour, int i)
{
    return tables().zobrist[colour][i];
}

int Board::valueOf(int lineKey)
{
    return tables().sums[std::size_t(lineKey)].value;
}

int Board::moverValueOf(int lineKey)
{
    return tables().sums[std::size_t(lineKey)].mover;
}

Board::Board() : t(&tables())
{
    clear();
}

Board::Board(Blank) : t(&tables())
{
    setUp();
}

void Board::clear()
{
    // Set up once and copied from then on: setting up every cell's lines costs far more than a
    // copy, and a new match or a brain's START clears the board.
    static const Board empty{Blank{}};
    *this = empty;
}

void Board::setUp()
{
    std::fill(std::begin(cell), std::end(cell), Wall);
    std::memset(key, 0, sizeof key);
    std::memset(lines, 0, sizeof lines);
    std::memset(shape, 0, sizeof shape);
    std::memset(threat, 0, sizeof threat);
    std::memset(value, 0, sizeof value);
    std::memset(mover, 0, sizeof mover);
    std::memset(count, 0, sizeof count);
    std::memset(near, 0, sizeof near);
    std::memset(inColumn, 0, sizeof inColumn);
    std::memset(inRow, 0, sizeof inRow);
    total[0] = total[1] = 0;
    moverTotal[0] = moverTotal[1] = 0;
    hash = 0;
    stones = 0;
    for (int i : cells())
        cell[i] = Free;
    for (int i : cells()) {
        for (int d = 0; d < 4; ++d)
            for (int k = -4; k <= 4; ++k)
                if (k != 0 && cell[i + k * Step[d]] == Wall)
                    key[i][d] += both(2 * weight[k + 4]);
        for (int c = 0; c < 2; ++c) {
            count[c][Quiet]++;
            reshapeAll(c, i);
        }
    }
}

void Board::setRules(Rules r)
{
    const bool exactly[2] = {r == ExactlyFive, r != FiveOrMore};
    if (exactly[0] == exact[0] && exactly[1] == exact[1] && renju == (r == Renju))
        return;
    exact[0] = exactly[0];
    exact[1] = exactly[1];
    renju = r == Renju;
    changes.clear();
    placed.clear();
    for (int i : cells())
        if (cell[i] == Free)
            for (int c = 0; c < 2; ++c)
                reshapeAll(c, i);
}

// The shapes of a free cell from its keys (or its neighbours, for exactly five), as when it was
// last free or the board was new.
void Board::reshapeAll(int c, int i)
{
    lines[c][i] = 0;
    for (int d = 0; d < 4; ++d) {
        shape[c][i][d] = exact[c] ? exactShape(c, i, d) : t->shape[neighbours(c, i, d)];
        lines[c][i] = std::uint16_t(lines[c][i] * 9 + shape[c][i][d]);
    }
    refresh<true>(c, i);
}

std::uint8_t Board::exactShape(int c, int j, int d) const
{
    int k = 0, w = 1;
    for (int side : {-1, 1}) {
        bool wall = false;
        for (int n = 1; n <= 5; ++n, w *= 3) {
            // Beyond a wall is wall: the cells there may lie outside the array.
            if (!wall)
                wall = cell[j + side * n * Step[d]] == Wall;
            const int x = wall ? Wall : cell[j + side * n * Step[d]];
            k += (x == Free ? 0 : x == c ? 1 : 2) * w;
        }
    }
    return exactShapes()[std::size_t(k)];
}

template <bool Ruled>
inline void Board::refresh(int c, int i)
{
    Cell x = t->cells[lines[c][i]];
    // A forbidden move makes nothing: black cannot play it.
    if constexpr (Ruled)
        if (renju && c == 1 && x.threat != MakesFive && mayBeFoul(i) && forbidden(i, 0))
            x = {0, 0, Quiet};
    if (x.threat != threat[c][i]) {
        count[c][threat[c][i]]--;
        count[c][x.threat]++;
        threat[c][i] = x.threat;
    }
    total[c] += x.value - value[c][i];
    value[c][i] = x.value;
    moverTotal[c] += x.mover - mover[c][i];
    mover[c][i] = x.mover;
}

void Board::forget(int i)
{
    for (int c = 0; c < 2; ++c) {
        count[c][threat[c][i]]--;
        count[c][Quiet]++;
        total[c] -= value[c][i];
        value[c][i] = 0;
        moverTotal[c] -= mover[c][i];
        mover[c][i] = 0;
        threat[c][i] = Quiet;
    }
}

namespace {

// Calls f(j, d, w) for every cell j within four steps of i along line d (walls included: their
// keys are never read), w being the weight of i in j's key for that line.
template <class F>
void alongLines(int i, F f)
{
    for (int d = 0; d < 4; ++d)
        for (int k = 1; k <= 4; ++k) {
            f(i - k * Step[d], d, weight[4 + k]);
            f(i + k * Step[d], d, weight[4 - k]);
        }
}

} // namespace

// A stone of the colour on i in the keys of both colours: own for one, blocked for the other.
std::uint32_t Board::stoneKeys(int i) const
{
    return cell[i] == 0 ? both(1, 2) : both(2, 1);
}

// The shape of free cell j along line d from its key, and its value and threat if that changed;
// with `log` the change is kept for takeBack(). Forced inline: put() spends most of its time here.
// Ruled: the rules may be other than five or more.
template <bool Ruled>
[[gnu::always_inline]] inline void Board::reshape(int c, int j, int d, bool log)
{
    const std::uint8_t s = Ruled && exact[c] ? exactShape(c, j, d) : t->shape[neighbours(c, j, d)];
    // Most stones change nothing four cells away; under renju they may still make black's move
    // there forbidden or allowed.
    if (s == shape[c][j][d] && !(Ruled && renju && c == 1))
        return;
    if (log)
        changes.push_back({std::uint16_t(j), lines[c][j], std::uint8_t(c), std::uint8_t(d), shape[c][j][d], threat[c][j],
                           value[c][j], mover[c][j]});
    lines[c][j] = std::uint16_t(lines[c][j] + (s - shape[c][j][d]) * power9[d]);
    shape[c][j][d] = s;
    refresh<Ruled>(c, j);
}

namespace {

// Calls f(j, d) for every free cell j five steps from i along line d, on the board.
template <class F>
void fiveAway(const int* cell, int i, F f)
{
    constexpr int dx[4] = {1, 0, 1, 1}, dy[4] = {0, 1, 1, -1};
    for (int d = 0; d < 4; ++d)
        for (int side : {-5, 5}) {
            const int x = column(i) + side * dx[d], y = row(i) + side * dy[d];
            if (x >= 0 && x < N && y >= 0 && y < N && cell[index(x, y)] == Free)
                f(index(x, y), d);
        }
}

} // namespace

void Board::put(int i, int colour)
{
    if (exact[0] || exact[1])
        place<true>(i, colour);
    else
        place<false>(i, colour);
}

template <bool Ruled>
void Board::place(int i, int colour)
{
    placed.push_back({i, changes.size(), {total[0], total[1]}, {moverTotal[0], moverTotal[1]}, {}, {threat[0][i], threat[1][i]}, {value[0][i], value[1][i]}, {mover[0][i], mover[1][i]}});
    std::memcpy(placed.back().count, count, sizeof count);
    forget(i);
    cell[i] = colour;
    hash ^= zobrist(colour, i);
    ++stones;
    ++inColumn[column(i)];
    ++inRow[row(i)];
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            near[i + dx * W + dy]++;
    const std::uint32_t keys = stoneKeys(i);
    // Forced inline like reshape(): this loop is the hottest code of the search.
    alongLines(i, [&](int j, int d, int w) __attribute__((always_inline)) {
        key[j][d] += keys * w;
        if (cell[j] == Free) {
            reshape<Ruled>(0, j, d, true);
            reshape<Ruled>(1, j, d, true);
        }
    });
    // Exactly five looks one cell further: a stone there may make a five an overline.
    if constexpr (Ruled)
        fiveAway(cell, i, [&](int j, int d) {
            for (int c = 0; c < 2; ++c)
                if (exact[c])
                    reshape<true>(c, j, d, true);
        });
}

void Board::remove(int i)
{
    const std::uint32_t keys = stoneKeys(i);
    alongLines(i, [&](int j, int d, int w) { key[j][d] -= keys * w; });
    hash ^= zobrist(cell[i], i);
    cell[i] = Free;
    --stones;
    --inColumn[column(i)];
    --inRow[row(i)];
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            near[i + dx * W + dy]--;
    if (!placed.empty() && placed.back().cell == i) {
        takeBack(i);
        return;
    }
    // The changes logged since some stone still on the board came no longer restore it.
    changes.clear();
    placed.clear();
    if (exact[0] || exact[1]) {
        // Rare (a stone taken back out of turn): what a stone changes reaches further there.
        for (int j : cells())
            if (cell[j] == Free)
                for (int c = 0; c < 2; ++c)
                    reshapeAll(c, j);
        return;
    }
    alongLines(i, [&](int j, int d, int) {
        if (cell[j] == Free) {
            reshape<false>(0, j, d, false);
            reshape<false>(1, j, d, false);
        }
    });
    for (int c = 0; c < 2; ++c)
        reshapeAll(c, i);
}

// The cells' shapes, values and threats as they were before the last stone, on i, came. The
// shapes of i itself were kept while the stone stood there.
void Board::takeBack(int i)
{
    const Placed& p = placed.back();
    for (std::size_t k = changes.size(); k-- > p.changes;) {
        const Change& x = changes[k];
        shape[x.colour][x.cell][x.line] = x.shape;
        lines[x.colour][x.cell] = x.lines;
        threat[x.colour][x.cell] = x.threat;
        value[x.colour][x.cell] = x.value;
        mover[x.colour][x.cell] = x.mover;
    }
    for (int c = 0; c < 2; ++c) {
        threat[c][i] = p.threat[c];
        value[c][i] = p.value[c];
        total[c] = p.total[c];
        mover[c][i] = p.mover[c];
        moverTotal[c] = p.moverTotal[c];
    }
    std::memcpy(count, p.count, sizeof count);
    changes.resize(p.changes);
    placed.pop_back();
}

Board::Area Board::area(int margin) const
{
    Area a{N, N, -1, -1};
    for (int k = 0; k < N; ++k) {
        if (inColumn[k]) {
            a.left = std::min(a.left, k);
            a.right = k;
        }
        if (inRow[k]) {
            a.top = std::min(a.top, k);
            a.bottom = k;
        }
    }
    if (a.right < 0)
        return {N / 2, N / 2, N / 2, N / 2};
    return {std::max(0, a.left - margin), std::max(0, a.top - margin), std::min(N - 1, a.right + margin), std::min(N - 1, a.bottom + margin)};
}

bool Board::fiveThrough(int i) const
{
    const int c = cell[i];
    for (int d = 0; d < 4; ++d)
        if (const int n = run(i, d); exact[c] ? n == 5 : n >= 5)
            return true;
    return false;
}

int Board::run(int i, int d) const
{
    const int c = cell[i], s = Step[d];
    int n = 1;
    for (int j = i + s; cell[j] == c; j += s)
        ++n;
    for (int j = i - s; cell[j] == c; j -= s)
        ++n;
    return n;
}

// A cheap test that black's stone on i cannot be forbidden: it makes no overline, no two lines
// of three or more that could become fours, and no line with two ways to five.
bool Board::mayBeFoul(int i) const
{
    int strong = 0;
    for (int d = 0; d < 4; ++d) {
        const int s = shape[1][i][d];
        if (s == OpenFour)
            return true;
        strong += s >= OpenThree && s != Five;
        // An overline leaves the line no shape (exactly five cannot come of it).
        if (s == None && (cell[i + Step[d]] == 1 || cell[i - Step[d]] == 1)) {
            int n = 1;
            for (int j = i + Step[d]; cell[j] == 1; j += Step[d])
                ++n;
            for (int j = i - Step[d]; cell[j] == 1; j -= Step[d])
                ++n;
            if (n > 5)
                return true;
        }
    }
    return strong >= 2;
}

// Black's stone on free cell i under renju: an overline, or two fours, or two threes (each able
// to become a straight four by a move that is not itself forbidden), and no five.
bool Board::forbidden(int i, int depth)
{
    cell[i] = 1;
    bool five = false, over = false;
    for (int d = 0; d < 4; ++d) {
        const int n = run(i, d);
        five |= n == 5;
        over |= n > 5;
    }
    int fours = 0, threes = 0;
    for (int d = 0; d < 4 && !five && !over && fours < 2; ++d) {
        const int f = foursAt(i, d);
        fours += f;
        if (f == 0 && threes < 2 && threeAt(i, d, depth))
            ++threes;
    }
    cell[i] = Free;
    return !five && (over || fours >= 2 || threes >= 2);
}

// The fours black's stone on i makes along line d: the free cells next to its run there that
// would make exactly five; both ends of one run of four are one (straight) four.
int Board::foursAt(int i, int d)
{
    int ends[2], n = 0;
    for (int side : {-1, 1}) {
        int j = i;
        while (cell[j] == 1)
            j += side * Step[d];
        if (cell[j] != Free)
            continue;
        cell[j] = 1;
        if (run(j, d) == 5)
            ends[n++] = j;
        cell[j] = Free;
    }
    return n == 2 && std::abs(ends[1] - ends[0]) == 5 * Step[d] ? 1 : n;
}

// Whether black's stone on i makes a three along line d: a free cell next to its run there that
// makes a straight four and is not forbidden itself (looked at only so deep: beyond, allowed).
bool Board::threeAt(int i, int d, int depth)
{
    constexpr int Deepest = 3;
    for (int side : {-1, 1}) {
        int p = i;
        while (cell[p] == 1)
            p += side * Step[d];
        if (cell[p] != Free)
            continue;
        cell[p] = 1;
        const bool straight = straightFour(i, d);
        cell[p] = Free;
        if (straight && (depth >= Deepest || !forbidden(p, depth + 1)))
            return true;
    }
    return false;
}

// Four of black's stones in a row through i with a free cell at each end, each making exactly five.
bool Board::straightFour(int i, int d) const
{
    if (run(i, d) != 4)
        return false;
    int a = i, b = i;
    while (cell[a] == 1)
        a -= Step[d];
    while (cell[b] == 1)
        b += Step[d];
    return cell[a] == Free && cell[b] == Free && cell[a - Step[d]] != 1 && cell[b + Step[d]] != 1;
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


} // namespace engine::detail
