#include "platform/audio/VoiceMixer.h"

#include <algorithm>

VoiceMixer::VoiceMixer(int voiceCount)
    : m_voices(static_cast<std::size_t>(std::max(voiceCount, 0))) {}

void VoiceMixer::schedule(int voice, AudioBuffer buffer) {
    if (voice < 0 || voice >= voiceCount() || !buffer || buffer->empty()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    Voice& target = m_voices[static_cast<std::size_t>(voice)];
    target.buffer = std::move(buffer);
    target.position = 0;
    m_silentFrames = 0;
}

void VoiceMixer::stopAll() {
    const std::lock_guard lock(m_mutex);
    for (Voice& voice : m_voices) {
        voice = Voice{};
    }
}

void VoiceMixer::render(float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.0f);
    const float gain = masterGain();
    const std::lock_guard lock(m_mutex);
    bool sounded = false;
    for (Voice& voice : m_voices) {
        if (!voice.buffer) {
            continue;
        }
        sounded = true;
        const std::vector<float>& samples = *voice.buffer;
        const std::size_t count = std::min(frames, samples.size() - voice.position);
        const float* source = samples.data() + voice.position;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] += source[i];
        }
        voice.position += count;
        if (voice.position >= samples.size()) {
            // Dropping the buffer here frees nothing: its owner keeps it for the whole process.
            voice = Voice{};
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
    }
    m_silentFrames = sounded ? 0 : m_silentFrames + frames;
}

bool VoiceMixer::isVoicePlaying(int voice) const {
    if (voice < 0 || voice >= voiceCount()) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    return m_voices[static_cast<std::size_t>(voice)].buffer != nullptr;
}

std::uint64_t VoiceMixer::silentFrames() const {
    const std::lock_guard lock(m_mutex);
    return m_silentFrames;
}
