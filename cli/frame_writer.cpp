#include "frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "cli_error.h"

FrameWriter::FrameWriter(const NamedStream& out, int queued)
    : out_(out), queued_(queued < 1 ? 1 : static_cast<std::size_t>(queued)) {
  // Without a thread of its own (the system's limits), each frame is written
  // as it is handed over: slower, the same bytes.
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
  }
}

FrameWriter::~FrameWriter() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitFor(lock, 0);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FrameWriter::WaitFor(std::unique_lock<std::mutex>& lock, std::size_t unwritten) {
  changed_.wait(lock, [&] { return jobs_.size() <= unwritten; });
}

void FrameWriter::Write(const std::string& header, const uint8_t* pixels, std::size_t bytes, uint64_t frame) {
  if (!thread_.joinable()) {
    if (!error_.empty()) throw DataError(error_);
    error_ = WriteOne(Job{&header, pixels, bytes, frame});
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitFor(lock, queued_ - 1);
    if (!error_.empty()) throw DataError(error_);
    jobs_.push_back(Job{&header, pixels, bytes, frame});
  }
  changed_.notify_all();
}

void FrameWriter::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitFor(lock, 0);
  if (!error_.empty()) throw DataError(error_);
}

std::string FrameWriter::WriteOne(const Job& job) const {
  // Each frame leaves as it is done, so that a failed write names its frame.
  const bool written = std::fwrite(job.header->data(), 1, job.header->size(), out_.file) == job.header->size() &&
                       (job.bytes == 0 || std::fwrite(job.pixels, 1, job.bytes, out_.file) == job.bytes) &&
                       std::fflush(out_.file) == 0;
  if (written) return std::string();
  return "cannot write " + out_.name + " at frame " + std::to_string(job.frame) + ": " + std::strerror(errno);
}

void FrameWriter::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty()) return;
    const Job job = jobs_.front();
    const bool failed_before = !error_.empty();
    lock.unlock();
    const std::string error = failed_before ? std::string() : WriteOne(job);
    lock.lock();
    if (!error.empty()) error_ = error;
    jobs_.pop_front();
    changed_.notify_all();
  }
}
