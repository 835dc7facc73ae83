// Feeds arbitrary calls to the status menu's D-Bus entry points, the way any program on the
// session bus may make them: layouts, properties, events and their groups, with ids and names of
// any value and number, while the menu's lines change between calls. The answers stay within
// what the menu has, and a line keeps its id through every change.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QSet>
#include <cstddef>
#include <cstdint>

#include "platform/shell/DBusMenuExporter.h"

namespace {

// Reads the fuzzer's bytes as small values, giving zeros once they run out.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int id() {
        // Mostly ids near the menu's, sometimes any int.
        const uint8_t kind = byte();
        if (kind < 200) {
            return kind % 24 - 2;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            value = static_cast<int>((static_cast<unsigned>(value) << 8) | byte());
        }
        return value;
    }
    QString name() {
        static const char* const known[] = {
            "label",    "enabled",          "visible", "toggle-type", "toggle-state", "type",
            "shortcut", "children-display", "clicked", "opened",      "closed",       "hovered"};
        const uint8_t kind = byte();
        if (kind < 192) {
            return QString::fromLatin1(known[kind % std::size(known)]);
        }
        QByteArray text;
        for (uint8_t length = byte() % 16; length > 0; --length) {
            text.append(static_cast<char>(byte()));
        }
        return QString::fromUtf8(text);
    }
    int count() {
        // Now and then a long list, as a hostile caller sends.
        const uint8_t kind = byte();
        return kind < 240 ? kind % 8 : (kind - 239) * 500;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_dbus_menu";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    application();
    Input input(data, size);
    // Five lines that come and go, change their texts, check marks and states.
    uint8_t shape = 0;
    int actions = 0;
    const auto entries = [&shape, &actions] {
        QList<StatusMenuEntry> lines;
        for (int i = 0; i < 5; ++i) {
            if ((shape >> i) & 1) {
                continue;
            }
            StatusMenuEntry entry = StatusMenuEntry::item(
                QStringLiteral("line %1 %2").arg(i).arg(shape & 0x20 ? "a" : "b"),
                (shape & 0x40) && i == 2 ? std::function<void()>() : [&actions] { ++actions; },
                i == 4 ? QString() : QStringLiteral("key%1").arg(i));
            entry.checkable = i == 3;
            entry.checked = (shape & 0x80) != 0;
            lines.append(entry);
            if (i == 1) {
                lines.append(StatusMenuEntry::makeSeparator());
            }
        }
        return lines;
    };
    DBusMenuExporter menu(QDBusConnection(QStringLiteral("fuzz-no-bus")),
                          QStringLiteral("/MenuBar"));
    menu.setSource(entries);
    QHash<QString, int> idsByLabelKey;

    while (!input.atEnd()) {
        switch (input.byte() % 8) {
            case 0: {
                QStringList names;
                for (int n = input.count(); n > 0; --n) {
                    names.append(input.name());
                }
                const int parent = input.id();
                const std::optional<DBusMenuLayoutItem> layout = menu.layout(parent, names);
                if (layout.has_value() != menu.hasItem(parent)) {
                    __builtin_trap();
                }
                if (layout) {
                    QSet<int> ids;
                    for (const DBusMenuLayoutItem& child : layout->children) {
                        if (ids.contains(child.id) || !menu.hasItem(child.id) ||
                            child.properties.size() > 8) {
                            __builtin_trap();
                        }
                        ids.insert(child.id);
                    }
                }
                break;
            }
            case 1: {
                QList<int> ids;
                for (int n = input.count(); n > 0; --n) {
                    ids.append(input.id());
                }
                QStringList names;
                for (int n = input.count(); n > 0; --n) {
                    names.append(input.name());
                }
                // Each line of the menu answers once at most.
                if (menu.groupProperties(ids, names).size() > 8) {
                    __builtin_trap();
                }
                break;
            }
            case 2: {
                const int id = input.id();
                const std::optional<QVariant> value = menu.property(id, input.name());
                if (value && (!value->isValid() || !menu.hasItem(id))) {
                    __builtin_trap();
                }
                break;
            }
            case 3: {
                const int id = input.id();
                menu.handleEvent(id, input.name());
                break;
            }
            case 4: {
                DBusMenuEventList events;
                for (int n = input.count(); n > 0; --n) {
                    const int id = input.id();
                    events.append({id, input.name(), QDBusVariant(0), 0u});
                }
                menu.handleEvents(events);
                break;
            }
            case 5:
                menu.aboutToShow(input.id());
                break;
            case 6: {
                QList<int> ids;
                for (int n = input.count(); n > 0; --n) {
                    ids.append(input.id());
                }
                if (menu.aboutToShowGroup(ids).size() > 1) {
                    __builtin_trap();
                }
                break;
            }
            case 7:
                shape = input.byte();
                menu.refresh(input.byte() & 1);
                break;
        }
        // The queued clicks run; at most one action per click event.
        const int before = actions;
        QCoreApplication::processEvents();
        if (actions - before > 64) {
            __builtin_trap();
        }
        // A line keeps its id through every change: the same key is the same id.
        const std::optional<DBusMenuLayoutItem> root = menu.layout(0, {QStringLiteral("label")});
        for (const DBusMenuLayoutItem& child : root->children) {
            const QString key = child.properties.value(QStringLiteral("label")).toString().left(6);
            if (key.isEmpty()) {
                continue;
            }
            const auto known = idsByLabelKey.constFind(key);
            if (known != idsByLabelKey.cend() && *known != child.id && !key.endsWith(u'4')) {
                __builtin_trap();
            }
            idsByLabelKey.insert(key, child.id);
        }
    }
    return 0;
}
