#include "plugin/filter_callbacks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "plugin/angle_readout.h"
#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/float_environment.h"
#include "plugin/readout_text.h"
#include "yc/row_claims.h"

namespace {

// The host loads the module once and calls the callbacks one at a time, so the
// filter is one process-wide instance: its setting and memo in one rotator.
// Made on first use (an empty optional is constant-initialized), so loading
// the module runs none of its code.
std::optional<ChromaRotator> g_rotator;
char g_readout_text[kReadoutTextSize];
// From func_exit to a next func_init: no memo is made again.
bool g_exited = false;

// QUENLOR_CPU forces the CPU level, as for the quenlor command. The host
// cannot be told of a bad name, so one that is unknown or not on this CPU
// runs the fastest level instead.
CpuLevel LevelToRun() { return CpuLevelNamedOrFastest(std::getenv("QUENLOR_CPU")); }

// QUENLOR_MEMO=table walks every pixel in the memo's range through it, as
// the memo's own rule does, and QUENLOR_MEMO=direct none: for benchmarks
// that weigh the measured walk against both. Same pixels every way.
MemoUse MemoUseToRun() {
  const char* value = std::getenv("QUENLOR_MEMO");
  if (value != nullptr && std::strcmp(value, "table") == 0) return MemoUse::kEveryPixel;
  if (value != nullptr && std::strcmp(value, "direct") == 0) return MemoUse::kNone;
  return MemoUse::kMeasured;
}

ChromaRotator& Rotator() {
  if (!g_rotator) {
    g_rotator.emplace(LevelToRun());
    g_rotator->SetMemoUse(MemoUseToRun());
  }
  return *g_rotator;
}

// A frame this big is split into bands over the host's worker threads; a
// smaller one costs less on the calling thread than waking them
// (docs/performance.md).
constexpr int64_t kThreadsFromPixels = 1536 * 1024;

// One frame's work for the host's threads: each claims rows until none are
// left. Made before the host is asked, so that the threads only rotate.
struct FrameWork {
  const ChromaRotator* rotator;
  YcFrameView view;
  RowClaims claims;
};

// The host's threads are shared by every filter, and one that leaves its own
// rounding mode set must not change our pairs, nor the memo that keeps them.
void __cdecl RotateOnHostThread(int, int thread_num, void* param, void*) {
  ExactFloatEnvironment exact;
  auto& work = *static_cast<FrameWork*>(param);
  work.rotator->RotateClaimedRows(work.view, work.claims, RowsPerClaim(work.view.w, work.view.h, thread_num));
}

// The host's thread service, or null where it lends none.
auto HostThreads(const FILTER* fp) -> decltype(EXFUNC::exec_multi_thread_func) {
  return fp != nullptr && fp->exfunc != nullptr ? fp->exfunc->exec_multi_thread_func : nullptr;
}

// The setting comes from the first two track bars, as the host holds them.
void ReadCorrectionSetting(const FILTER* fp) {
  Rotator().SetSetting(CorrectionSettingFromTracks(fp->track[0], fp->track[1]));
}

}  // namespace

BOOL __cdecl func_proc(FILTER* fp, FILTER_PROC_INFO* fpip) {
  ExactFloatEnvironment exact;
  ChromaRotator& rotator = Rotator();
  // Before looking at the frame: an empty frame still makes the memo. Once
  // the host has said goodbye, a frame it still sends is computed directly,
  // so that nothing is held until an unload that may never come.
  if (!g_exited) rotator.EnsureRotationCache();
  const YcFrameView view{fpip->ycp_edit, fpip->w, fpip->h, fpip->max_w};
  const auto exec_multi_thread_func = HostThreads(fp);
  if (exec_multi_thread_func == nullptr || view.h < 2 || int64_t{view.w} * view.h < kThreadsFromPixels) {
    rotator.RotateFrameChroma(view);
    return TRUE;
  }
  FrameWork work{&rotator, view, RowClaims(view.h)};
  exec_multi_thread_func(RotateOnHostThread, &work, nullptr);
  // Rows no host thread claimed, as where the service ran fewer calls or
  // none, whatever it returned, are rotated here; normally there are none.
  rotator.RotateClaimedRows(view, work.claims, view.h);
  return TRUE;
}

BOOL __cdecl func_init(FILTER* fp) {
  ExactFloatEnvironment exact;
  g_exited = false;
  ReadCorrectionSetting(fp);
  CreateAngleReadout(fp->hwnd, fp->dll_hinst);
  return TRUE;
}

BOOL __cdecl func_exit(FILTER*) {
  g_exited = true;
  DeleteAngleReadoutFont();
  Rotator().ReleaseRotationCache();
  return TRUE;
}

BOOL __cdecl func_update(FILTER* fp, int) {
  ExactFloatEnvironment exact;
  ReadCorrectionSetting(fp);
  FormatAngleReadout(Rotator().setting().tag, g_readout_text);
  SetAngleReadoutText(g_readout_text);
  return TRUE;
}

BOOL __cdecl func_WndProc(HWND, UINT message, WPARAM, LPARAM, void*, FILTER* fp) {
  if (message != WM_FILTER_CHANGE_ACTIVE) return FALSE;
  // Only exactly 1 means switched on.
  if (fp->exfunc->is_filter_active(fp) == 1 && !g_exited) {
    Rotator().EnsureRotationCache();
  } else {
    Rotator().ReleaseRotationCache();
  }
  return FALSE;
}

BOOL __cdecl func_save_start(FILTER* fp, int, int, void*) {
  ExactFloatEnvironment exact;
  if (!g_exited) Rotator().EnsureRotationCache();
  ReadCorrectionSetting(fp);
  return TRUE;
}
