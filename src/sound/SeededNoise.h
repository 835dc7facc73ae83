#pragma once

#include <cstdint>

// A xorshift generator seeded per sound variant, so every synthesized buffer comes out the same
// on every run.
class SeededNoise {
  public:
    explicit SeededNoise(std::uint64_t seed) : m_state((seed * 0x9E3779B97F4A7C15ULL) | 1ULL) {}

    // The next value in [-1, 1).
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<double>(m_state % 1000000ULL) / 1000000.0 * 2.0 - 1.0;
    }

    std::uint64_t state() const { return m_state; }

  private:
    std::uint64_t m_state;
};
