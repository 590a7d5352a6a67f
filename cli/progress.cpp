/*
 * Keeps one line on a terminal up to date while frames are processed, redrawn in place at most
 * every quarter second. The redraw timer starts at construction, so a run that ends before the
 * first redraw is due prints nothing: Finish and EndLine act only once a line has been drawn.
 */
#include "cli/progress.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
}  // namespace

Progress::Progress(std::FILE* terminal, uint64_t total_bytes)
    : terminal_(terminal), total_bytes_(total_bytes), start_(Clock::now()), last_draw_(start_) {}

void Progress::Update(uint64_t frames, uint64_t bytes_done) {
  const auto now = Clock::now();
  if (now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  Draw(frames, bytes_done);
}

void Progress::Finish(uint64_t frames) {
  if (!drawn_) return;
  Draw(frames, total_bytes_);
  EndLine();
}

void Progress::EndLine() {
  if (!drawn_) return;
  std::fputc('\n', terminal_);
  drawn_ = false;
}

void Progress::Draw(uint64_t frames, uint64_t bytes_done) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  const double fps = seconds > 0 ? frames / seconds : 0.0;
  std::fprintf(terminal_, "\r%llu frames, %.1f fps", static_cast<unsigned long long>(frames), fps);
  // An input that grows during the run has no known end: no percent then.
  if (total_bytes_ > 0 && bytes_done > 0 && bytes_done <= total_bytes_) {
    const double done = static_cast<double>(bytes_done) / static_cast<double>(total_bytes_);
    // Assumes the rest goes at the average pace so far: a quarter done after 10 seconds gives 10 *
    // 0.75 / 0.25 = 30 seconds left.
    const double left = done > 0 ? seconds * (1.0 - done) / done : 0.0;
    const long long left_s = static_cast<long long>(left + 0.5);
    std::fprintf(terminal_, ", %3.0f%%, %lld:%02lld left", done * 100.0, left_s / 60, left_s % 60);
  }
  // The carriage return erases nothing, so these blanks cover up to three characters left over
  // from a longer line.
  std::fputs("   ", terminal_);
  std::fflush(terminal_);
  drawn_ = true;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }
