#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "cli/named_stream.h"
#include "threads/platform/worker_thread.h"

// Writes frames on a thread of its own, in order, so that the next frames are
// read and corrected while this one is written; up to `queued` frames wait
// their turn, which evens out the two sides' hiccups. A failed
// write is thrown (DataError naming the stream, the frame and the reason) by
// the next call after it; the frames after it are not written.
class FrameWriter {
 public:
  FrameWriter(const NamedStream& out, int queued);
  ~FrameWriter();  // waits for the frame in hand
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Waits while `queued` frames are not yet written, then hands over this one:
  // `header` (its FRAME line with the newline) and `pixels` must stay as they
  // are until `queued` more calls have returned.
  void Write(const std::string& header, const uint8_t* pixels, std::size_t bytes, uint64_t frame);
  // Waits until every frame handed over is written.
  void Finish();

 private:
  struct Job {
    const std::string* header;
    const uint8_t* pixels;
    std::size_t bytes;
    uint64_t frame;
  };
  void WaitFor(std::unique_lock<std::mutex>& lock, std::size_t unwritten);
  static void LoopMain(void* writer);
  void Loop();
  // 0, or the errno of the failed write. The message is made on the calling
  // thread, so that the writer's own thread takes no memory.
  int WriteOne(const Job& job) const;
  void ThrowIfFailed() const;

  const NamedStream& out_;
  const std::size_t queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;  // the front one is being written
  bool stopping_ = false;
  int error_ = 0;  // the first failure's errno
  uint64_t failed_frame_ = 0;
  WorkerThread thread_;  // none where the system would not make one
};
