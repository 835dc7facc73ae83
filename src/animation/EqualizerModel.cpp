#include "animation/EqualizerModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "animation/StyleDescriptor.h"

namespace {

template <typename T, typename Expired>
void removeIf(std::vector<T>& items, Expired expired) {
    items.erase(std::remove_if(items.begin(), items.end(), expired), items.end());
}

template <typename T>
bool hasRoom(const std::vector<T>& items, int capacity) {
    return static_cast<int>(items.size()) < capacity;
}

}  // namespace

EqualizerModel::EqualizerModel(QObject* parent)
    : EqualizerModel(SystemClock::instance(), SystemUniformRandom::instance(), parent) {}

EqualizerModel::EqualizerModel(const Clock& clock, UniformRandom& random, QObject* parent)
    : QObject(parent), m_clock(clock), m_random(random), m_groove(random) {
    m_events.reserve(maxEvents);
    m_waves.reserve(maxWaves);
    m_particles.reserve(maxParticles);
    m_blossoms.reserve(maxBlossoms);
    m_bubbles.reserve(maxBubbles);
    m_catpaws.reserve(maxCatpaws);
    m_saplings.reserve(maxSaplings);

    // Both timers are children of the model, so they die with it and never fire into nothing.
    m_idleWork.setParent(this);
    m_idleWork.setObjectName(QString::fromLatin1(kIdleTimerName));
    m_cleanupTimer.setParent(this);
    m_cleanupTimer.setObjectName(QString::fromLatin1(kCleanupTimerName));
    m_idleWork.setSingleShot(true);
    m_idleWork.setInterval(static_cast<int>(idleDelay * 1000.0));
    connect(&m_idleWork, &QTimer::timeout, this, [this] {
        prune();
        setActive(false);
    });

    m_cleanupTimer.setInterval(static_cast<int>(cleanupInterval * 1000.0));
    connect(&m_cleanupTimer, &QTimer::timeout, this, [this] {
        if (m_isActive) {
            prune();
        }
    });
    m_cleanupTimer.start();
}

void EqualizerModel::keyPressed(double position, AnimationStyle style, bool isSpace) {
    const double now = this->now();
    const double p = std::clamp(position, 0.0, 1.0);
    markActive();
    const double intensity = m_random.uniform(0.58, 1.0);
    (this->*StyleDescriptor::of(style).addItems)(Press{p, now, intensity, isSpace});
    prune();
    emit pressArrived();
}

void EqualizerModel::addEqualizer(const Press& press) {
    addKeyEvent(press);
    if (hasRoom(m_waves, maxWaves)) {
        const double speed = m_random.uniform(0.28, 0.40);
        m_waves.push_back(Wave{press.position, press.now, press.position, speed, waveLifetime});
        emit wavesChanged();
    }
    addParticles(4 + m_random.uniformInt(0, 4), press.position, press.now, press.intensity);
}

void EqualizerModel::addKeyEvent(const Press& press) {
    if (hasRoom(m_events, maxEvents)) {
        m_events.push_back(KeyEvent{press.now, press.position, press.intensity});
        emit eventsChanged();
    }
}

void EqualizerModel::addGrooveNote(const Press& press) {
    m_groove.spawn(press.position, press.now, press.intensity, press.isSpace);
}

void EqualizerModel::addMeteors(const Press& press) {
    addParticles(5 + m_random.uniformInt(0, 4), press.position, press.now, press.intensity);
}

void EqualizerModel::addBlossom(const Press& press) {
    if (hasRoom(m_blossoms, maxBlossoms)) {
        const int petalCount = 5 + m_random.uniformInt(0, 2);
        const double angularOffset = m_random.uniform(0.0, 2.0 * std::numbers::pi);
        const int season = std::min(static_cast<int>(4.0 * press.position), 3);
        const double spinRate = m_random.uniform(0.5, 1.5);
        m_blossoms.push_back(Blossom{press.position, press.now, press.intensity, petalCount,
                                     angularOffset, season, spinRate, blossomLifetime});
        emit blossomsChanged();
    }
}

