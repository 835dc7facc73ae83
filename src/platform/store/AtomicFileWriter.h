#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <functional>

// Writes files so that a reader only ever sees the old content or the whole new content: the
// new bytes go to a fresh file beside the target, are flushed to the disk and only then
// renamed over it. Any failing step (a full disk, a read-only folder) leaves the target as it
// was. A name that is a symbolic link (a dotfile manager's) is written through: the file it
// points at is replaced and the link stays. The system calls are virtual so that tests can make
// any one of them fail.
class AtomicFileWriter {
  public:
    virtual ~AtomicFileWriter() = default;

    // Replaces `path` with `bytes`. On failure returns false with the reason in `error`.
    bool replace(const QString& path, const QByteArray& bytes, QString* error);
    // Moves `path` to `target`, or copies it there when it cannot be moved (the original then
    // stays). Never replaces an existing `target`; only regular files are moved or copied.
    bool moveAside(const QString& path, const QString& target);
    // Copies `path` to a new file `target`, leaving the original where it is. Only a regular
    // file is copied, a piece at a time, so its size costs no memory.
    bool copy(const QString& path, const QString& target);

    // The file a name stands for: symbolic links followed to their end, which need not exist.
    static QString resolveLinks(const QString& path);
    // Removes what a write that never finished (the process killed mid-save) left beside
    // `path` or beside the file it links to. Returns how many were removed.
    static int removeStaleTemporaries(const QString& path);

  protected:
    // Each returns what its system call returns, with errno set on failure.
    virtual int createExclusive(const QByteArray& path);
    virtual ssize_t writeSome(int fd, const char* data, size_t size);
    virtual int syncFile(int fd);
    virtual int closeFile(int fd);
    virtual int linkFile(const QByteArray& from, const QByteArray& to);
    virtual int renameFile(const QByteArray& from, const QByteArray& to);

  private:
    // Fills a new file through `fill` (which writes with writeAll), flushes and closes it;
    // removes it again when any step failed.
    bool writeNewFile(const QByteArray& path, const std::function<bool(int, QString*)>& fill,
                      QString* error);
    bool writeAll(int fd, const char* data, qsizetype size, const QByteArray& path, QString* error);
};
