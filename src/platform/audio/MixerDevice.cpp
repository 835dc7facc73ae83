#include "platform/audio/MixerDevice.h"

#include <cstring>

MixerDevice::MixerDevice(VoiceMixer& mixer, std::function<void()> onIdle, QObject* parent)
    : QIODevice(parent), m_mixer(mixer), m_onIdle(std::move(onIdle)) {}

qint64 MixerDevice::bytesAvailable() const {
    // Always a full second ahead: the mix never runs dry, silence is a valid stream too.
    return QIODevice::bytesAvailable() + AudioOutput::sampleRate * qint64(sizeof(float));
}

qint64 MixerDevice::readData(char* data, qint64 maxSize) {
    const auto frames = static_cast<std::size_t>(maxSize / qint64(sizeof(float)));
    if (frames == 0) {
        return 0;
    }
    if (m_scratch.size() < frames) {
        m_scratch.resize(frames);
    }
    m_mixer.render(m_scratch.data(), frames);
    // The sink's buffer carries no promise of float alignment.
    std::memcpy(data, m_scratch.data(), frames * sizeof(float));

    if (m_mixer.silentFrames() < idleFrames) {
        m_idleReported = false;
    } else if (!m_idleReported && m_onIdle) {
        m_idleReported = true;
        m_onIdle();
    }
    return qint64(frames * sizeof(float));
}

qint64 MixerDevice::writeData(const char*, qint64) {
    return -1;
}
