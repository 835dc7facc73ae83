#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <vector>

#include "animation/AnimClock.h"
#include "animation/GrooveState.h"
#include "base/Clock.h"
#include "base/UniformRandom.h"
#include "model/AnimationStyle.h"

// Turns key presses into short-lived visual items held in bounded arrays, drops them when they
// expire, and says whether anything is happening (isActive) so the overlay only redraws then.
// It draws nothing: the canvas reads the arrays every frame. Main thread only.
class EqualizerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

  public:
    struct KeyEvent {
        double date;
        double position;
        double intensity;
        bool operator==(const KeyEvent&) const = default;
    };
    struct Wave {
        double centerX;
        double startDate;
        double position;
        double speed;
        double lifetime;
    };
    struct Particle {
        double originX;
        double position;
        double startDate;
        double vx;
        double vy;
        double lifetime;
        double hueOffset;  // degrees
        double size;
        double intensity;
    };
    struct Blossom {
        double centerX;
        double startDate;
        double intensity;
        int petalCount;
        double angularOffset;
        int season;
        double spinRate;
        double lifetime;
    };
    struct Bubble {
        double startX;
        double startDate;
        double normRadius;
        double normSpeed;
        double wobblePhase;
        double wobbleFreq;
        double normWobbleAmp;
        double hueShift;  // fraction of the colour circle
        double lifetime;
        double intensity;
    };
    struct CatPaw {
        double centerX;
        double startDate;
        double intensity;
        double rotation;
        double position;
        double lifetime;
        double sizeScale;
        double heightOff;
    };
    struct Sapling {
        double centerX;
        double startDate;
        double intensity;
        double lifetime;
        double lean;
        double branchSpread;
        double leafHue;  // fraction of the colour circle
    };

    static constexpr double eventLifetime = 2.0;
    static constexpr double waveLifetime = 0.7;
    static constexpr double particleLifetime = 1.6;
    static constexpr double blossomLifetime = 1.8;
    static constexpr double saplingLifetime = 2.2;
    static constexpr double bubbleLifetimeMin = 1.4;
    static constexpr double bubbleLifetimeMax = 2.8;
    static constexpr double catpawLifetime = 1.6;
    static constexpr double idleDelay = 3.2;
    static constexpr double cleanupInterval = 1.5;
    // The timers' names, so tests can find and fire them instead of waiting.
    static constexpr auto kIdleTimerName = "equalizerIdleTimer";
    static constexpr auto kCleanupTimerName = "equalizerCleanupTimer";
    // Events stay a little longer than their drawn life so the last frame of a fade has them.
    static constexpr double eventKeep = 2.1;

    static constexpr int maxEvents = 20;
    static constexpr int maxWaves = 16;
    static constexpr int maxParticles = 60;
    static constexpr int maxBlossoms = 10;
    static constexpr int maxSaplings = 6;
    static constexpr int maxBubbles = 35;
    static constexpr int maxCatpaws = 8;

    explicit EqualizerModel(QObject* parent = nullptr);
    EqualizerModel(const Clock& clock, UniformRandom& random, QObject* parent = nullptr);

    // position is a fraction 0...1 of the overlay's width (clamped); isSpace matters to the
    // groove style only.
    void keyPressed(double position, AnimationStyle style, bool isSpace);

    // One press as the styles' item makers below see it: the key's place (clamped), the time,
    // the strength drawn for it.
    struct Press {
        double position;
        double now;
        double intensity;
        bool isSpace;
    };
    // The items of one press, one maker per style (the style table names each style's). They
    // only append: keyPressed wakes the model, calls the style's maker and prunes.
    void addEqualizer(const Press& press);
    void addKeyEvent(const Press& press);  // ripple and flow
    void addGrooveNote(const Press& press);
    void addMeteors(const Press& press);
    void addBlossom(const Press& press);
    void addSapling(const Press& press);
    void addBubbles(const Press& press);
    void addCatPaw(const Press& press);
    // count bar heights in 0...1 for the equalizer style; time only moves the rest shimmer.
    // The last result is kept: a frame asks for the same heights for its bounds and its bars.
    std::vector<double> computeBarHeights(int count, double time) const;
    void prune();

    bool isActive() const { return m_isActive; }
    // The current animation time as the model sees it (the override, else its clock).
    double now() const { return AnimClock::now(m_clock); }

    const std::vector<KeyEvent>& events() const { return m_events; }
    const std::vector<Wave>& waves() const { return m_waves; }
    const std::vector<Particle>& particles() const { return m_particles; }
    const std::vector<Blossom>& blossoms() const { return m_blossoms; }
    const std::vector<Bubble>& bubbles() const { return m_bubbles; }
    const std::vector<CatPaw>& catpaws() const { return m_catpaws; }
    const std::vector<Sapling>& saplings() const { return m_saplings; }
    const GrooveState& groove() const { return m_groove; }

  signals:
    void isActiveChanged(bool active);
    // After every key press, once its items are in: the overlay may show it without waiting.
    void pressArrived();
    // Emitted on every append and on every prune pass, even one that removes nothing.
    void eventsChanged();
    void wavesChanged();
    void particlesChanged();
    void blossomsChanged();
    void bubblesChanged();
    void catpawsChanged();
    void saplingsChanged();

  private:
    void markActive();
    void setActive(bool active);
    void addParticles(int count, double p, double now, double intensity);
    std::vector<double> freshBarHeights(int count, double time, double now) const;

    const Clock& m_clock;
    UniformRandom& m_random;
    std::vector<KeyEvent> m_events;
    std::vector<Wave> m_waves;
    std::vector<Particle> m_particles;
    std::vector<Blossom> m_blossoms;
    std::vector<Bubble> m_bubbles;
    std::vector<CatPaw> m_catpaws;
    GrooveState m_groove;
    std::vector<Sapling> m_saplings;
    bool m_isActive = false;
    // The last bar heights and everything they were worked out from.
    struct BarHeights {
        int count = 0;
        double time = 0;
        double now = 0;
        std::vector<KeyEvent> events;
        std::vector<double> heights;
    };
    mutable BarHeights m_lastHeights;
    // Sine and cosine of each bar's part of the shimmer's three angles, for the last count.
    struct BarAngles {
        std::array<double, 3> sin;
        std::array<double, 3> cos;
    };
    mutable std::vector<BarAngles> m_barAngles;
    QTimer m_idleWork;
    QTimer m_cleanupTimer;
};
