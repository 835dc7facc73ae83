#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/store/AtomicFileWriter.h"

// One file of downloaded data in the cache folder, kept as received. Losing it costs one
// download, so every failure simply reads as "no cache". Never larger than `maxBytes`; anything
// but a regular file under the name reads as no cache and is never opened.
class CacheFile {
  public:
    CacheFile(const QString& directory, const QString& fileName, qint64 maxBytes,
              AtomicFileWriter& writer);

    QString path() const { return m_path; }
    // The content, or nullopt when there is none or it is over the limit.
    std::optional<QByteArray> read() const;
    // Replaces the content; refused past the limit.
    bool write(const QByteArray& bytes);
    void remove();

  private:
    QString m_directory;
    QString m_path;
    qint64 m_maxBytes;
    AtomicFileWriter& m_writer;
};
