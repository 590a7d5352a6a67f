#include "plugin/angle_readout.h"

#include "plugin/readout_text.h"

namespace {

// Handles are used as returned: a null one simply makes the calls do nothing.
HWND g_box = nullptr;
HFONT g_font = nullptr;

// "ＭＳ Ｐゴシック" in code page 932.
constexpr char kFaceName[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | ES_READONLY;
static_assert(kBoxStyle == 0x50000800);

}  // namespace

void CreateAngleReadout(HWND parent, HINSTANCE instance) {
  g_font = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | DEFAULT_PITCH, kFaceName);
  g_box = CreateWindowExA(0, "EDIT", kReadoutLabelCp932, kBoxStyle, 8, 64, 80, 76, parent, nullptr, instance, nullptr);
  SendMessageA(g_box, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 0);
}

void SetAngleReadoutText(const char* text) { SendMessageA(g_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

void DeleteAngleReadoutFont() {
  DeleteObject(g_font);
  // The handle may be reused by another GDI object; never delete it twice.
  g_font = nullptr;
}
