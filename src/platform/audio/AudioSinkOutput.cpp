#include "platform/audio/AudioSinkOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/SoundServerProbe.h"

namespace {

// After this much silence the stream is closed rather than fed zeros.
constexpr std::uint64_t kIdleFrames = AudioOutput::sampleRate;

// Silence written ahead of the first sound of a new stream.
constexpr std::size_t kLeadFrames = AudioOutput::sampleRate / 100;

// A new sound is written this far after what the speaker is playing when the server answers:
// time for our write to reach the server and for its sink to rewind. At 5 ms the server had
// sometimes played past it already and a note lost its first samples.
constexpr std::uint64_t kRewriteLeadFrames = AudioOutput::sampleRate / 100;

const pa_sample_spec kSpec = {PA_SAMPLE_FLOAT32NE, AudioOutput::sampleRate, 1};

// Holds the loop's lock; the loop's own callbacks already hold it.
class LoopLock {
  public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) {
        pa_threaded_mainloop_lock(loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

  private:
    pa_threaded_mainloop* m_loop;
};

}  // namespace

AudioSinkOutput::AudioSinkOutput(int bufferMilliseconds)
    : m_bufferMilliseconds(std::max(bufferMilliseconds, 1)) {}

AudioSinkOutput::~AudioSinkOutput() {
    m_mixer.stopAll();
    if (m_loop == nullptr) {
        return;
    }
    {
        const LoopLock lock(m_loop);
        closeStream();
        dropContext();
    }
    // Stopping joins the loop's thread: nothing of ours runs there any more.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool AudioSinkOutput::isRunning() const {
    const std::lock_guard lock(m_mutex);
    return m_state != State::stopped;
}

AudioSinkOutput::State AudioSinkOutput::state() const {
    const std::lock_guard lock(m_mutex);
    return m_state;
}

bool AudioSinkOutput::ensureLoop() {
    if (m_loop != nullptr) {
        return true;
    }
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        qCWarning(logAudio) << "cannot create the sound thread; sounds are off";
        return false;
    }
    pa_threaded_mainloop_set_name(m_loop, "clackwave-audio");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(logAudio) << "cannot start the sound thread; sounds are off";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    return true;
}

bool AudioSinkOutput::start() {
    if (!ensureLoop()) {
        return false;
    }
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::stopped) {
            return true;
        }
        m_state = State::opening;
        generation = ++m_generation;
    }
    // Nothing below waits for the server: connecting is asynchronous and the socket check is a
    // single non-blocking connect.
    const LoopLock lock(m_loop);
    open(generation);
    return true;
}

void AudioSinkOutput::stop() {
    m_mixer.stopAll();
    {
        const std::lock_guard lock(m_mutex);
        if (m_state == State::stopped) {
            return;
        }
        m_state = State::stopped;
        ++m_generation;
    }
    const LoopLock lock(m_loop);
    closeStream();
    // A sound placed by an answer from the server that came in meanwhile.
    m_mixer.stopAll();
}

void AudioSinkOutput::setMasterGain(float gain) {
    if (gain == m_mixer.masterGain()) {
        return;
    }
    m_mixer.setMasterGain(gain);
    if (m_loop == nullptr) {
        return;
    }
    // What is written ahead was mixed at the old gain.
    const LoopLock lock(m_loop);
    if (m_stream != nullptr) {
        rewriteFromPlayPosition();
    }
}

void AudioSinkOutput::schedule(int voice, AudioBuffer buffer) {
    {
        const std::lock_guard lock(m_mutex);
        // The server may already have refused; the sound is skipped, not kept for later.
        if (m_state == State::stopped) {
            return;
        }
        // No stream written yet: the sound opens it.
        if (m_state == State::opening) {
            m_mixer.schedule(voice, std::move(buffer));
            return;
        }
    }
    // The loop's lock always comes first.
    const LoopLock loopLock(m_loop);
    {
        const std::lock_guard lock(m_mutex);
        switch (m_state) {
            case State::stopped:
                return;
            case State::opening:
                m_mixer.schedule(voice, std::move(buffer));
                return;
            case State::running:
                m_pending.emplace_back(voice, std::move(buffer));
                break;
            case State::suspended:
                m_mixer.schedule(voice, std::move(buffer));
                // Still running as far as callers go: the output is started, only its stream
                // is new.
                m_state = State::running;
                break;
        }
    }
    if (!m_pending.empty()) {
        rewriteFromPlayPosition();
        return;
    }
    // Waking up: a new stream on the connection we kept.
    if (m_context == nullptr || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        setStoppedAfterFailure();
        return;
    }
    connectStream();
}

void AudioSinkOutput::rewriteFromPlayPosition() {
    if (m_positionAsked) {
        return;
    }
    pa_operation* operation = nullptr;
    if (m_stream != nullptr && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        operation = pa_stream_update_timing_info(
            m_stream,
            [](pa_stream*, int success, void* self) {
                static_cast<AudioSinkOutput*>(self)->onPlayPosition(success != 0);
            },
            this);
    }
    if (operation == nullptr) {
        // Nothing written ahead yet: the sounds start with the next request.
        onPlayPosition(false);
        return;
    }
    m_positionAsked = true;
    pa_operation_unref(operation);
}

std::uint64_t AudioSinkOutput::streamFrameOf(std::uint64_t mixerFrame) const {
    return mixerFrame - m_streamFirstFrame + kLeadFrames;
}

void AudioSinkOutput::onPlayPosition(bool known) {
    m_positionAsked = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::running) {
            m_pending.clear();
            return;
        }
    }
    const std::uint64_t written = m_mixer.nextFrame();
    std::uint64_t from = written;
    pa_usec_t played = 0;
    const pa_timing_info* timing =
        m_stream != nullptr ? pa_stream_get_timing_info(m_stream) : nullptr;
    if (known && timing != nullptr && m_leadFrames == 0 &&
        pa_stream_get_time(m_stream, &played) == 0) {
        // The answer is a moment old; the speaker went on meanwhile.
        played += pa_timeval_age(&timing->timestamp);
        const std::uint64_t streamFrame =
            played * AudioOutput::sampleRate / PA_USEC_PER_SEC + kRewriteLeadFrames;
        const std::uint64_t mixerFrame =
            m_streamFirstFrame + (streamFrame > kLeadFrames ? streamFrame - kLeadFrames : 0);
        from = std::min(from, mixerFrame);
    }
    m_mixer.rewindTo(from);
    for (auto& [voice, buffer] : m_pending) {
        m_mixer.schedule(voice, std::move(buffer));
    }
    m_pending.clear();
    if (from == written) {
        return;
    }
    const std::size_t frames = written - from;
    m_scratch.resize(std::max(m_scratch.size(), frames));
    m_mixer.render(m_scratch.data(), frames);
    // Behind what the sink has mixed already, the server rewinds it and mixes again.
    pa_stream_write(m_stream, m_scratch.data(), frames * sizeof(float), nullptr,
                    static_cast<std::int64_t>(streamFrameOf(from) * sizeof(float)),
                    PA_SEEK_ABSOLUTE);
}

void AudioSinkOutput::waitForAudioThread() {
    if (m_loop != nullptr) {
        // Taking the lock waits for any callback that is running to return.
        const LoopLock lock(m_loop);
    }
}

bool AudioSinkOutput::isCurrent(std::uint64_t generation) const {
    const std::lock_guard lock(m_mutex);
    return generation == m_generation && m_state == State::opening;
}

void AudioSinkOutput::setStoppedAfterFailure() {
    const std::lock_guard lock(m_mutex);
    if (m_state == State::stopped) {
        return;
    }
    // The sounds asked for while the output was opening are skipped, not delayed.
    m_mixer.stopAll();
    m_pending.clear();
    m_state = State::stopped;
    ++m_generation;
}

void AudioSinkOutput::open(std::uint64_t generation) {
    if (!isCurrent(generation)) {
        return;
    }
    if (m_context != nullptr) {
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            connectStream();
        }
        // Still connecting: the context's state change connects the stream.
        return;
    }
    if (std::chrono::steady_clock::now() < m_nextAttempt ||
        !SoundServerProbe::isServerReachable()) {
        // A pause after a refusal was already reported by connectionFailed().
        if (m_serverAway.report()) {
            qCWarning(logAudio) << "no sound server accepts a connection; sounds are skipped until"
                                   " one does";
        }
        setStoppedAfterFailure();
        return;
    }
    qCDebug(logAudio) << "connecting to the sound server";
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Clackwave");
    if (m_context == nullptr) {
        connectionFailed();
        return;
    }
    pa_context_set_state_callback(
        m_context,
        [](pa_context*, void* self) { static_cast<AudioSinkOutput*>(self)->onContextState(); },
        this);
    // No autospawn: a server that is away is waited for, never started by us.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        connectionFailed();
    }
}

void AudioSinkOutput::onContextState() {
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        connectionFailed();
        return;
    }
    if (state != PA_CONTEXT_READY) {
        return;
    }
    m_contextWasReady = true;
    m_failedAttempts = 0;
    m_serverAway.cleared();
    qCDebug(logAudio) << "connected to the sound server";
    bool opening = false;
    {
        const std::lock_guard lock(m_mutex);
        opening = m_state == State::opening;
    }
    if (opening) {
        connectStream();
    }
}

