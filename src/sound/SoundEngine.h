#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/UniformRandom.h"
#include "model/SoundStyle.h"
#include "platform/playback/AudioOutput.h"

// Plays the typing sounds. A sound's buffers are synthesized once, when it is chosen (prepare)
// or else at its first play, and kept for the life of the process (all fifteen come to under
// 3 MB); after that a key press costs a buffer choice, a gain change and one schedule on the next
// of eight voices, taken in turn (the oldest is cut off). Called from the main thread only.
class SoundEngine {
  public:
    static constexpr int voiceCount = AudioOutput::voiceCount;

    // Where the buffers are made. In place, the caller waits for them; on a thread of their own
    // they land back on the engine's thread through its event loop, and a press that comes
    // before them is played as soon as they land.
    enum class Preparation { inPlace, onItsOwnThread };

    // `random` picks among the click and mechanical variants.
    explicit SoundEngine(std::unique_ptr<AudioOutput> output,
                         UniformRandom& random = SystemUniformRandom::instance(),
                         Preparation preparation = Preparation::inPlace);
    ~SoundEngine();

    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Makes `style`'s buffers ahead of its first press, unless they are made or being made.
    void prepare(SoundStyle style);
    // Plays `style` for a key at `position` (0...1 from the keyboard's left edge, clamped) at
    // `volume` (a linear gain for every sound still ringing, too). Silence, a volume of 0 or
    // less, and an output that cannot start are skipped without a word.
    void play(SoundStyle style, double position, double volume);
    // Silences every voice and stops the output, if it runs. The next play starts it again.
    void stop();

    static AudioBuffer makeSparkle(double pitch, std::uint64_t seed);
    static AudioBuffer makeBell(double pitch);
    // Every buffer of one sound, in the order the engine picks them from.
    static std::vector<AudioBuffer> makeBuffers(SoundStyle style);

    bool isPrepared(SoundStyle style) const { return m_buffers.contains(style); }
    int nextPlayer() const { return m_nextPlayer; }

  private:
    struct Press {
        SoundStyle style;
        double position;
        double volume;
    };

    void land(SoundStyle style, std::vector<AudioBuffer> buffers);
    void playPrepared(const Press& press);
    bool ensureRunning();
    AudioBuffer chooseBuffer(SoundStyle style, double position) const;

    std::unique_ptr<AudioOutput> m_output;
    UniformRandom& m_random;
    const Preparation m_preparation;
    int m_nextPlayer = 0;
    std::map<SoundStyle, std::vector<AudioBuffer>> m_buffers;
    std::set<SoundStyle> m_inFlight;
    std::optional<Press> m_pending;
    // Finished buffers are posted to this object, so none lands in an engine that is gone; the
    // threads are declared after it and so are joined before it goes.
    QObject m_landing;
    // One thread per sound being made, joined once its buffers land.
    std::map<SoundStyle, std::jthread> m_makers;
};
