// A FIFO shared between threads, each operation under the queue's own lock.
#pragma once

#include <deque>
#include <mutex>

namespace keltrane {

template <typename T>
class LockedQueue {
 public:
  void Push(const T& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.push_back(value);
  }
  // Copies the front entry, which stays queued. False when empty.
  bool Front(T& value) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_items.empty()) return false;
    value = m_items.front();
    return true;
  }
  void PopFront() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_items.empty()) m_items.pop_front();
  }
  // Removes and returns the front entry. False when empty.
  bool TryPop(T& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_items.empty()) return false;
    value = m_items.front();
    m_items.pop_front();
    return true;
  }
  bool Empty() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items.empty();
  }
  std::size_t Size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items.size();
  }

 private:
  mutable std::mutex m_lock;
  std::deque<T> m_items;
};

}  // namespace keltrane
