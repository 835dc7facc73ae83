#pragma once

#include <memory>
#include <vector>

// Mono 32-bit float samples at 44100 Hz, shared between the sound engine and whatever voice
// plays them; never changed once made.
using AudioBuffer = std::shared_ptr<const std::vector<float>>;

// Where the sound engine's voices go: eight independent voices, scheduling cuts a voice's
// previous sound off, and one master gain over all of them. The engine receives it through its
// constructor, so tests can hand in an output that just mixes in memory.
class AudioOutput {
  public:
    static constexpr int sampleRate = 44100;
    static constexpr int voiceCount = 8;

    virtual ~AudioOutput() = default;

    // True while the output is started (or starting), until stop() or a failure.
    virtual bool isRunning() const = 0;
    // Starts the output; false when it cannot. Never blocks the caller for long: a device that
    // fails to open later drops what was scheduled meanwhile and leaves the output stopped, so
    // the next start() tries again.
    virtual bool start() = 0;
    // Silences every voice and stops the output. Does nothing when it is not running.
    virtual void stop() = 0;
    // Linear gain over the sum of all voices; it also changes sounds still ringing.
    virtual void setMasterGain(float gain) = 0;
    // Plays `buffer` on `voice` (0...7) from its start at once, cutting off whatever that voice
    // still played; the other voices ring on.
    virtual void schedule(int voice, AudioBuffer buffer) = 0;
};
