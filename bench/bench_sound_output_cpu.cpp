#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/audio/AudioSinkOutput.h"
#include "sound/SoundRecipes.h"
#include "support/PrivatePulseServer.h"

// What the sound output costs while the user types: a click every 67 ms (15 keys/s) for 20 s
// through a private PulseAudio's null sink, straight into AudioSinkOutput (no synthesis, no
// window). Prints the process's CPU per key (the caller's thread does nothing but schedule),
// the server's CPU per key, the wake-ups per second of every thread but the caller's, then the
// key-to-sound latency of 40 presses 150 ms apart recorded from the sink's monitor.
namespace {

constexpr int keyIntervalMs = 67;
constexpr int typingSeconds = 20;

double ticksToMs(long long ticks) {
    return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// utime + stime of a /proc/.../stat file, in clock ticks.
long long cpuTicks(const QString& statPath) {
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = file.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

long long switchesOf(const QString& statusPath) {
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    long long total = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Only the voluntary ones: a thread that sleeps and is woken; preemption is the load.
        if (line.startsWith("voluntary_ctxt_switches:")) {
            total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

// Voluntary context switches of every thread of ours except the caller's: how often the output
// wakes.
long long outputSwitches() {
    const QString self = QString::number(gettid());
    long long total = 0;
    for (const QString& tid :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid != self) {
            total += switchesOf("/proc/self/task/" + tid + "/status");
        }
    }
    return total;
}

// The PulseAudio server is our only child while typing.
QString serverStat() {
    QFile children(QString("/proc/self/task/%1/children").arg(getpid()));
    if (!children.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray pid = children.readAll().trimmed().split(' ').value(0);
    return pid.isEmpty() ? QString() : "/proc/" + QString::fromLatin1(pid) + "/stat";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivatePulseServer pulse;
    if (!pulse.isRunning()) {
        std::fprintf(stderr, "bench_sound_output_cpu: skipped, pulseaudio could not start (%s)\n",
                     qPrintable(pulse.failure()));
        return 0;
    }
    pulse.exportToEnvironment();
    const QString server = serverStat();

    std::vector<AudioBuffer> clicks;
    for (int variant = 0; variant < 4; ++variant) {
        clicks.push_back(std::make_shared<const std::vector<float>>(SoundRecipes::click(variant)));
    }
    AudioSinkOutput output;
    output.start();
    output.schedule(0, clicks[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const long long ourBefore = cpuTicks("/proc/self/stat");
    const long long serverBefore = cpuTicks(server);
    const long long switchesBefore = outputSwitches();
    const int keys = typingSeconds * 1000 / keyIntervalMs;
    auto next = std::chrono::steady_clock::now();
    for (int key = 0; key < keys; ++key) {
        output.schedule(key % AudioOutput::voiceCount, clicks[std::size_t(key) % clicks.size()]);
        next += std::chrono::milliseconds(keyIntervalMs);
        std::this_thread::sleep_until(next);
    }
    const double ourMs = ticksToMs(cpuTicks("/proc/self/stat") - ourBefore);
    const double serverMs = ticksToMs(cpuTicks(server) - serverBefore);
    const double wakeups = double(outputSwitches() - switchesBefore) / typingSeconds;
    std::printf(
        "typing %d keys in %d s: output %.2f ms CPU per key, server %.2f ms per key, "
        "%.0f output wake-ups per second\n",
        keys, typingSeconds, ourMs / keys, serverMs / keys, wakeups);

    MonitorRecorder recorder(pulse, 5);
    std::vector<double> latencies;
    int missed = 0;
    for (int press = 0; press < 40; ++press) {
        recorder.record(150);
        QElapsedTimer clock;
        clock.start();
        output.schedule(press % AudioOutput::voiceCount, clicks[0]);
        if (recorder.waitForSound(1e-3f, 1000)) {
            latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        } else {
            ++missed;
        }
    }
    std::printf("key to sound while typing: median %.1f ms over %zu presses, %d missed\n",
                median(latencies), latencies.size(), missed);
    output.stop();
    return 0;
}
