#include "platform/store/CacheFile.h"

#include <QDir>
#include <QFile>

CacheFile::CacheFile(const QString& directory, const QString& fileName, qint64 maxBytes,
                     AtomicFileWriter& writer)
    : m_directory(directory),
      m_path(QDir(directory).filePath(fileName)),
      m_maxBytes(maxBytes),
      m_writer(writer) {}

std::optional<QByteArray> CacheFile::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > m_maxBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(m_maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > m_maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

bool CacheFile::write(const QByteArray& bytes) {
    if (bytes.size() > m_maxBytes) {
        return false;
    }
    QDir().mkpath(m_directory);
    QString ignored;
    return m_writer.replace(m_path, bytes, &ignored);
}

void CacheFile::remove() {
    QFile::remove(m_path);
}
