#include "filter_callbacks.h"

#include "angle_readout.h"
#include "chroma_rotation.h"
#include "correction_setting.h"
#include "rotation_cache.h"

BOOL __cdecl func_proc(FILTER*, FILTER_PROC_INFO* fpip) {
  // Before looking at the frame: an empty frame still makes the table.
  EnsureRotationCache();
  RotateFrameChroma(YcFrameView{fpip->ycp_edit, fpip->w, fpip->h, fpip->max_w});
  return TRUE;
}

BOOL __cdecl func_init(FILTER* fp) {
  ReadCorrectionSetting(fp->track[0], fp->track[1]);
  CreateAngleReadout(fp->hwnd, fp->dll_hinst);
  return TRUE;
}

BOOL __cdecl func_exit(FILTER*) {
  DeleteAngleReadoutFont();
  ReleaseRotationCache();
  return TRUE;
}

BOOL __cdecl func_update(FILTER* fp, int) {
  ReadCorrectionSetting(fp->track[0], fp->track[1]);
  FormatAngleReadout(CurrentCorrectionSetting().tag);
  SetAngleReadoutText(ReadoutText());
  return TRUE;
}

BOOL __cdecl func_WndProc(HWND, UINT message, WPARAM, LPARAM, void*, FILTER* fp) {
  if (message != WM_FILTER_CHANGE_ACTIVE) return FALSE;
  // Only exactly 1 means switched on.
  if (fp->exfunc->is_filter_active(fp) == 1) {
    EnsureRotationCache();
  } else {
    ReleaseRotationCache();
  }
  return FALSE;
}

BOOL __cdecl func_save_start(FILTER* fp, int, int, void*) {
  EnsureRotationCache();
  ReadCorrectionSetting(fp->track[0], fp->track[1]);
  return TRUE;
}
