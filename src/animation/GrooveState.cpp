#include "animation/GrooveState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/EnumTable.h"

namespace {

// A run continues while presses come at most this far apart.
constexpr double runGap = 0.9;
constexpr int feverCombo = 30;

template <typename T, typename Expired>
void removeIf(std::vector<T>& items, Expired expired) {
    items.erase(std::remove_if(items.begin(), items.end(), expired), items.end());
}

}  // namespace

GrooveState::GrooveState(UniformRandom& random) : m_random(random) {
    m_notes.reserve(maxNotes);
    m_sparks.reserve(maxSparks);
}

void GrooveState::spawn(double pos, double at, double intensity, bool isSpace) {
    if (m_lastHit && at - *m_lastHit <= runGap) {
        m_combo += 1;
    } else {
        m_combo = 1;
        m_gaps.clear();
    }
    const std::optional<Judge> judgement = judgeHit(at);
    m_lastHit = at;

    if (m_combo >= feverCombo) {
        if (!m_feverSince) {
            m_feverSince = at;
        }
    } else {
        m_feverSince.reset();
    }

    if (isSpace) {
        m_spaces.push_back(Space{at, intensity});
        addSpaceSparks(at);
    } else {
        if (static_cast<int>(m_notes.size()) >= maxNotes) {
            m_notes.erase(m_notes.begin());
        }
        const bool perfect = judgement == Judge::perfect;
        m_notes.push_back(Note{at, pos, intensity, perfect});
        if (judgement) {
            m_judge = JudgeMark{at, pos, *judgement};
            if (perfect) {
                addPerfectSparks(pos, at);
            }
        }
    }

    if (m_combo == 1) {
        m_maxSeen = 0;
    }
    const bool milestone =
        std::find(milestones.begin(), milestones.end(), m_combo) != milestones.end();
    if (milestone && m_maxSeen < m_combo) {
        m_bursts.push_back(Burst{at});
        m_maxSeen = m_combo;
    }
}

void GrooveState::addSpaceSparks(double at) {
    for (int i = 0; i < 26; ++i) {
        if (static_cast<int>(m_sparks.size()) >= maxSparks) {
            continue;
        }
        const double angle = m_random.uniform(-std::numbers::pi, 0.0);
        const double speed = m_random.uniform(0.25, 0.9);
        const double x = m_random.uniform(0.35, 0.65);
        const double hue = m_random.uniform(0.0, 360.0);
        const double size = m_random.uniform(2.0, 5.0);
        const double life = m_random.uniform(0.4, 0.8);
        m_sparks.push_back(
            Spark{at, x, std::cos(angle) * speed * 0.6, -std::sin(angle) * speed, hue, size, life});
    }
}

void GrooveState::addPerfectSparks(double pos, double at) {
    for (int i = 0; i < 8; ++i) {
        if (static_cast<int>(m_sparks.size()) >= maxSparks) {
            continue;
        }
        const double angle = m_random.uniform(-std::numbers::pi, 0.0);
        const double speed = m_random.uniform(0.15, 0.5);
        const double size = m_random.uniform(1.5, 3.5);
        const double life = m_random.uniform(0.3, 0.6);
        m_sparks.push_back(Spark{at, pos, std::cos(angle) * speed * 0.25, -std::sin(angle) * speed,
                                 48.0, size, life});
    }
}

std::optional<GrooveState::Judge> GrooveState::judgeHit(double at) {
    if (!m_lastHit) {
        return std::nullopt;
    }
    const double gap = at - *m_lastHit;
    if (gap > runGap) {
        return std::nullopt;
    }
    m_gaps.push_back(gap);
    if (static_cast<int>(m_gaps.size()) > maxGaps) {
        m_gaps.erase(m_gaps.begin());
    }
    if (m_gaps.size() < 2) {
        return Judge::great;
    }
    double sum = 0.0;
    for (double g : m_gaps) {
        sum += g;
    }
    const double mean = sum / static_cast<double>(m_gaps.size());
    const double rel = std::abs(gap - mean) / std::max(mean, 0.06);
    if (rel < 0.18) {
        return Judge::perfect;
    }
    if (rel < 0.4) {
        return Judge::great;
    }
    return Judge::cool;
}

void GrooveState::prune(double now) {
    removeIf(m_notes, [now](const Note& n) { return now - n.t >= 0.55; });
    if (m_judge && now - m_judge->t >= 0.7) {
        m_judge.reset();
    }
    removeIf(m_spaces, [now](const Space& s) { return now - s.t >= 0.75; });
    removeIf(m_bursts, [now](const Burst& b) { return now - b.t >= 0.9; });
    removeIf(m_sparks, [now](const Spark& s) { return now - s.t >= s.life; });
    if (m_lastHit && now - *m_lastHit > 1.5) {
        m_combo = 0;
        m_feverSince.reset();
    }
}

namespace {

struct JudgeRaw {
    GrooveState::Judge judge;
    const char* raw;
};

constexpr std::array<JudgeRaw, GrooveState::allJudges.size()> kJudgeRaw = {{
    {GrooveState::Judge::perfect, "PERFECT"},
    {GrooveState::Judge::great, "GREAT"},
    {GrooveState::Judge::cool, "COOL"},
}};
static_assert(EnumTable::inCaseOrder(kJudgeRaw, &JudgeRaw::judge, GrooveState::allJudges));

}  // namespace

QString rawValue(GrooveState::Judge judge) {
    return QString::fromUtf8(EnumTable::row(kJudgeRaw, judge).raw);
}

std::optional<GrooveState::Judge> judgeFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kJudgeRaw, &JudgeRaw::judge, &JudgeRaw::raw, raw);
}
