#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "base/UniformRandom.h"

// The rhythm-game side of the groove style: notes on the lane, the judgement of the typing
// rhythm, the combo run with its fever, space-bar flashes, sparks and milestone bursts. It draws
// nothing; the model feeds and prunes it, the groove renderer reads it.
class GrooveState {
  public:
    enum class Judge { perfect, great, cool };
    static constexpr std::array<Judge, 3> allJudges = {Judge::perfect, Judge::great, Judge::cool};

    struct Note {
        double t;
        double pos;
        double intensity;
        bool perfect;
    };
    struct JudgeMark {
        double t;
        double pos;
        Judge judge;
    };
    struct Space {
        double t;
        double intensity;
    };
    struct Burst {
        double t;
    };
    struct Spark {
        double t;
        double x;     // fraction of the width
        double vx;    // widths per second
        double vy;    // animation heights per second, away from the edge
        double hue;   // degrees
        double size;  // drawn radius at birth is 2.2 x size
        double life;  // seconds
    };

    static constexpr std::array<int, 6> milestones = {10, 25, 50, 100, 200, 500};
    static constexpr int maxNotes = 24;
    static constexpr int maxSparks = 90;
    static constexpr int maxGaps = 6;

    explicit GrooveState(UniformRandom& random = SystemUniformRandom::instance());

    void spawn(double pos, double at, double intensity, bool isSpace);
    void prune(double now);

    const std::vector<Note>& notes() const { return m_notes; }
    const std::optional<JudgeMark>& judge() const { return m_judge; }
    const std::vector<Space>& spaces() const { return m_spaces; }
    const std::vector<Burst>& bursts() const { return m_bursts; }
    const std::vector<Spark>& sparks() const { return m_sparks; }
    int combo() const { return m_combo; }
    std::optional<double> lastHit() const { return m_lastHit; }
    std::optional<double> feverSince() const { return m_feverSince; }
    const std::vector<double>& gaps() const { return m_gaps; }
    int maxSeen() const { return m_maxSeen; }

  private:
    std::optional<Judge> judgeHit(double at);
    void addSpaceSparks(double at);
    void addPerfectSparks(double pos, double at);

    UniformRandom& m_random;
    std::vector<Note> m_notes;
    std::optional<JudgeMark> m_judge;
    std::vector<Space> m_spaces;
    std::vector<Burst> m_bursts;
    std::vector<Spark> m_sparks;
    int m_combo = 0;
    std::optional<double> m_lastHit;
    std::optional<double> m_feverSince;
    std::vector<double> m_gaps;
    int m_maxSeen = 0;
};

// "PERFECT", "GREAT" or "COOL": the stored form and the text the renderer shows.
QString rawValue(GrooveState::Judge judge);
std::optional<GrooveState::Judge> judgeFromRawValue(const QString& raw);
