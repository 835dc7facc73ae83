#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <numbers>

#include "app/SharedInstances.h"
#include "platform/audio/AudioSinkOutput.h"
#include "sound/SoundEngine.h"
#include "sound/SoundRecipes.h"
#include "support/LogCapture.h"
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

// CPU time (user and system, in clock ticks) spent so far by this process's audio thread.
long audioThreadTicks() {
    long ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "clackwave-audio") {
            continue;
        }
        QFile stat(tasks.filePath(task + "/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        // Fields after the parenthesised name: state is the 3rd, utime the 14th, stime the 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) {
            ticks += fields[11].toLong() + fields[12].toLong();
        }
    }
    return ticks;
}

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

TEST(AudioSinkOutput, AMissingServerIsReportedOnceUnderTheAudioCategory) {
    QTemporaryDir dir;
    const ScopedEnvironment server("PULSE_SERVER",
                                   ("unix:" + dir.filePath("missing")).toLocal8Bit());
    const LogCapture log("clackwave.audio");
    AudioSinkOutput output;
    // Every press tries again; a day of typing without a server must not be a day of warnings.
    for (int press = 0; press < 5; ++press) {
        output.start();
        output.schedule(0, clickBuffer());
        output.waitForAudioThread();
    }
    ASSERT_EQ(output.state(), AudioSinkOutput::State::stopped);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    for (const LogCapture::Line& line : log.lines()) {
        EXPECT_FALSE(line.text.contains(QLatin1Char('\n'))) << line.text.toStdString();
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

    // Records while `play` starts a sound and answers where the recording holds its first
    // sample, aligned by cross-correlation with `buffer`; the recording comes back in `heard`.
    static std::ptrdiff_t recordedStart(const std::function<void()>& play,
                                        const std::vector<float>& buffer,
                                        std::vector<float>& heard) {
        // Short, so that an underrun of a busy machine later in the sound cannot move it.
        constexpr std::size_t window = 2048;
        recorder->discard();
        play();
        heard.clear();
        std::ptrdiff_t onset = -1;
        const QDeadlineTimer deadline(4000);
        while (!deadline.hasExpired()) {
            const std::vector<float> chunk = recorder->record(50);
            heard.insert(heard.end(), chunk.begin(), chunk.end());
            if (onset < 0) {
                // Well above the tail of an earlier sound that a lagging recorder may still bring.
                const auto found = std::find_if(heard.begin(), heard.end(),
                                                [](float v) { return std::abs(v) > 0.1f; });
                onset = found == heard.end() ? -1 : std::distance(heard.begin(), found);
            }
            if (onset >= 0 && heard.size() > std::size_t(onset) + window + 512) {
                break;
            }
        }
        if (onset < 0 || heard.size() <= std::size_t(onset) + window + 512) {
            return -1;
        }
        std::ptrdiff_t best = -1;
        double bestScore = -1.0;
        for (std::ptrdiff_t lag = std::max<std::ptrdiff_t>(0, onset - 2000); lag <= onset + 100;
             ++lag) {
            double score = 0.0;
            for (std::size_t k = 0; k < window; ++k) {
                score += double(heard[std::size_t(lag) + k]) * double(buffer[k]);
            }
            if (score > bestScore) {
                bestScore = score;
                best = lag;
            }
        }
        return best;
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

// The output writes far ahead; a new gain must not wait behind what it wrote at the old one.
// Judged in samples, as the recording may lag the clock: how much of the old level comes after
// the change, against the 200 ms written ahead.
TEST_F(NullSinkTest, AGainChangeReachesASoundStillRinging) {
    AudioSinkOutput output;
    ASSERT_TRUE(output.start());
    output.schedule(0, std::make_shared<const std::vector<float>>(44100 * 3, 0.5f));
    ASSERT_TRUE(recorder->waitForSound(0.4f, 3000));
    recorder->discard();
    output.setMasterGain(0.25f);
    std::vector<float> heard;
    const QDeadlineTimer deadline(3000);
    while (std::none_of(heard.begin(), heard.end(),
                        [](float v) { return std::abs(v - 0.125f) < 0.01f; }) &&
           !deadline.hasExpired()) {
        const std::vector<float> chunk = recorder->record(20);
        heard.insert(heard.end(), chunk.begin(), chunk.end());
    }
    const auto quieter = std::find_if(heard.begin(), heard.end(),
                                      [](float v) { return std::abs(v - 0.125f) < 0.01f; });
    ASSERT_NE(quieter, heard.end()) << "the new gain never reached the speaker";
    const auto oldLevel =
        std::count_if(heard.begin(), quieter, [](float v) { return std::abs(v - 0.5f) < 0.01f; });
    EXPECT_LT(oldLevel, 4410) << "the sound went on at the old gain for what was written ahead";
    output.stop();
}

// Every sound plays from its first sample, the first one after the output opens too: the attack
// of a note (its first 5 ms) must reach the speaker.
TEST_F(NullSinkTest, EveryFirstSoundPlaysFromItsFirstSample) {
    const std::vector<float> note = SoundRecipes::melodyNote(0);
    const AudioBuffer buffer = std::make_shared<const std::vector<float>>(note);
    // The output's own roomy buffer: a busy machine cannot underrun the stream inside the
    // stretch compared.
    AudioSinkOutput output;
    const auto play = [&] {
        output.start();
        output.schedule(0, buffer);
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        int attempts = 1;
    };
    const std::vector<Case> cases = {
        {"the first sound of a new output", [] {}},
        {"the first sound after stop()",
         [&] {
             recorder->record(800);
             output.stop();
         }},
        {"the first sound after the idle pause",
         [&] { ASSERT_TRUE(waitForState(output, AudioSinkOutput::State::suspended, 5000)); }},
        // The stream is written far ahead by then; the sound must replace what is not played
        // yet, from its own first sample, without waiting behind it. It lands a few ms after
        // what the speaker plays, so a machine too busy to run the sound server that soon loses
        // the first samples whatever we write; a fault of ours loses them every time.
        {"a sound while the output writes ahead",
         [&] {
             output.schedule(1, std::make_shared<const std::vector<float>>(44100 * 2, 1e-4f));
             recorder->record(400);
         },
         3},
    };
    for (const Case& c : cases) {
        float attackError = 1.0f;
        float bodyError = 1.0f;
        for (int attempt = 0; attempt < c.attempts && attackError >= 0.01f; ++attempt) {
            c.before();
            std::vector<float> heard;
            const std::ptrdiff_t start = recordedStart(play, note, heard);
            ASSERT_GE(start, 0) << c.name << ": nothing reached the speaker";
            attackError = 0.0f;
            for (std::size_t k = 0; k < 441; ++k) {
                attackError =
                    std::max(attackError, std::abs(heard[std::size_t(start) + k] - note[k]));
            }
            bodyError = 0.0f;
            for (std::size_t k = 441; k < 2048; ++k) {
                bodyError = std::max(bodyError, std::abs(heard[std::size_t(start) + k] - note[k]));
            }
        }
        EXPECT_LT(attackError, 0.01f) << c.name << ": the first 10 ms differ";
        EXPECT_LT(bodyError, 0.01f) << c.name << ": the recording is not the note";
    }
}

// A server that restarts, crashes or is away for a while: sound comes back with the first press
// after it returns, and nothing spins while it is away.
TEST_F(NullSinkTest, SoundComesBackAfterTheServerWasAwayForSeconds) {
    AudioSinkOutput output;
    output.start();
    output.schedule(0, clickBuffer());
    ASSERT_TRUE(recorder->waitForSound(0.05f, 3000));

    delete recorder;
    recorder = nullptr;
    server->stop();
    EXPECT_TRUE(waitForState(output, AudioSinkOutput::State::stopped, 3000))
        << "the lost server went unnoticed";
    const long ticksBefore = audioThreadTicks();
    QElapsedTimer away;
    away.start();
    while (away.elapsed() < 10000) {
        QElapsedTimer press;
        press.start();
        output.start();
        output.schedule(0, clickBuffer());
        EXPECT_LT(press.elapsed(), 500) << "a press waited for the missing server";
        EXPECT_EQ(output.state(), AudioSinkOutput::State::stopped);
        QThread::msleep(1000);
    }
    // A loop retrying on its own would have used seconds of CPU by now.
    EXPECT_LT(audioThreadTicks() - ticksBefore, 20);

    ASSERT_TRUE(server->start()) << server->failure().toStdString();
    recorder = new MonitorRecorder(*server);
    ASSERT_TRUE(recorder->isRecording());
    recorder->discard();
    output.start();
    output.schedule(0, clickBuffer());
    EXPECT_TRUE(waitForState(output, AudioSinkOutput::State::running, 3000));
    EXPECT_TRUE(recorder->waitForSound(0.05f, 3000))
        << "the first press after the server came back stayed silent";
}

// Run by the test below in a process of its own: one sound through the application's engine, then
// the ordinary end of the program.
TEST(AudioQuitChild, DISABLED_PlayOneSoundAndQuit) {
    SharedInstances::soundEngine().play(SoundStyle::click, 0.5, 1.0);
    QTest::qWait(500);
}

TEST_F(NullSinkTest, QuittingAfterASoundLeavesNoThreadWarnings) {
    QProcess child;
    child.setProcessEnvironment(server->clientEnvironment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=AudioQuitChild.DISABLED_PlayOneSoundAndQuit"});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("QObject::")) << output.toStdString();
    EXPECT_FALSE(output.contains("another thread")) << output.toStdString();
}
