#pragma once

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/store/AtomicFileWriter.h"

// The real writer, except that the chosen system calls fail with the chosen error, as a full
// disk or a read-only folder would make them. Counts the files it commits.
class FaultyFileWriter : public AtomicFileWriter {
  public:
    enum class Step { create, write, sync, close, link, rename };

    void failAt(std::initializer_list<Step> steps, int error) {
        unsigned mask = 0;
        for (Step step : steps) {
            mask |= bit(step);
        }
        m_error = error;
        m_failing = mask;
    }
    void heal() { m_failing = 0; }
    int commits() const { return m_commits; }

  protected:
    int createExclusive(const QByteArray& path) override {
        return fails(Step::create) ? -1 : AtomicFileWriter::createExclusive(path);
    }
    ssize_t writeSome(int fd, const char* data, size_t size) override {
        return fails(Step::write) ? -1 : AtomicFileWriter::writeSome(fd, data, size);
    }
    int syncFile(int fd) override {
        return fails(Step::sync) ? -1 : AtomicFileWriter::syncFile(fd);
    }
    int closeFile(int fd) override {
        // The descriptor is closed either way, as the system does.
        const int result = AtomicFileWriter::closeFile(fd);
        return fails(Step::close) ? -1 : result;
    }
    int linkFile(const QByteArray& from, const QByteArray& to) override {
        return fails(Step::link) ? -1 : AtomicFileWriter::linkFile(from, to);
    }
    int renameFile(const QByteArray& from, const QByteArray& to) override {
        if (fails(Step::rename)) {
            return -1;
        }
        const int result = AtomicFileWriter::renameFile(from, to);
        if (result == 0) {
            ++m_commits;
        }
        return result;
    }

  private:
    static unsigned bit(Step step) { return 1U << static_cast<unsigned>(step); }
    bool fails(Step step) {
        if ((m_failing & bit(step)) == 0) {
            return false;
        }
        errno = m_error;
        return true;
    }

    std::atomic<unsigned> m_failing{0};
    std::atomic<int> m_error{0};
    std::atomic<int> m_commits{0};
};
