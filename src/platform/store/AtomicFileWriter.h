#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

// Writes files so that a reader only ever sees the old content or the whole new content: the
// new bytes go to a fresh file beside the target, are flushed to the disk and only then
// renamed over it. Any failing step (a full disk, a read-only folder) leaves the target as it
// was. The system calls are virtual so that tests can make any one of them fail.
class AtomicFileWriter {
  public:
    virtual ~AtomicFileWriter() = default;

    // Replaces `path` with `bytes`. On failure returns false with the reason in `error`.
    bool replace(const QString& path, const QByteArray& bytes, QString* error);
    // Moves `path` to `target`, or copies it there when it cannot be moved (the original then
    // stays). Never replaces an existing `target`.
    bool moveAside(const QString& path, const QString& target);
    // Copies `path` to a new file `target`, leaving the original where it is.
    bool copy(const QString& path, const QString& target);

  protected:
    // Each returns what its system call returns, with errno set on failure.
    virtual int createExclusive(const QByteArray& path);
    virtual ssize_t writeSome(int fd, const char* data, size_t size);
    virtual int syncFile(int fd);
    virtual int closeFile(int fd);
    virtual int linkFile(const QByteArray& from, const QByteArray& to);
    virtual int renameFile(const QByteArray& from, const QByteArray& to);

  private:
    bool writeNewFile(const QByteArray& path, const QByteArray& bytes, QString* error);
};
