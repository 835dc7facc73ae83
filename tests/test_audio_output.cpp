#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioSinkOutput.h"
#include "sound/SoundEngine.h"
#include "sound/SoundRecipes.h"
#include "support/PrivatePulseServer.h"

namespace {

AudioBuffer clickBuffer() {
    return std::make_shared<const std::vector<float>>(SoundRecipes::click(0));
}

float loudest(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float value : samples) {
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

// The power of `hz` in `samples`, by Goertzel.
double powerAt(const std::vector<double>& samples, double hz) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / 44100.0);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double x : samples) {
        const double current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

// The strongest frequency between 100 and 2000 Hz of a Hann-windowed stretch: a coarse scan,
// then a fine one around its peak.
double dominantFrequency(const std::vector<float>& samples) {
    const std::size_t n = samples.size();
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i) {
        windowed[i] =
            samples[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1)));
    }
    const auto strongest = [&](double from, double to, double step) {
        double best = from;
        double bestPower = -1.0;
        for (double hz = from; hz <= to; hz += step) {
            const double power = powerAt(windowed, hz);
            if (power > bestPower) {
                bestPower = power;
                best = hz;
            }
        }
        return best;
    };
    const double coarse = strongest(100.0, 2000.0, 4.0);
    return strongest(coarse - 4.0, coarse + 4.0, 0.25);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_saved(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_wasSet) {
            qputenv(m_name, m_saved);
        } else {
            qunsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

bool waitForState(const AudioSinkOutput& output, AudioSinkOutput::State state, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (output.state() != state && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    return output.state() == state;
}

}  // namespace

TEST(AudioSinkOutput, WithoutAServerTheSoundIsSkippedAndTheNextPlayTriesAgain) {
    QTemporaryDir dir;
    const ScopedEnvironment server("PULSE_SERVER",
                                   ("unix:" + dir.filePath("missing")).toLocal8Bit());
    AudioSinkOutput output;

    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer caller;
        caller.start();
        EXPECT_TRUE(output.start());
        output.schedule(0, clickBuffer());
        // Opening happens on the audio thread; the caller only hands the request over.
        EXPECT_LT(caller.elapsed(), 500);

        output.waitForAudioThread();
        EXPECT_EQ(output.state(), AudioSinkOutput::State::stopped) << "attempt " << attempt;
        EXPECT_FALSE(output.isRunning());
        EXPECT_FALSE(output.isVoicePlaying(0)) << "the sound is skipped, not kept for later";
    }
}

class NullSinkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new PrivatePulseServer;
        if (server->isRunning()) {
            recorder = new MonitorRecorder(*server);
        }
    }
    static void TearDownTestSuite() {
        delete recorder;
        recorder = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server->isRunning()) {
            GTEST_SKIP() << "skipped: a private pulseaudio could not start ("
                         << server->failure().toStdString() << ")";
        }
        server->exportToEnvironment();
        ASSERT_TRUE(recorder->isRecording()) << "parec could not record the null sink's monitor";
        recorder->discard();
    }

    // The stretch of `samples` from the first clearly audible one on.
    static std::vector<float> fromOnset(const std::vector<float>& samples, std::size_t length) {
        const auto onset = std::find_if(samples.begin(), samples.end(),
                                        [](float value) { return std::abs(value) > 0.01f; });
        if (std::distance(onset, samples.end()) < std::ptrdiff_t(length)) {
            return {};
        }
        return std::vector<float>(onset, onset + std::ptrdiff_t(length));
    }

    static inline PrivatePulseServer* server = nullptr;
    // One for the suite: an idle null sink hands its first samples over only after seconds.
    static inline MonitorRecorder* recorder = nullptr;
};

