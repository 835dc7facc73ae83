#pragma once

#include <mutex>

// Scratch memory of a drawing routine, one for the process and taken in turn. Frames are drawn on
// whichever of Qt's pool threads is free, so scratch kept per thread would be kept again on
// every pool thread that ever drew one.
template <typename T>
class SharedScratch {
  public:
    class Lease {
      public:
        explicit Lease(SharedScratch& owner) : m_lock(owner.m_mutex), m_value(owner.m_value) {}
        T& operator*() const { return m_value; }
        T* operator->() const { return &m_value; }

      private:
        std::unique_lock<std::mutex> m_lock;
        T& m_value;
    };

    Lease lease() { return Lease(*this); }

  private:
    std::mutex m_mutex;
    T m_value{};
};
