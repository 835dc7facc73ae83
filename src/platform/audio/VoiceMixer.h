#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioOutput.h"

// Our replacement for a player-node graph: a fixed set of voices, each playing at most one buffer
// from its start to its end, summed under one master gain. The main thread schedules, the audio
// thread renders; a short lock guards the voices.
class VoiceMixer {
  public:
    explicit VoiceMixer(int voiceCount = AudioOutput::voiceCount);

    int voiceCount() const { return static_cast<int>(m_voices.size()); }

    // Replaces whatever `voice` plays by `buffer` from its first sample. Out-of-range voices and
    // empty buffers are ignored.
    void schedule(int voice, AudioBuffer buffer);
    // Silences every voice at once.
    void stopAll();

    void setMasterGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    float masterGain() const { return m_gain.load(std::memory_order_relaxed); }

    // Writes the next `frames` samples of the mix to `out` (overwriting it) and advances every
    // voice; a voice whose buffer is used up falls silent. The sum is limited to [-1, 1].
    void render(float* out, std::size_t frames);

    // Whether `voice` still has samples to play.
    bool isVoicePlaying(int voice) const;
    // Samples rendered since the last sounding voice ended (0 while one sounds).
    std::uint64_t silentFrames() const;

  private:
    struct Voice {
        AudioBuffer buffer;
        std::size_t position = 0;
    };

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::atomic<float> m_gain{1.0f};
    std::uint64_t m_silentFrames = 0;
};
