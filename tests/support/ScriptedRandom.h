#pragma once

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "base/UniformRandom.h"

// A random source the test scripts: each draw takes the next queued unit value u (0...1) and
// maps it to lo + (hi - lo) * u; with nothing queued it gives `fallback` the same way. Every
// requested range is recorded, so tests can check which draws were made and in which order.
class ScriptedRandom final : public UniformRandom {
  public:
    struct Draw {
        double lo;
        double hi;
        bool integer;
    };

    explicit ScriptedRandom(double fallback = 0.5) : m_fallback(fallback) {}

    void queue(std::initializer_list<double> units) {
        m_units.insert(m_units.end(), units.begin(), units.end());
    }
    void setFallback(double unit) { m_fallback = unit; }

    double uniform(double lo, double hi) override {
        m_draws.push_back({lo, hi, false});
        return lo + (hi - lo) * next();
    }
    int uniformInt(int lo, int hi) override {
        m_draws.push_back({static_cast<double>(lo), static_cast<double>(hi), true});
        return lo + static_cast<int>(std::lround((hi - lo) * next()));
    }

    const std::vector<Draw>& draws() const { return m_draws; }
    void clearDraws() { m_draws.clear(); }

  private:
    double next() {
        if (m_units.empty()) {
            return m_fallback;
        }
        const double u = m_units.front();
        m_units.pop_front();
        return u;
    }

    double m_fallback;
    std::deque<double> m_units;
    std::vector<Draw> m_draws;
};
