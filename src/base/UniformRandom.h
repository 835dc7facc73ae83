#pragma once

#include <cstdint>
#include <random>

// Uniform random numbers as a dependency, so that tests can script every draw. Both ends of a
// range are possible results.
class UniformRandom {
  public:
    virtual ~UniformRandom() = default;
    // A number in the closed range lo...hi.
    virtual double uniform(double lo, double hi) = 0;
    // An integer in the closed range lo...hi.
    virtual int uniformInt(int lo, int hi) = 0;
};

class SystemUniformRandom final : public UniformRandom {
  public:
    SystemUniformRandom() : m_engine(std::random_device{}()) {}
    // The same draws on every run, for pictures and benchmarks that must repeat.
    explicit SystemUniformRandom(std::uint64_t seed) : m_engine(seed) {}

    double uniform(double lo, double hi) override {
        // 53 random bits over 2^53 - 1 steps reach both ends of the unit interval.
        constexpr std::uint64_t steps = (std::uint64_t{1} << 53) - 1;
        const double unit = static_cast<double>(m_engine() >> 11) / static_cast<double>(steps);
        return lo + (hi - lo) * unit;
    }

    int uniformInt(int lo, int hi) override {
        return std::uniform_int_distribution<int>(lo, hi)(m_engine);
    }

    static SystemUniformRandom& instance() {
        static SystemUniformRandom random;
        return random;
    }

  private:
    std::mt19937_64 m_engine;
};
