#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "base/Logging.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/playback/AudioOutput.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// The real audio output: our voice mixer played through a PulseAudio stream (PipeWire's pulse
// server too), 44100 Hz mono float. The stream asks for samples on libpulse's own thread and the
// mixer renders them there, so the caller's thread never waits for audio.
//
// We talk to the server ourselves rather than through Qt Multimedia: Qt's back end connects once
// per process and, after a server that was away for more than a few seconds, never again. Here
// every start() after a lost or failed connection makes a new one, as soon as the server's socket
// answers; attempts that reach the socket but still fail wait out a growing pause. Nothing runs
// while the server is away: no timer, no retry loop, only the next sound's start().
//
// The stream is written well ahead, so the server wakes a few times a second rather than every
// few milliseconds; a new sound rewrites the stream from just after what the speaker is playing
// (the server rewinds what it had mixed ahead), so it still sounds at once.
//
// After about a second of silence the stream is closed (the connection stays), so an idle output
// costs no CPU; the next sound opens a new stream.
class AudioSinkOutput final : public AudioOutput {
  public:
    enum class State { stopped, opening, running, suspended };

    // A quarter of it is asked for at a time: the server wakes for us about every 50 ms.
    static constexpr int defaultBufferMilliseconds = 200;

    // `bufferMilliseconds` is how much audio the stream keeps written ahead of the speaker; a
    // new sound does not wait behind it.
    explicit AudioSinkOutput(int bufferMilliseconds = defaultBufferMilliseconds);
    ~AudioSinkOutput() override;

    AudioSinkOutput(const AudioSinkOutput&) = delete;
    AudioSinkOutput& operator=(const AudioSinkOutput&) = delete;

    bool isRunning() const override;
    bool start() override;
    void stop() override;
    void setMasterGain(float gain) override;
    void schedule(int voice, AudioBuffer buffer) override;

    State state() const;
    bool isVoicePlaying(int voice) const { return m_mixer.isVoicePlaying(voice); }
    // Blocks until the audio thread has handled everything asked of it so far (tests, benchmarks).
    void waitForAudioThread();

    // Attempts that reach the server but fail wait this long, doubling up to the maximum.
    static constexpr std::chrono::milliseconds firstRetryPause{100};
    static constexpr std::chrono::milliseconds longestRetryPause{5000};

  private:
    // All of these run on the loop's thread, with its lock held.
    void open(std::uint64_t generation);
    void connectStream();
    void closeStream();
    void dropContext();
    void connectionFailed();
    void render(std::size_t bytes);
    void rewriteFromPlayPosition();
    void onPlayPosition(bool known);
    std::uint64_t streamFrameOf(std::uint64_t mixerFrame) const;
    void onContextState();
    void onStreamState();
    bool isCurrent(std::uint64_t generation) const;
    void setStoppedAfterFailure();

    bool ensureLoop();

    const int m_bufferMilliseconds;
    VoiceMixer m_mixer;

    mutable std::mutex m_mutex;
    State m_state = State::stopped;
    // Tells a late answer from the server from one about the current start.
    std::uint64_t m_generation = 0;

    // Owned by the loop's thread once it runs.
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::uint64_t m_streamGeneration = 0;
    std::size_t m_leadFrames = 0;
    // The mixer's frame at the end of the stream's lead-in silence.
    std::uint64_t m_streamFirstFrame = 0;
    // Sounds waiting for the server to say where the speaker is.
    std::vector<std::pair<int, AudioBuffer>> m_pending;
    bool m_positionAsked = false;
    std::vector<float> m_scratch;
    bool m_contextWasReady = false;
    int m_failedAttempts = 0;
    // Every sound retries a server that is away; that is said once, until it answers again.
    RepeatedFailure m_serverAway;
    std::chrono::steady_clock::time_point m_nextAttempt{};
};
