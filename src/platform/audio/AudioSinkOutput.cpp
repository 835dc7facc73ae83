#include "platform/audio/AudioSinkOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include "platform/audio/MixerDevice.h"
#include "platform/audio/SoundServerProbe.h"

// Everything that touches Qt Multimedia runs here, on the audio thread.
//
// The sink is fed by a short timer of ours rather than left to pull: the pull mode of Qt 6.4's
// PulseAudio sink reads only whole 20 ms periods, so with a buffer of about 10 ms it never reads
// at all, and with a little more it stalls whenever the server's pre-buffer exceeds one period.
// Writing exactly what the stream has room for keeps the buffer small and full.
class AudioSinkOutput::Worker final : public QObject {
  public:
    explicit Worker(AudioSinkOutput& owner) : m_owner(owner), m_feedTimer(this) {
        m_feedTimer.setTimerType(Qt::PreciseTimer);
        m_feedTimer.setInterval(feedIntervalMilliseconds);
        QObject::connect(&m_feedTimer, &QTimer::timeout, this, [this] { feed(); });
    }

    void open(std::uint64_t generation) {
        close();
        if (!SoundServerProbe::isServerReachable()) {
            m_owner.openFailed(generation);
            return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            m_owner.openFailed(generation);
            return;
        }
        QAudioFormat format;
        format.setSampleRate(AudioOutput::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);

        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setBufferSize(AudioOutput::sampleRate * m_owner.m_bufferMilliseconds / 1000 *
                              qsizetype(sizeof(float)));
        m_mix = std::make_unique<MixerDevice>(m_owner.m_mixer, [this] {
            QMetaObject::invokeMethod(
                this, [this] { suspendIfIdle(); }, Qt::QueuedConnection);
        });
        m_mix->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_stream = m_sink->start();
        if (m_stream == nullptr || m_sink->state() == QAudio::StoppedState) {
            close();
            m_owner.openFailed(generation);
            return;
        }
        // A server that goes away later stops the sink with an error: start afresh next time.
        QObject::connect(
            m_sink.get(), &QAudioSink::stateChanged, this, [this, generation](QAudio::State state) {
                if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
                    QMetaObject::invokeMethod(
                        this, [this] { close(); }, Qt::QueuedConnection);
                    m_owner.openFailed(generation);
                }
            });
        if (!m_owner.markOpened(generation)) {
            close();
            return;
        }
        feed();
        m_feedTimer.start();
    }

    void close() {
        m_feedTimer.stop();
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
        }
        m_stream = nullptr;
        m_sink.reset();
        m_mix.reset();
    }

    void resume() {
        if (m_sink && m_sink->state() == QAudio::SuspendedState) {
            m_sink->resume();
            feed();
            m_feedTimer.start();
        }
    }

  private:
    // About a quarter of the buffer the server grants for the default request.
    static constexpr int feedIntervalMilliseconds = 4;

    // Tops the stream up with the next samples of the mix, as many as it has room for.
    void feed() {
        if (m_stream == nullptr || m_sink->state() == QAudio::SuspendedState) {
            return;
        }
        const qsizetype room =
            m_sink->bytesFree() / qsizetype(sizeof(float)) * qsizetype(sizeof(float));
        if (room <= 0) {
            return;
        }
        if (m_chunk.size() < room) {
            m_chunk.resize(room);
        }
        const qint64 mixed = m_mix->read(m_chunk.data(), room);
        if (mixed > 0) {
            m_stream->write(m_chunk.constData(), mixed);
        }
    }

    void suspendIfIdle() {
        if (m_sink && m_owner.markSuspended()) {
            m_feedTimer.stop();
            m_sink->suspend();
        }
    }

    AudioSinkOutput& m_owner;
    QTimer m_feedTimer;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<MixerDevice> m_mix;
    QIODevice* m_stream = nullptr;
    QByteArray m_chunk;
};

AudioSinkOutput::AudioSinkOutput(int bufferMilliseconds)
    : m_bufferMilliseconds(std::max(bufferMilliseconds, 1)) {}

AudioSinkOutput::~AudioSinkOutput() {
    shutdown();
}

bool AudioSinkOutput::isRunning() const {
    const std::lock_guard lock(m_mutex);
    return m_state != State::stopped;
}

AudioSinkOutput::State AudioSinkOutput::state() const {
    const std::lock_guard lock(m_mutex);
    return m_state;
}

bool AudioSinkOutput::start() {
    ensureThread();
    const std::lock_guard lock(m_mutex);
    if (m_state != State::stopped) {
        return true;
    }
    m_state = State::opening;
    const std::uint64_t generation = ++m_generation;
    QMetaObject::invokeMethod(
        m_worker.get(), [this, generation] { m_worker->open(generation); }, Qt::QueuedConnection);
    return true;
}

void AudioSinkOutput::stop() {
    m_mixer.stopAll();
    const std::lock_guard lock(m_mutex);
    if (m_state == State::stopped) {
        return;
    }
    m_state = State::stopped;
    ++m_generation;
    QMetaObject::invokeMethod(
        m_worker.get(), [this] { m_worker->close(); }, Qt::QueuedConnection);
}

void AudioSinkOutput::schedule(int voice, AudioBuffer buffer) {
    const std::lock_guard lock(m_mutex);
    // The device may already have failed to open; its sound is skipped, not kept for later.
    if (m_state == State::stopped) {
        return;
    }
    m_mixer.schedule(voice, std::move(buffer));
    if (m_state == State::suspended) {
        m_state = State::running;
        QMetaObject::invokeMethod(
            m_worker.get(), [this] { m_worker->resume(); }, Qt::QueuedConnection);
    }
}

void AudioSinkOutput::waitForAudioThread() {
    if (m_thread && m_thread->isRunning()) {
        QMetaObject::invokeMethod(
            m_worker.get(), [] {}, Qt::BlockingQueuedConnection);
    }
}

void AudioSinkOutput::openFailed(std::uint64_t generation) {
    const std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        return;
    }
    // The sounds asked for while the device was opening are skipped, not delayed.
    m_mixer.stopAll();
    m_state = State::stopped;
}

bool AudioSinkOutput::markOpened(std::uint64_t generation) {
    const std::lock_guard lock(m_mutex);
    if (generation != m_generation || m_state != State::opening) {
        return false;
    }
    m_state = State::running;
    return true;
}

bool AudioSinkOutput::markSuspended() {
    const std::lock_guard lock(m_mutex);
    // A sound scheduled since the idle report keeps the sink going.
    if (m_state != State::running || m_mixer.silentFrames() < MixerDevice::idleFrames) {
        return false;
    }
    m_state = State::suspended;
    return true;
}

void AudioSinkOutput::ensureThread() {
    if (m_thread) {
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("clackwave-audio"));
    m_worker = std::make_unique<Worker>(*this);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    // The multimedia back end is torn down with the other globals after the application object,
    // so the sink is closed while both still exist.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(
            app, &QObject::destroyed, m_thread.get(), [this] { shutdown(); }, Qt::DirectConnection);
    }
}

void AudioSinkOutput::shutdown() {
    if (!m_thread) {
        return;
    }
    m_mixer.stopAll();
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::stopped;
        ++m_generation;
    }
    if (m_thread->isRunning()) {
        QMetaObject::invokeMethod(
            m_worker.get(), [this] { m_worker->close(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
    m_worker.reset();
    m_thread.reset();
}
