#pragma once

#include <utility>
#include <vector>

#include "platform/audio/VoiceMixer.h"
#include "platform/playback/AudioOutput.h"

// An audio output without a device: it mixes into memory, so a test pulls the samples the
// speakers would get with render(), and it records what the engine asked of it.
class MemoryAudioOutput final : public AudioOutput {
  public:
    struct Scheduled {
        int voice;
        AudioBuffer buffer;
    };

    bool isRunning() const override { return m_running; }
    bool start() override {
        ++starts;
        m_running = startSucceeds;
        return m_running;
    }
    void stop() override {
        ++stops;
        mixer.stopAll();
        m_running = false;
    }
    void setMasterGain(float gain) override { mixer.setMasterGain(gain); }
    void schedule(int voice, AudioBuffer buffer) override {
        scheduled.push_back({voice, buffer});
        mixer.schedule(voice, std::move(buffer));
    }

    std::vector<float> render(std::size_t frames) {
        std::vector<float> out(frames);
        mixer.render(out.data(), frames);
        return out;
    }

    VoiceMixer mixer;
    bool startSucceeds = true;
    int starts = 0;
    int stops = 0;
    std::vector<Scheduled> scheduled;

  private:
    bool m_running = false;
};