// Qt's PulseAudio back end gives up for good after a failed first contact; the output must not
// let it make that contact before a server is there.
TEST_F(NullSinkTest, AServerThatComesUpLaterIsFoundByTheNextSound) {
    AudioSinkOutput output;
    {
        QTemporaryDir dir;
        const ScopedEnvironment missing("PULSE_SERVER",
                                        ("unix:" + dir.filePath("missing")).toLocal8Bit());
        output.start();
        output.schedule(0, clickBuffer());
        output.waitForAudioThread();
        ASSERT_EQ(output.state(), AudioSinkOutput::State::stopped);
    }
    recorder->discard();
    output.start();
    output.schedule(0, clickBuffer());
    EXPECT_TRUE(waitForState(output, AudioSinkOutput::State::running, 3000));
    EXPECT_TRUE(recorder->waitForSound(0.05f, 3000));
}

TEST_F(NullSinkTest, MelodyNotesSoundAtTheirPitchAndStopSilencesThem) {
    SoundEngine engine(std::make_unique<AudioSinkOutput>());
    const struct {
        double position;
        double hz;
    } notes[] = {{0.0, 261.63}, {1.0, 1046.52}};
    for (const auto& note : notes) {
        recorder->discard();
        engine.play(SoundStyle::scale, note.position, 1.0);
        // A loaded machine may deliver the recording late; wait for it rather than a fixed time.
        std::vector<float> recorded;
        std::vector<float> heard;
        const QDeadlineTimer deadline(4000);
        while (heard.empty() && !deadline.hasExpired()) {
            const std::vector<float> chunk = recorder->record(50);
            recorded.insert(recorded.end(), chunk.begin(), chunk.end());
            heard = fromOnset(recorded, 16384);
        }
        ASSERT_FALSE(heard.empty()) << "nothing reached the speaker for position " << note.position;
        // Let the note end before the next one, so its tail cannot be taken for the next onset.
        recorder->record(700);
        EXPECT_NEAR(dominantFrequency(heard), note.hz, note.hz * 0.02);
    }

    // The recording may lag the clock, so the cut is judged in samples: how long the note was
    // audible against the 0.7 s it lasts when left alone.
    recorder->discard();
    engine.play(SoundStyle::scale, 0.0, 1.0);
    std::vector<float> heard;
    const QDeadlineTimer onsetDeadline(3000);
    while (loudest(heard) < 0.05f && !onsetDeadline.hasExpired()) {
        const std::vector<float> chunk = recorder->record(10);
        heard.insert(heard.end(), chunk.begin(), chunk.end());
    }
    ASSERT_GE(loudest(heard), 0.05f) << "the note never reached the speaker";
    const std::vector<float> beforeStop = recorder->record(100);
    heard.insert(heard.end(), beforeStop.begin(), beforeStop.end());
    engine.stop();
    const std::vector<float> afterStop = recorder->record(900);
    heard.insert(heard.end(), afterStop.begin(), afterStop.end());

    const auto audible = [](float value) { return std::abs(value) > 1e-3f; };
    const auto first = std::find_if(heard.begin(), heard.end(), audible);
    const auto last = std::find_if(heard.rbegin(), heard.rend(), audible).base();
    EXPECT_LT(std::distance(first, last), std::ptrdiff_t(0.6 * 44100))
        << "the note rang on after stop()";
    EXPECT_LT(loudest(std::vector<float>(
                  heard.end() - std::min<std::ptrdiff_t>(std::ptrdiff_t(heard.size()), 4410),
                  heard.end())),
              1e-4f);
}

TEST_F(NullSinkTest, AnIdleOutputSuspendsAndTheNextSoundResumesIt) {
    AudioSinkOutput output;
    ASSERT_TRUE(output.start());
    output.schedule(0, clickBuffer());
    ASSERT_TRUE(recorder->waitForSound(0.05f, 3000));
    EXPECT_TRUE(waitForState(output, AudioSinkOutput::State::suspended, 5000))
        << "still mixing silence a while after the last sound";

    recorder->discard();
    output.schedule(1, clickBuffer());
    EXPECT_EQ(output.state(), AudioSinkOutput::State::running);
    EXPECT_TRUE(recorder->waitForSound(0.05f, 3000))
        << "the resumed output stayed silent, state " << int(output.state());
}
