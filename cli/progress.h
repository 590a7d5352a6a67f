#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// Frames done and their rate on one terminal line, with percent and time left
// when the input's size is known.
class Progress {
 public:
  Progress(std::FILE* terminal, uint64_t total_bytes);
  void Update(uint64_t frames, uint64_t bytes_done);
  // A total in other units than bytes (a media file's duration in
  // microseconds), which Update's second argument then counts.
  void SetTotal(uint64_t total) { total_bytes_ = total; }
  void Finish(uint64_t frames);
  // Ends a drawn line, so that a message that follows starts a line of its own.
  void EndLine();

 private:
  void Draw(uint64_t frames, uint64_t bytes_done);

  std::FILE* terminal_;
  uint64_t total_bytes_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  bool drawn_ = false;
};

// Whether the stream is a terminal, so that progress makes sense on it.
bool IsTerminal(std::FILE* stream);
