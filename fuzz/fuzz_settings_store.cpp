// Feeds arbitrary bytes to the settings file, as a damaged or hand-edited file would: first to the
// file's reader and writer alone, then (as the first byte chooses) as the file under a store,
// behind a link or over a small size limit. Every value must read as its kind or as missing,
// what is written back must read back the same, a readable day must survive a save, and whatever
// a save leaves out must be in a copy of the file as it was.
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/store/AtomicFileWriter.h"
#include "platform/store/SettingsFileFormat.h"
#include "platform/store/SettingsStore.h"

namespace {

using Form = SettingsFileFormat::Document::Form;
constexpr auto kDaily = "clackwave.typingStats.daily";

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// What the two readers keep differently: a lone surrogate in a \u escape, and a byte order mark
// at the start of a text, which Qt's reader drops.
bool readersDiffer(const QByteArray& bytes) {
    if (bytes.indexOf("\xEF\xBB\xBF", 1) >= 0) {
        return true;
    }
    for (qsizetype i = bytes.indexOf("\\u"); i >= 0; i = bytes.indexOf("\\u", i + 1)) {
        if (i + 2 < bytes.size() && (bytes[i + 2] == 'd' || bytes[i + 2] == 'D')) {
            return true;
        }
    }
    return false;
}

void checkFormat(const QByteArray& bytes, const SettingsFileFormat::Document& document) {
    for (auto it = document.values.begin(); it != document.values.end(); ++it) {
        const QJsonValue value = it.value();
        (void)SettingsFileFormat::toVariant(value);
        (void)SettingsFileFormat::integer(value);
        (void)SettingsFileFormat::date(value);
        (void)SettingsFileFormat::data(value);
        (void)SettingsFileFormat::integerTable(value);
    }
    // What Qt's own reader takes, ours takes the same way.
    QJsonParseError error{};
    const QJsonDocument qt = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && qt.isObject() && !readersDiffer(bytes)) {
        check(document.form != Form::notJson);
        if (document.form == Form::plain) {
            check(document.droppedValues == 0 && document.values == qt.object());
        }
    }
    if (document.form == Form::notJson) {
        return;
    }
    const SettingsFileFormat::Document again =
        SettingsFileFormat::read(SettingsFileFormat::write(document.values));
    // Only keys named "format" and "values" could make a written file look like the earlier
    // form; ours never are.
    check(again.form != Form::notJson);
    if (again.form == Form::plain) {
        check(again.values == document.values && again.droppedValues == 0);
    }
}

// The real writer without waiting for the disk.
class QuickWriter : public AtomicFileWriter {
  protected:
    int syncFile(int) override { return 0; }
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void checkStore(const QByteArray& bytes, uint8_t mode,
                const SettingsFileFormat::Document& document) {
    static const QString root = QStringLiteral("/dev/shm/fuzz_settings_store-%1").arg(::getpid());
    // Gone when the run ends, since every `make test` fuzzes; a crash leaves it to look at.
    [[maybe_unused]] static const int removedAtExit =
        std::atexit([] { QDir(root).removeRecursively(); });
    QDir(root).removeRecursively();
    const QString config = root + "/config";
    const QString elsewhere = root + "/repository";
    QDir().mkpath(config);
    QDir().mkpath(elsewhere);
    const bool linked = (mode & 2) != 0;
    const QString name = config + "/defaults.json";
    const QString real = linked ? elsewhere + "/defaults.json" : name;
    {
        QFile file(real);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    if (linked) {
        check(QFile::link(real, name));
    }
    const qint64 limit = (mode & 4) != 0 ? 256 : SettingsStore::kMaxFileBytes;
    SettingsStore store(config, std::make_unique<QuickWriter>(), QString(), limit);

    // Every reader on every key, as the application's readers would.
    for (const QString& key : document.values.keys()) {
        (void)store.object(key);
        (void)store.string(key);
        (void)store.doubleValue(key);
        (void)store.integer(key);
        (void)store.boolValue(key);
        (void)store.data(key);
        (void)store.date(key);
        (void)store.array(key);
        (void)store.dictionary(key);
        (void)store.integerDictionary(key);
    }
    const auto days = store.integerDictionary(kDaily);
    const bool setAside = bytes.size() > limit || document.form == Form::notJson;
    const bool dropsDays =
        !setAside && document.values.contains(kDaily) && !document.values.value(kDaily).isNull() &&
        (!days || days->size() != document.values.value(kDaily).toObject().size());

    // A save of the day table as the statistics make it: the readable days and today.
    QMap<QString, qint64> table = days.value_or(QMap<QString, qint64>());
    table.insert("2026-12-17", 1);
    QVariantMap written;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        written.insert(it.key(), it.value());
    }
    QJsonObject expected = setAside ? QJsonObject() : document.values;
    expected.insert(kDaily, QJsonObject::fromVariantMap(written));
    const bool overLimit = SettingsFileFormat::write(expected).size() > limit;
    // The earlier form is rewritten plain as the store opens it, with nothing left out: a copy
    // kept after that is of the rewritten file.
    const QByteArray rewritten = SettingsFileFormat::write(document.values);
    const bool rewrittenAtOpen = document.form == Form::tagged && !setAside &&
                                 document.droppedValues == 0 && rewritten.size() <= limit;
    const QByteArray kept = rewrittenAtOpen ? rewritten : bytes;
    store.set(kDaily, written);
    if (overLimit) {
        // Too large to write whole: keys not ours give way, or nothing is written; either way the
        // file as it was is kept first.
        check(fileBytes(store.damagedFileBackup()) == kept);
        return;
    }
    check(!store.hasUnsavedChanges());
    check(!linked || QFileInfo(name).isSymLink());

    SettingsStore next(config, std::make_unique<QuickWriter>(), QString(), limit);
    check(next.integerDictionary(kDaily) == table);
    if (setAside || dropsDays || document.droppedValues > 0) {
        // Nothing is lost: the file as it was is kept whole.
        check(!store.damagedFileBackup().isEmpty());
        check(fileBytes(store.damagedFileBackup()) == kept);
    } else if (document.form == Form::plain) {
        // Nothing else changed.
        for (const QString& key : document.values.keys()) {
            check(key == kDaily || next.object(key) == store.object(key));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));
    const SettingsFileFormat::Document document = SettingsFileFormat::read(bytes);
    checkFormat(bytes, document);
    if ((mode & 1) != 0) {
        checkStore(bytes, mode, document);
    }
    return 0;
}
