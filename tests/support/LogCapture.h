#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages of one logging category while it lives (from any thread), so a test
// can count the lines a failure leaves. Other categories pass through to the usual output.
class LogCapture {
  public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char* category) : m_category(category) {
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const {
        const QMutexLocker lock(&m_mutex);
        return m_lines;
    }

    int count(QtMsgType type) const {
        int n = 0;
        for (const Line& line : lines()) {
            n += line.type == type ? 1 : 0;
        }
        return n;
    }

  private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        LogCapture* self = current();
        if (self != nullptr && context.category != nullptr &&
            qstrcmp(context.category, self->m_category) == 0) {
            const QMutexLocker lock(&self->m_mutex);
            self->m_lines.append({type, text});
            return;
        }
        if (self != nullptr && self->m_previous != nullptr) {
            self->m_previous(type, context, text);
        }
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
