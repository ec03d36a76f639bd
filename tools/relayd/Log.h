// The relay's log on its standard output, written by a thread of its own.
//
// The relay must never wait for its log: a pipe nobody reads (a service manager that
// has stalled, a terminal on hold) would otherwise stop every match. Lines are handed
// to the writer through a bounded buffer; when it is full, lines are dropped and
// counted, and the count is written as soon as the writer can write again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace relay {

class Log {
 public:
  explicit Log(int fd, std::size_t capacity = 1 << 20);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Queues one line (a newline is added). Never blocks.
  void Line(const std::string& text);
  std::uint64_t Dropped() const;
  // Takes no more lines and gives the writer up to waitMs to write what is queued.
  // False when it could not (the process should then end at once, without waiting).
  bool Finish(int waitMs);

 private:
  void Write();

  int fd_;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, drained_;   // work for the writer; the writer has ended
  std::string queued_;
  std::uint64_t dropped_ = 0;
  std::uint64_t droppedUnsaid_ = 0;
  bool finishing_ = false;
  bool ended_ = false;
  std::thread writer_;
};

}  // namespace relay