void AudioSinkOutput::connectionFailed() {
    const bool wasConnected = m_contextWasReady;
    if (m_serverAway.report()) {
        const char* reason = m_context != nullptr ? pa_strerror(pa_context_errno(m_context)) : "";
        if (wasConnected) {
            qCWarning(logAudio) << "the sound server went away:" << reason;
        } else {
            qCWarning(logAudio) << "the sound server refused the connection:" << reason;
        }
    }
    closeStream();
    dropContext();
    // A server that went away after serving us is simply tried again by the next sound; one
    // that takes the connection but then fails is given a growing pause.
    if (!wasConnected) {
        const auto pause = std::min<std::chrono::milliseconds>(
            firstRetryPause * (1 << std::min(m_failedAttempts, 10)), longestRetryPause);
        ++m_failedAttempts;
        m_nextAttempt = std::chrono::steady_clock::now() + pause;
    }
    setStoppedAfterFailure();
}

void AudioSinkOutput::connectStream() {
    closeStream();
    m_stream = pa_stream_new(m_context, "typing sounds", &kSpec, nullptr);
    m_leadFrames = kLeadFrames;
    m_streamFirstFrame = m_mixer.nextFrame();
    if (m_stream == nullptr) {
        qCWarning(logAudio) << "the sound server refused a playback stream:"
                            << pa_strerror(pa_context_errno(m_context));
        setStoppedAfterFailure();
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_streamGeneration = m_generation;
    }
    pa_stream_set_state_callback(
        m_stream,
        [](pa_stream*, void* self) { static_cast<AudioSinkOutput*>(self)->onStreamState(); }, this);
    pa_stream_set_write_callback(
        m_stream,
        [](pa_stream*, std::size_t bytes, void* self) {
            static_cast<AudioSinkOutput*>(self)->render(bytes);
        },
        this);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(
        pa_usec_to_bytes(pa_usec_t(m_bufferMilliseconds) * 1000, &kSpec));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = attributes.tlength / 4;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // Without latency adjustment the sink mixes up to half the buffer ahead and wakes about as
    // seldom; new sounds reach it through a rewind.
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr) < 0) {
        closeStream();
        setStoppedAfterFailure();
    }
}

void AudioSinkOutput::onStreamState() {
    switch (pa_stream_get_state(m_stream)) {
        case PA_STREAM_READY: {
            m_serverAway.cleared();
            const std::lock_guard lock(m_mutex);
            if (m_state == State::opening && m_streamGeneration == m_generation) {
                m_state = State::running;
            }
            return;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // A server going away fails the stream first; its context says the same next.
            if (m_serverAway.report()) {
                qCWarning(logAudio) << "the sound server closed the playback stream:"
                                    << pa_strerror(pa_context_errno(m_context));
            }
            closeStream();
            setStoppedAfterFailure();
            return;
        default:
            return;
    }
}

void AudioSinkOutput::render(std::size_t bytes) {
    if (m_stream == nullptr) {
        return;
    }
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(m_stream, &data, &size) < 0 || data == nullptr) {
        return;
    }
    const std::size_t frames = size / sizeof(float);
    if (frames == 0) {
        pa_stream_cancel_write(m_stream);
        return;
    }
    // The server's memory block carries no promise of float alignment.
    std::vector<float>& scratch = m_scratch;
    scratch.resize(std::max(scratch.size(), frames));
    // A stream that joins a running sink makes the server rewind and mix it into audio it had
    // already rendered; what lands before that point is not heard (about 5 ms here). A little
    // silence first keeps the attack of the first sound out of it.
    const std::size_t lead = std::min(frames, m_leadFrames);
    std::fill_n(scratch.data(), lead, 0.0f);
    m_leadFrames -= lead;
    m_mixer.render(scratch.data() + lead, frames - lead);
    std::memcpy(data, scratch.data(), frames * sizeof(float));
    pa_stream_write(m_stream, data, frames * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);

    bool idle = false;
    {
        const std::lock_guard lock(m_mutex);
        // A sound scheduled since the mix above keeps the stream going.
        if (m_state == State::running && m_pending.empty() &&
            m_mixer.silentFrames() >= kIdleFrames) {
            m_state = State::suspended;
            idle = true;
        }
    }
    if (idle) {
        qCDebug(logAudio) << "idle: playback stream closed until the next sound";
        // Closed rather than corked: a stream that starts moving again makes the server rewind
        // just as a new one does, and a new one gets the lead-in that keeps the attack whole.
        closeStream();
    }
}

void AudioSinkOutput::closeStream() {
    if (m_stream == nullptr) {
        return;
    }
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    // Disconnecting cancels an answer still to come.
    m_positionAsked = false;
    m_pending.clear();
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY ||
        pa_stream_get_state(m_stream) == PA_STREAM_CREATING) {
        pa_stream_disconnect(m_stream);
    }
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void AudioSinkOutput::dropContext() {
    if (m_context == nullptr) {
        return;
    }
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_contextWasReady = false;
}
