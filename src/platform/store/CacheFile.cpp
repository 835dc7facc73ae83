#include "platform/store/CacheFile.h"

#include <QDir>
#include <QFile>

#include "platform/store/RegularFile.h"

CacheFile::CacheFile(const QString& directory, const QString& fileName, qint64 maxBytes,
                     AtomicFileWriter& writer)
    : m_directory(directory),
      m_path(QDir(directory).filePath(fileName)),
      m_maxBytes(maxBytes),
      m_writer(writer) {
    AtomicFileWriter::removeStaleTemporaries(m_path);
}

std::optional<QByteArray> CacheFile::read() const {
    RegularFile::Contents file = RegularFile::read(m_path, m_maxBytes);
    if (file.status != RegularFile::Status::ok) {
        return std::nullopt;
    }
    return std::move(file.bytes);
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
