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
    target.start = m_next;
}

void VoiceMixer::stopAll() {
    const std::lock_guard lock(m_mutex);
    for (Voice& voice : m_voices) {
        if (voice.end() > m_next) {
            m_silenceFloor = std::max(m_silenceFloor, m_next);
        }
        voice = Voice{};
    }
}

void VoiceMixer::render(float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.0f);
    const float gain = masterGain();
    const std::lock_guard lock(m_mutex);
    const std::uint64_t from = m_next;
    const std::uint64_t to = from + frames;
    for (const Voice& voice : m_voices) {
        const std::uint64_t begin = std::max(from, voice.start);
        const std::uint64_t end = std::min(to, voice.end());
        if (begin >= end) {
            continue;
        }
        const float* source = voice.buffer->data() + (begin - voice.start);
        float* target = out + (begin - from);
        for (std::uint64_t i = 0; i < end - begin; ++i) {
            target[i] += source[i];
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
    }
    m_next = to;
}

std::uint64_t VoiceMixer::nextFrame() const {
    const std::lock_guard lock(m_mutex);
    return m_next;
}

void VoiceMixer::rewindTo(std::uint64_t frame) {
    const std::lock_guard lock(m_mutex);
    m_next = std::min(frame, m_next);
}

bool VoiceMixer::isVoicePlaying(int voice) const {
    if (voice < 0 || voice >= voiceCount()) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    return m_voices[static_cast<std::size_t>(voice)].end() > m_next;
}

std::uint64_t VoiceMixer::silentFrames() const {
    const std::lock_guard lock(m_mutex);
    std::uint64_t lastEnd = m_silenceFloor;
    for (const Voice& voice : m_voices) {
        lastEnd = std::max(lastEnd, voice.end());
    }
    return m_next > lastEnd ? m_next - lastEnd : 0;
}
