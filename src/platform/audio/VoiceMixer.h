#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/playback/AudioOutput.h"

// Our replacement for a player-node graph: a fixed set of voices, each playing at most one buffer
// from its start to its end, summed under one master gain. The main thread schedules, the audio
// thread renders; a short lock guards the voices.
//
// Frames are counted from the mixer's start. A voice remembers the frame it starts at, so the
// mix can be rendered again from an earlier frame (the output writes ahead and, on a new sound,
// rewrites what the speaker has not played yet).
class VoiceMixer {
  public:
    explicit VoiceMixer(int voiceCount = AudioOutput::voiceCount);

    int voiceCount() const { return static_cast<int>(m_voices.size()); }

    // Replaces whatever `voice` plays by `buffer`, starting at the next rendered frame.
    // Out-of-range voices and empty buffers are ignored.
    void schedule(int voice, AudioBuffer buffer);
    // Silences every voice at once.
    void stopAll();

    void setMasterGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    float masterGain() const { return m_gain.load(std::memory_order_relaxed); }

    // Writes the next `frames` samples of the mix to `out` (overwriting it) and advances.
    // The sum is limited to [-1, 1].
    void render(float* out, std::size_t frames);
    // The frame the next render() starts at.
    std::uint64_t nextFrame() const;
    // Makes the next render() start again at `frame` (at most nextFrame()). What a voice played
    // before a later schedule() cut it off is not rendered again.
    void rewindTo(std::uint64_t frame);

    // Whether `voice` still has samples to render.
    bool isVoicePlaying(int voice) const;
    // Frames rendered since the last sounding voice ended (0 while one sounds).
    std::uint64_t silentFrames() const;

  private:
    struct Voice {
        AudioBuffer buffer;
        std::uint64_t start = 0;

        std::uint64_t end() const { return buffer ? start + buffer->size() : 0; }
    };

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::atomic<float> m_gain{1.0f};
    std::uint64_t m_next = 0;
    // Where silence began for voices that stopAll() took away.
    std::uint64_t m_silenceFloor = 0;
};