void EqualizerModel::addSapling(const Press& press) {
    if (hasRoom(m_saplings, maxSaplings)) {
        const double lean = m_random.uniform(-0.55, 0.55);
        const double branchSpread = m_random.uniform(0.8, 1.2);
        const double leafHue = m_random.uniform(0.20, 0.34);
        m_saplings.push_back(Sapling{press.position, press.now, press.intensity, saplingLifetime,
                                     lean, branchSpread, leafHue});
        emit saplingsChanged();
    }
}

void EqualizerModel::addCatPaw(const Press& press) {
    if (hasRoom(m_catpaws, maxCatpaws)) {
        const double rotation = m_random.uniform(-0.7, 0.7);
        const double sizeScale = m_random.uniform(0.7, 1.35);
        const double heightOff = m_random.uniform(0.0, 0.45);
        m_catpaws.push_back(CatPaw{press.position, press.now, press.intensity, rotation,
                                   press.position, catpawLifetime, sizeScale, heightOff});
        emit catpawsChanged();
    }
}

void EqualizerModel::addParticles(int count, double p, double now, double intensity) {
    for (int i = 0; i < count; ++i) {
        if (!hasRoom(m_particles, maxParticles)) {
            continue;
        }
        Particle particle{};
        particle.originX = p + m_random.uniform(-0.015, 0.015);
        particle.position = p;
        particle.startDate = now;
        particle.vx = m_random.uniform(-0.07, 0.07);
        particle.vy = m_random.uniform(0.04, 0.35);
        particle.lifetime = m_random.uniform(0.5, 1.6);
        particle.hueOffset = m_random.uniform(-25.0, 25.0);
        particle.size = m_random.uniform(1.5, 4.2);
        particle.intensity = intensity * m_random.uniform(0.5, 1.0);
        m_particles.push_back(particle);
        emit particlesChanged();
    }
}

void EqualizerModel::addBubbles(const Press& press) {
    const int count = 3 + m_random.uniformInt(0, 3);
    for (int i = 0; i < count; ++i) {
        if (!hasRoom(m_bubbles, maxBubbles)) {
            continue;
        }
        Bubble bubble{};
        bubble.startX = std::clamp(press.position + m_random.uniform(-0.06, 0.06), 0.02, 0.98);
        bubble.startDate = press.now;
        bubble.normRadius = m_random.uniform(0.024, 0.068);
        bubble.normSpeed = m_random.uniform(0.16, 0.38);
        bubble.wobblePhase = m_random.uniform(0.0, 2.0 * std::numbers::pi);
        bubble.wobbleFreq = m_random.uniform(1.8, 3.8);
        bubble.normWobbleAmp = m_random.uniform(0.028, 0.075);
        bubble.hueShift = m_random.uniform(0.48, 0.68);
        bubble.lifetime = m_random.uniform(bubbleLifetimeMin, bubbleLifetimeMax);
        bubble.intensity = press.intensity * m_random.uniform(0.6, 1.0);
        m_bubbles.push_back(bubble);
        emit bubblesChanged();
    }
}

void EqualizerModel::markActive() {
    setActive(true);
    // Restarting pushes the idle moment back: the model goes quiet 3.2 s after the last press.
    m_idleWork.start();
}

void EqualizerModel::setActive(bool active) {
    if (m_isActive == active) {
        return;
    }
    m_isActive = active;
    emit isActiveChanged(active);
}

