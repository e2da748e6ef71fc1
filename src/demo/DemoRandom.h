#pragma once
// Random numbers of the demo network: splitmix64 with range mappings of our own, so that a seed gives
// the same network whatever compiler and standard library build the program (the standard
// distributions differ between library versions). Values derived from them use only arithmetic that
// IEEE 754 fixes exactly (no sin, cos, pow), for the same reason.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

class DemoRandom {
public:
    explicit DemoRandom(uint64_t seed) : state_(seed) {}

    // An independent stream for one part of the network (a feeder, say): its numbers do not depend on
    // how many numbers the other parts drew.
    static DemoRandom Stream(uint64_t seed, uint64_t part, uint64_t salt = 0)
    {
        DemoRandom mixer(seed ^ (part * 0xD1B54A32D192ED03ull) ^ (salt * 0x8CB92BA72F3D8DD7ull));
        return DemoRandom(mixer.next());
    }

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number in [0, n), n > 0 (the high bits scaled, no modulo bias worth speaking of).
    int below(int n) { return int(((next() >> 32) * uint64_t(n)) >> 32); }

    // A whole number in [lo, hi].
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

    // A real in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    // A real in [lo, hi), rounded to the given number of decimals.
    double real(double lo, double hi, int decimals = 3) { return Round(lo + (hi - lo) * unit(), decimals); }

    bool chance(double probability) { return unit() < probability; }

    // An index chosen with the given weights (not all zero).
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = below(total);
        int index = 0;
        for (int w : weights) {
            if (roll < w)
                return index;
            roll -= w;
            ++index;
        }
        return index - 1;
    }

    template <class T>
    const T& pick(const std::vector<T>& items) { return items[size_t(below(int(items.size())))]; }

    static double Round(double value, int decimals)
    {
        double scale = 1.0;
        for (int i = 0; i < decimals; ++i)
            scale *= 10.0;
        return std::round(value * scale) / scale;
    }

private:
    uint64_t state_;
};
