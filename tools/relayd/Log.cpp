#include "Log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace relay {

Log::Log(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) { writer_ = std::thread([this] { Write(); }); }

Log::~Log() {
  if (Finish(0)) {
    writer_.join();
  } else {
    // A writer stuck in write() on a pipe nobody reads is left behind: the process is
    // ending (the caller ends it at once), and waiting for it is what the log must
    // never make the relay do.
    writer_.detach();
  }
}

void Log::Line(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_) return;
    if (queued_.size() + text.size() + 1 > capacity_) {
      ++dropped_;
      ++droppedUnsaid_;
      return;
    }
    queued_ += text;
    queued_ += '\n';
  }
  wake_.notify_one();
}

std::uint64_t Log::Dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

bool Log::Finish(int waitMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!finishing_) {
    finishing_ = true;
    wake_.notify_one();
  }
  return drained_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return ended_; });
}

void Log::Write() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queued_.empty() || droppedUnsaid_ > 0 || finishing_; });
    if (queued_.empty() && droppedUnsaid_ == 0) {
      if (!finishing_) continue;
      ended_ = true;
      drained_.notify_all();
      return;
    }
    std::string batch;
    batch.swap(queued_);
    if (droppedUnsaid_ > 0) {
      batch += "log: " + std::to_string(droppedUnsaid_) + " lines dropped (the log was not read)\n";
      droppedUnsaid_ = 0;
    }
    lock.unlock();
    std::size_t done = 0;
    while (done < batch.size()) {
      ssize_t n = ::write(fd_, batch.data() + done, batch.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 1000);
      } else {
        break;   // nobody to write to: the lines are lost, the relay goes on
      }
    }
    lock.lock();
  }
}

}  // namespace relay
