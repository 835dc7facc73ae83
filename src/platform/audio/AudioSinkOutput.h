#pragma once

#include <QThread>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/VoiceMixer.h"

// The real audio output: our voice mixer pulled by a QAudioSink (44100 Hz, mono, float) that
// lives on a thread of its own. Opening the device, which may wait on the sound server, happens
// there, so the caller's thread never waits for audio. Without a server or device the sink does
// not open: what was scheduled is dropped and the output is stopped again. After about a second
// of silence the sink is suspended, so an idle output costs no CPU; the next sound resumes it.
class AudioSinkOutput final : public AudioOutput {
  public:
    enum class State { stopped, opening, running, suspended };

    // A server asked for 10 ms grants about 7.5 and then underruns about once a second; 20 ms
    // (about 15 granted) still sounds a key well within 20 ms.
    static constexpr int defaultBufferMilliseconds = 20;

    // `bufferMilliseconds` is how much audio the sink is asked to hold ahead of the speaker; the
    // smaller, the sooner a key sounds.
    explicit AudioSinkOutput(int bufferMilliseconds = defaultBufferMilliseconds);
    ~AudioSinkOutput() override;

    AudioSinkOutput(const AudioSinkOutput&) = delete;
    AudioSinkOutput& operator=(const AudioSinkOutput&) = delete;

    bool isRunning() const override;
    bool start() override;
    void stop() override;
    void setMasterGain(float gain) override { m_mixer.setMasterGain(gain); }
    void schedule(int voice, AudioBuffer buffer) override;

    State state() const;
    bool isVoicePlaying(int voice) const { return m_mixer.isVoicePlaying(voice); }
    // Blocks until the audio thread has handled everything asked of it so far (tests, benchmarks).
    void waitForAudioThread();

  private:
    class Worker;
    friend class Worker;

    // Called on the audio thread.
    void openFailed(std::uint64_t generation);
    bool markOpened(std::uint64_t generation);
    bool markSuspended();

    void ensureThread();
    void shutdown();

    const int m_bufferMilliseconds;
    VoiceMixer m_mixer;
    mutable std::mutex m_mutex;
    State m_state = State::stopped;
    // Tells a late answer from the audio thread from one about the current start.
    std::uint64_t m_generation = 0;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<Worker> m_worker;
};