void EqualizerModel::prune() {
    const double now = this->now();
    removeIf(m_events, [now](const KeyEvent& e) { return now - e.date > eventKeep; });
    emit eventsChanged();
    removeIf(m_waves, [now](const Wave& w) { return now - w.startDate >= w.lifetime; });
    emit wavesChanged();
    removeIf(m_particles, [now](const Particle& p) { return now - p.startDate >= p.lifetime; });
    emit particlesChanged();
    removeIf(m_blossoms, [now](const Blossom& b) { return now - b.startDate >= b.lifetime; });
    emit blossomsChanged();
    removeIf(m_saplings, [now](const Sapling& s) { return now - s.startDate >= s.lifetime; });
    emit saplingsChanged();
    removeIf(m_bubbles, [now](const Bubble& b) { return now - b.startDate >= b.lifetime; });
    emit bubblesChanged();
    removeIf(m_catpaws, [now](const CatPaw& c) { return now - c.startDate >= c.lifetime; });
    emit catpawsChanged();
    m_groove.prune(now);
}

std::vector<double> EqualizerModel::computeBarHeights(int count, double time) const {
    if (count <= 0) {
        return {};
    }
    const double now = this->now();
    BarHeights& last = m_lastHeights;
    if (last.count != count || last.time != time || last.now != now || last.events != m_events) {
        last.heights = freshBarHeights(count, time, now);
        last.count = count;
        last.time = time;
        last.now = now;
        last.events = m_events;
    }
    return last.heights;
}

std::vector<double> EqualizerModel::freshBarHeights(int count, double time, double now) const {
    const int n = count;
    std::vector<double> h(static_cast<std::size_t>(n), 0.0);

    if (!m_events.empty()) {
        const int sigma = n < 28 ? 2 : n / 14;
        const int reach = 3 * sigma;
        // The bell's value at each whole distance from its bar, the same for every event.
        std::vector<double> bell(static_cast<std::size_t>(reach) + 1);
        for (int d = 0; d <= reach; ++d) {
            const double ratio = static_cast<double>(d) / sigma;
            bell[d] = std::exp(-0.5 * ratio * ratio);
        }
        for (const KeyEvent& event : m_events) {
            const double age = now - event.date;
            if (!(age < eventLifetime)) {
                continue;
            }
            const double t = age / 2.0;
            const double envelope = t < 0.04 ? t / 0.04 : std::pow(1.0 - (t - 0.04) / 0.96, 2.4);
            const int c = static_cast<int>(event.position * (n - 1));
            const int lo = std::max(c - reach, 0);
            const int hi = std::min(c + reach, n - 1);
            const double a = envelope * event.intensity;
            for (int j = lo; j <= hi; ++j) {
                h[j] = std::min(1.0, h[j] + bell[std::abs(j - c)] * a);
            }
        }
    }

    // The time is large (seconds since 2001), and a sine of a large angle is slow to reduce: the
    // time's part of each angle is taken once per frame, sin(a + b) = sin a cos b + cos a sin b.
    constexpr std::array<double, 3> weight = {0.4, 0.35, 0.25};
    constexpr std::array<double, 3> perX = {6.283, 15.71, 37.7};
    constexpr std::array<double, 3> perTime = {0.71, 1.37, 2.53};
    std::array<double, 3> sinT{};
    std::array<double, 3> cosT{};
    for (std::size_t k = 0; k < perTime.size(); ++k) {
        sinT[k] = std::sin(perTime[k] * time);
        cosT[k] = std::cos(perTime[k] * time);
    }
    // The bars' part of each angle depends only on the count: taken once per count.
    std::vector<BarAngles>& angles = m_barAngles;
    if (static_cast<int>(angles.size()) != n) {
        angles.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / n;
            for (std::size_t k = 0; k < perX.size(); ++k) {
                angles[i].sin[k] = std::sin(perX[k] * x);
                angles[i].cos[k] = std::cos(perX[k] * x);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const BarAngles& bar = angles[i];
        double w = 0;
        for (std::size_t k = 0; k < perX.size(); ++k) {
            w += weight[k] * (bar.sin[k] * cosT[k] + bar.cos[k] * sinT[k]);
        }
        h[i] = std::clamp(h[i] + 0.06 * h[i] * w + 0.018 * (0.5 * w + 0.5), 0.0, 1.0);
    }
    return h;
}
