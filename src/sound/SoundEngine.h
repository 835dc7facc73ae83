#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/UniformRandom.h"
#include "platform/audio/AudioOutput.h"
#include "sound/SoundStyle.h"

// Plays the typing sounds. Every sound is synthesized once, inside the first play() that has
// something to play, and kept for the life of the process; after that a key press costs a buffer
// choice, a gain change and one schedule on the next of eight voices, taken in turn (the oldest
// is cut off). Main thread only.
class SoundEngine {
  public:
    static constexpr int voiceCount = AudioOutput::voiceCount;

    // `random` picks among the click and mechanical variants.
    explicit SoundEngine(std::unique_ptr<AudioOutput> output,
                         UniformRandom& random = SystemUniformRandom::instance());

    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // The one engine of the application, over the system's audio output; created on first use,
    // without touching the audio device until the first sound.
    static SoundEngine& shared();

    // Plays `style` for a key at `position` (0...1 from the keyboard's left edge, clamped) at
    // `volume` (a linear gain for every sound still ringing, too). Silence, a volume of 0 or
    // less, and an output that cannot start are skipped without a word.
    void play(SoundStyle style, double position, double volume);
    // Silences every voice and stops the output, if it runs. The next play starts it again.
    void stop();

    static AudioBuffer makeSparkle(double pitch, std::uint64_t seed);
    static AudioBuffer makeBell(double pitch);

    bool isPrepared() const { return m_isPrepared; }
    int nextPlayer() const { return m_nextPlayer; }

  private:
    void prepareIfNeeded();
    bool ensureRunning();
    AudioBuffer chooseBuffer(SoundStyle style, double position) const;

    std::unique_ptr<AudioOutput> m_output;
    UniformRandom& m_random;
    int m_nextPlayer = 0;
    std::vector<AudioBuffer> m_clickBuffers;
    std::vector<AudioBuffer> m_mechBuffers;
    std::vector<AudioBuffer> m_scaleBuffers;
    std::map<SoundStyle, std::vector<AudioBuffer>> m_pitchedBuffers;
    bool m_isPrepared = false;
};
