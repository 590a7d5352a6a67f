/*
 * Tallies passed and failed checks, prints failures as they occur, and turns the tally into an
 * exit code of 0 or 1.
 */
#pragma once

#include <cstdio>
#include <string>

// The test host's own tally: one line per failure, and the closing count.
class HostChecks {
 public:
  bool Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed_;
    } else {
      ++failed_;
      std::printf("FAILED: %s\n", what.c_str());
    }
    return ok;
  }
  // Both types must work with std::to_string as well as with ==, because the mismatch message is
  // compiled in even where the values are equal.
  template <typename A, typename B>
  bool Equal(const A& actual, const B& expected, const std::string& what) {
    const bool ok = actual == expected;
    if (!ok) {
      return Check(false, what + ": got " + std::to_string(actual) + ", want " + std::to_string(expected));
    }
    return Check(true, what);
  }
  void Section(const char* name) { std::printf("-- %s\n", name); }
  int Finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
  }

 private:
  int passed_ = 0;
  int failed_ = 0;
};
