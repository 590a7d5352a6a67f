/*
 * Hands frames from the calling thread to a writing thread through a queue of jobs. One mutex
 * guards the queue, the stop flag and the error, and one condition variable wakes both sides. A
 * job stays in the queue until its write has ended, so the queue's length counts the frames whose
 * buffers are still in use. Where no thread runs, Write does the writing itself.
 */
#include "cli/frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/platform/output_target.h"

FrameWriter::FrameWriter(const NamedStream& out, int queued)
    : out_(out), queued_(queued < 1 ? 1 : static_cast<std::size_t>(queued)) {
  // Without a thread of its own (the system's limits), each frame is written
  // as it is handed over: slower, the same bytes.
  thread_.Start(LoopMain, this);
}

FrameWriter::~FrameWriter() {
  if (!thread_.running()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The thread is told to stop only when the queue is empty; a failure still held here is not
    // thrown, as this is a destructor.
    WaitFor(lock, 0);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.Join();
}

void FrameWriter::WaitFor(std::unique_lock<std::mutex>& lock, std::size_t unwritten) {
  changed_.wait(lock, [&] { return jobs_.size() <= unwritten; });
}

void FrameWriter::ThrowIfFailed() const {
  if (error_ == 0) return;
  throw DataError("cannot write " + out_.name + " at frame " + std::to_string(failed_frame_) + ": " +
                  std::strerror(error_));
}

void FrameWriter::Write(const std::string& header, const uint8_t* pixels, std::size_t bytes, uint64_t frame) {
  if (!thread_.running()) {
    ThrowIfFailed();
    error_ = WriteOne(Job{&header, pixels, bytes, frame});
    // Set after a good write too, but read only when error_ is not 0.
    failed_frame_ = frame;
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // With queued_ at 3 this waits until at most 2 jobs are left, so that the new one makes 3. The
    // constructor keeps queued_ at 1 or more, or the subtraction would wrap.
    WaitFor(lock, queued_ - 1);
    ThrowIfFailed();
    jobs_.push_back(Job{&header, pixels, bytes, frame});
  }
  changed_.notify_all();
}

void FrameWriter::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitFor(lock, 0);
  ThrowIfFailed();
}

int FrameWriter::WriteOne(const Job& job) const {
  // Each frame leaves as it is done, so that a failed write names its frame.
  const bool written = std::fwrite(job.header->data(), 1, job.header->size(), out_.file) == job.header->size() &&
                       (job.bytes == 0 || std::fwrite(job.pixels, 1, job.bytes, out_.file) == job.bytes) &&
                       std::fflush(out_.file) == 0;
  if (written && out_.write_back) StartWriteBack(out_.file);
  return written ? 0 : (errno != 0 ? errno : EIO);
}

void FrameWriter::LoopMain(void* writer) { static_cast<FrameWriter*>(writer)->Loop(); }

void FrameWriter::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty()) return;
    const Job job = jobs_.front();
    const bool failed_before = error_ != 0;
    lock.unlock();
    // Runs without the lock, so that Write can add jobs meanwhile. After a failure the later jobs
    // are only taken off the queue, which still wakes whoever waits for it to shrink.
    const int error = failed_before ? 0 : WriteOne(job);
    lock.lock();
    if (error != 0) {
      error_ = error;
      failed_frame_ = job.frame;
    }
    jobs_.pop_front();
    changed_.notify_all();
  }
}
