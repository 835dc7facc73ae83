#pragma once

#include <QIODevice>
#include <functional>
#include <vector>

#include "platform/audio/VoiceMixer.h"

// The endless stream an audio sink pulls: every read renders the mixer's next samples (float,
// mono). After about a second of nothing but silence it calls `onIdle` once, so the output can
// suspend itself instead of mixing zeros forever.
class MixerDevice final : public QIODevice {
    Q_OBJECT

  public:
    MixerDevice(VoiceMixer& mixer, std::function<void()> onIdle, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    static constexpr std::uint64_t idleFrames = AudioOutput::sampleRate;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

  private:
    VoiceMixer& m_mixer;
    std::function<void()> m_onIdle;
    std::vector<float> m_scratch;
    bool m_idleReported = false;
};
