// Counts how many of something are on the stack: the count goes up for the life of
// the object, so a loop or a drawing can tell whether it is running inside itself.
#pragma once

class ScopedCount {
 public:
  explicit ScopedCount(int& n) : n_(n) { ++n_; }
  ~ScopedCount() { --n_; }
  ScopedCount(const ScopedCount&) = delete;
  ScopedCount& operator=(const ScopedCount&) = delete;

 private:
  int& n_;
};
