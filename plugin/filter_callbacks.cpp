#include "filter_callbacks.h"

#include <optional>

#include "angle_readout.h"
#include "chroma_rotator.h"
#include "correction_setting.h"
#include "readout_text.h"

namespace {

// The host loads the module once and calls the callbacks one at a time, so the
// filter is one process-wide instance: its setting and table in one rotator.
// Made on first use (an empty optional is constant-initialized), so loading
// the module runs none of its code.
std::optional<ChromaRotator> g_rotator;
char g_readout_text[kReadoutTextSize];

ChromaRotator& Rotator() {
  if (!g_rotator) g_rotator.emplace();
  return *g_rotator;
}

// The setting comes from the first two track bars, as the host holds them.
void ReadCorrectionSetting(const FILTER* fp) {
  Rotator().SetSetting(CorrectionSettingFromTracks(fp->track[0], fp->track[1]));
}

}  // namespace

BOOL __cdecl func_proc(FILTER*, FILTER_PROC_INFO* fpip) {
  // Before looking at the frame: an empty frame still makes the table.
  Rotator().EnsureRotationCache();
  Rotator().RotateFrameChroma(YcFrameView{fpip->ycp_edit, fpip->w, fpip->h, fpip->max_w});
  return TRUE;
}

BOOL __cdecl func_init(FILTER* fp) {
  ReadCorrectionSetting(fp);
  CreateAngleReadout(fp->hwnd, fp->dll_hinst);
  return TRUE;
}

BOOL __cdecl func_exit(FILTER*) {
  DeleteAngleReadoutFont();
  Rotator().ReleaseRotationCache();
  return TRUE;
}

BOOL __cdecl func_update(FILTER* fp, int) {
  ReadCorrectionSetting(fp);
  FormatAngleReadout(Rotator().setting().tag, g_readout_text);
  SetAngleReadoutText(g_readout_text);
  return TRUE;
}

BOOL __cdecl func_WndProc(HWND, UINT message, WPARAM, LPARAM, void*, FILTER* fp) {
  if (message != WM_FILTER_CHANGE_ACTIVE) return FALSE;
  // Only exactly 1 means switched on.
  if (fp->exfunc->is_filter_active(fp) == 1) {
    Rotator().EnsureRotationCache();
  } else {
    Rotator().ReleaseRotationCache();
  }
  return FALSE;
}

BOOL __cdecl func_save_start(FILTER* fp, int, int, void*) {
  Rotator().EnsureRotationCache();
  ReadCorrectionSetting(fp);
  return TRUE;
}
