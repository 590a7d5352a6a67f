// Plays the editor against the real Quenlor.auf: loads it, reads its record,
// gives it a settings window and drives its callbacks as the host does,
// checking every effect through Win32 itself.
//
//   test_host.exe Quenlor.auf          run the checks
//   test_host.exe --show Quenlor.auf   tell what the filter does, for a newcomer
//   test_host.exe --bench FOLDER REPS Quenlor.auf BEFORE.auf
//                                      the timings of scripts/bench-threads.sh
//   test_host.exe --sweep FOLDER REPS SPLIT_ALL.auf
//                                      where splitting a frame pays
//   test_host.exe --memo FOLDER REPS A.auf B.auf C.auf
//                                      the memo's matrix of scripts/bench-memo.sh
//                                      (three copies of Quenlor.auf)

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/windows/address_space.h"
#include "tests/common/caller_float_states.h"
#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "tests/common/windows/host_checks.h"
#include "tests/plugin/host_bench.h"
#include "plugin/host_filter.h"
#include "tests/plugin/host_threads.h"
#include "tests/common/known_rotations.h"
#include "tests/common/windows/load_cycles.h"
#include "tests/common/windows/refused_heap.h"

namespace {

// 96 MiB. Used as the exact growth in committed memory when the table is made, and as the block
// size an AddressSpaceHog is asked to deny.
constexpr std::size_t kTableBytes = 100663296;

// Code page 932 texts the filter must show.
const std::string kReadoutLabel = "\x95\xE2\x90\xB3\x8A\x70";  // "補正角"
const std::string kDegree = "\x81\x8B";                        // "°"
const std::string kFaceName = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

// Shared by all the checks below. Check also returns its condition, so a function can stop where
// its later steps would use a window or a record it did not get.
HostChecks checks;

// The host's service table, answering is_filter_active as the test says.
EXFUNC g_exfunc;
// A BOOL and not a bool, because one check answers 2 to see that the module takes TRUE alone as
// on.
BOOL g_active_answer = TRUE;
int g_active_calls = 0;
void* g_active_arg = nullptr;
// Counts the question and keeps its argument, so that a check can tell whether the module asked at
// all and with which record.
BOOL __cdecl IsFilterActive(void* fp) {
  ++g_active_calls;
  g_active_arg = fp;
  return g_active_answer;
}

// The host's threads as a test case names them: 0 leaves the entry null.
struct HostThreadsCase {
  const char* name;
  // The type is taken from the EXFUNC member itself, so a service with another signature does not
  // compile here.
  decltype(EXFUNC::exec_multi_thread_func) service;
  // Also the number of func calls expected for a frame that is split: 0 for the refusing service,
  // which is asked once but runs nothing.
  int threads;
};
// The order counts: the checks pick entry 0 to go back to no service, entry 3 for 7 threads and
// entry 5 for the refusal. Add new cases at the end or adjust those indices.
const HostThreadsCase kHostThreads[] = {
    {"no thread service", nullptr, 0},
    {"1 host thread", ExecMultiThreadFunc, 1},
    {"2 host threads", ExecMultiThreadFunc, 2},
    {"7 host threads", ExecMultiThreadFunc, 7},
    {"16 host threads", ExecMultiThreadFunc, 16},
    {"a service that refuses", RefuseThreads, 0},
};
// Changes the service table in place. The record points at that table, so the module sees the new
// entry at its next call without being told.
void UseHostThreads(const HostThreadsCase& c) {
  g_exfunc.exec_multi_thread_func = c.service;
  g_host_threads = c.threads;
}

// The storage behind the record's track pointer. It outlives every record that is given its
// address, including those of the module copies loaded later.
int g_track[2] = {0, 0};
// Static because the record keeps a pointer to it after FillHostFields has returned.
char g_dll_path[MAX_PATH];

// Goes through UTF-16, since Win32 converts between code pages that way. Lengths are passed
// explicitly, so no terminator is counted. 256 UTF-16 units need at most 768 bytes of UTF-8, which
// fit in the buffer; a failed conversion returns 0 and gives an empty string.
std::string ToUtf8(const std::string& cp932) {
  wchar_t wide[256];
  const int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), wide, 256);
  char utf8[1024];
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8, m);
}

// Reads at most 63 bytes and the terminator. For a control of this process GetWindowTextA sends
// WM_GETTEXT, so the result is what the box itself holds; a missing or empty text gives an empty
// string.
std::string WindowText(HWND window) {
  char text[64] = {};
  const int n = GetWindowTextA(window, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

// Called many times in one run. Registering the class fails from the second call on, which is
// harmless because the first registration stays valid until the process ends. The window has no
// WS_VISIBLE and so never appears; its size is the one the registration record asks for.
HWND CreateSettingsWindow() {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "QuenlorTestHostSettings";
  RegisterClassA(&window_class);
  return CreateWindowExA(0, window_class.lpszClassName, "Quenlor", WS_OVERLAPPEDWINDOW, 0, 0, 320, 106, nullptr,
                         nullptr, window_class.hInstance, nullptr);
}

// What a host writes into the record it got before calling back.
void FillHostFields(FILTER* fp, HWND settings, HMODULE module) {
  // Starts from an empty service table, so this call also drops a thread service chosen earlier. A
  // check that needs one calls UseHostThreads afterwards, as the session in CheckLoadCycles does.
  g_exfunc = EXFUNC{};
  g_exfunc.is_filter_active = IsFilterActive;
  g_exfunc.exec_multi_thread_func = nullptr;
  fp->track = g_track;
  fp->exfunc = &g_exfunc;
  fp->hwnd = settings;
  fp->dll_hinst = module;
  GetModuleFileNameA(module, g_dll_path, sizeof g_dll_path);
  fp->dll_path = g_dll_path;
}

// Only moves the host's track bars. The module takes the new values when func_update or
// func_save_start is called, so a check that leaves both out still sees the old setting.
void SetTracks(int coarse, int fine) {
  g_track[0] = coarse;
  g_track[1] = fine;
}

// The angle the filter's setting holds for these tracks, from the core the
// DLL is built from.
float AngleOf(int coarse, int fine) { return CorrectionSettingFromTracks(coarse, fine).angle; }

// A frame of the given pairs in two rows, with padding up to the stride and a
// row beyond the height; luma and padding carry markers that must survive.
struct HostFrame {
  // stride is the row length in pixels, not bytes, and is what the record calls max_w.
  int w, h, stride;
  std::vector<PIXEL_YC> pixels;
  FILTER_PROC_INFO info{};

  // Every row repeats the same pairs. Two pairs and two rows give stride 5 and 3 rows, 15 pixels
  // in all: pixel 6 is row 1, column 1 and visible, pixel 7 is padding, and pixels 10 to 14 are
  // the row beyond the height.
  HostFrame(const std::vector<ChromaPair>& pairs, int height = 2)
      : w(static_cast<int>(pairs.size())), h(height), stride(w + 3) {
    pixels.resize(static_cast<std::size_t>(stride) * (h + 1));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      const int col = static_cast<int>(k) % stride;
      // Each pixel's luma tells its own index, so a moved pixel shows as well as a changed one.
      // CheckFrame compares with 1000 + k unnarrowed, so a buffer may hold at most 31768 pixels
      // before the marker overflows 16 bits.
      const auto marker = static_cast<int16_t>(1000 + k);
      pixels[k] = col < w && static_cast<int>(k) / stride < h ? PIXEL_YC{marker, pairs[col].cb, pairs[col].cr}
                                                              : PIXEL_YC{marker, -7777, 7777};
    }
    // Points into this object's own vector. A copied HostFrame would still name the pixels of the
    // one it was copied from, so frames are built where they are used.
    info.ycp_edit = pixels.data();
    info.w = w;
    info.h = h;
    info.max_w = stride;
    info.max_h = h + 1;
  }
};

// Every visible pixel must hold `want` for its column; luma and the rest untouched.
void CheckFrame(const HostFrame& frame, const std::vector<ChromaPair>& want, const std::string& what) {
  // Wrong pixels are counted but only the first is described, so a frame that is wrong throughout
  // still gives a single line.
  int wrong = 0;
  std::string first;
  for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
    const int col = static_cast<int>(k) % frame.stride;
    const bool visible = col < frame.w && static_cast<int>(k) / frame.stride < frame.h;
    const PIXEL_YC& p = frame.pixels[k];
    // want is indexed by column alone, since all rows were filled alike; it needs one entry for
    // each column. Outside the visible part the padding marker must still be there.
    const ChromaPair expected = visible ? want[col] : ChromaPair{-7777, 7777};
    if (p.y != 1000 + static_cast<int>(k) || p.cb != expected.cb || p.cr != expected.cr) {
      if (wrong++ == 0) {
        first = "pixel " + std::to_string(k) + " is (" + std::to_string(p.cb) + ", " + std::to_string(p.cr) +
                "), want (" + std::to_string(expected.cb) + ", " + std::to_string(expected.cr) + ")";
      }
    }
  }
  checks.Check(wrong == 0, what + (wrong ? ": " + std::to_string(wrong) + " wrong pixels, " + first : ""));
}

// Both values are cast before the subtraction because a freed table makes the difference negative,
// which an unsigned size would turn into a huge number.
long long CommittedChange(std::size_t before) {
  return static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(before);
}

// The message carries no state: the module learns it by calling is_filter_active. The answer must
// therefore be in place before the message is sent.
void SwitchActive(FILTER* fp, BOOL answer) {
  g_active_answer = answer;
  fp->func_WndProc(fp->hwnd, WM_FILTER_CHANGE_ACTIVE, 0, 0, nullptr, fp);
}

// Has to run on the record as the module left it, before FillHostFields, because it expects the
// host's fields to be null.
void CheckRegistration(FILTER_DLL* table) {
  checks.Section("registration record");
  checks.Equal(table->flag, 0x00044000, "flag");
  checks.Equal(table->x, 320, "x");
  checks.Equal(table->y, 106, "y");
  checks.Check(table->name && std::string(table->name) == "Quenlor", "name");
  checks.Equal(table->track_n, 2, "track_n");
  checks.Check(table->track_name && std::string(table->track_name[0]) == "\x90\x46\x8D\x87\x82\xA2",
               "first track name is the code page 932 bytes of 色合い");
  checks.Check(table->track_name && std::string(table->track_name[1]) == "\x94\xF7\x92\xB2\x90\xAE",
               "second track name is the code page 932 bytes of 微調整");
  checks.Check(table->track_default && table->track_default[0] == 0 && table->track_default[1] == 0, "defaults 0, 0");
  checks.Check(table->track_s && table->track_s[0] == -180 && table->track_s[1] == -200, "lower bounds -180, -200");
  checks.Check(table->track_e && table->track_e[0] == 180 && table->track_e[1] == 200, "upper bounds 180, 200");
  checks.Equal(table->check_n, 0, "check_n");
  checks.Check(!table->check_name && !table->check_default, "no check arrays");
  checks.Check(table->func_proc && table->func_init && table->func_exit && table->func_update && table->func_WndProc &&
                   table->func_save_start,
               "six callbacks present");
  checks.Check(!table->func_save_end, "func_save_end null");
  checks.Check(!table->track && !table->check && !table->ex_data_ptr && table->ex_data_size == 0,
               "track, check and extended data empty");
  // The version is pasted into the literal at compile time, so this host and the module must be
  // built with the same QUENLOR_VERSION.
  checks.Check(table->information && std::string(table->information) == "Quenlor version " QUENLOR_VERSION,
               "information string");
  checks.Check(!table->exfunc && !table->hwnd && !table->dll_hinst, "host fields empty before the host fills them");
  // Compared as raw bytes from ex_data_def to the end of the structure, so that fields are covered
  // without being named, and so is any padding between them.
  const auto* bytes = reinterpret_cast<const unsigned char*>(table);
  bool later_zero = true;
  for (std::size_t k = offsetof(FILTER, ex_data_def); k < sizeof(FILTER); ++k) later_zero &= bytes[k] == 0;
  checks.Check(later_zero, "every field from ex_data_def on is zero");
}

// What the module owns in its record: everything but the host's fields.
std::vector<unsigned char> ModuleOwnedBytes(const FILTER_DLL* table) {
  // Works on a copy, so the record in use keeps its host fields. The five cleared here are those
  // FillHostFields sets; left in, they would differ between the snapshot taken before it and the
  // one taken at the end.
  FILTER copy = *table;
  copy.track = nullptr;
  copy.exfunc = nullptr;
  copy.hwnd = nullptr;
  copy.dll_hinst = nullptr;
  copy.dll_path = nullptr;
  std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(&copy),
                                   reinterpret_cast<unsigned char*>(&copy) + sizeof copy);
  // The structure holds only pointers to these texts. Their contents are added so that a string
  // rewritten in place is noticed although its address is the same.
  const std::string strings =
      std::string(table->name) + "|" + table->track_name[0] + "|" + table->track_name[1] + "|" + table->information;
  bytes.insert(bytes.end(), strings.begin(), strings.end());
  // The track arrays are behind pointers too, so their values are added in the same way: three
  // ints for each of the two tracks.
  for (int k = 0; k < 2; ++k) {
    for (int v : {table->track_default[k], table->track_s[k], table->track_e[k]}) {
      bytes.insert(bytes.end(), reinterpret_cast<unsigned char*>(&v), reinterpret_cast<unsigned char*>(&v) + 4);
    }
  }
  return bytes;
}

// The known pairs, one frame per setting.
struct KnownFrame {
  int16_t tag;
  // in and out run in step: out[k] is the expected result for in[k], and k becomes the column in a
  // HostFrame.
  std::vector<ChromaPair> in, out;
};

// Groups the flat list by tag, keeping the order in which tags first appear. Three rotations with
// tags 125, -5, 125 give two frames: 125 with two columns and -5 with one. A setting is then
// checked with one func_proc call for all its pairs.
std::vector<KnownFrame> KnownFrames() {
  std::vector<KnownFrame> frames;
  for (const KnownRotation& known : kKnownRotations) {
    auto frame = std::find_if(frames.begin(), frames.end(), [&](const KnownFrame& f) { return f.tag == known.tag; });
    if (frame == frames.end()) frame = frames.insert(frames.end(), KnownFrame{known.tag, {}, {}});
    frame->in.push_back(known.in);
    frame->out.push_back(known.out);
  }
  return frames;
}

// Must come before CheckReadout, whose func_init would end the state tested here. The module has
// its host fields by now but has not been started.
void CheckOutOfOrderCalls(FILTER* fp) {
  checks.Section("calls out of the host's order");
  SetTracks(90, 0);
  checks.Equal(fp->func_update(fp, 0), TRUE, "func_update before func_init returns TRUE");
  HostFrame frame({{0, 100}});
  fp->func_proc(fp, &frame.info);
  CheckFrame(frame, {{-99, 0}}, "the setting read by that func_update is used");
  // The same record is started and used after this, so an exit without a start must not leave the
  // module unusable.
  checks.Equal(fp->func_exit(fp), TRUE, "func_exit without func_init returns TRUE");
}

// Its func_init is the one the later checks live on: they use the box and the table until
// CheckExit shuts the filter down.
void CheckReadout(FILTER* fp, HWND settings) {
  checks.Section("angle readout");
  SetTracks(0, 0);
  checks.Equal(fp->func_init(fp), TRUE, "func_init returns TRUE");
  HWND box = FindWindowExA(settings, nullptr, "EDIT", nullptr);
  if (!checks.Check(box != nullptr, "an EDIT child of the settings window")) return;
  char class_name[16] = {};
  GetClassNameA(box, class_name, sizeof class_name);
  checks.Check(lstrcmpiA(class_name, "EDIT") == 0, "its class is EDIT");
  const LONG style = GetWindowLongA(box, GWL_STYLE);
  // WS_CHILD, WS_VISIBLE and ES_READONLY together: 0x40000000 + 0x10000000 + 0x800. The mask is
  // compared with itself because a plain test for non-zero would pass with one of them set.
  checks.Check((style & 0x50000800) == 0x50000800, "child, visible, read-only");
  checks.Check((style & (WS_BORDER | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE)) == 0,
               "no border, tab stop, scroll bar, and single-line");
  checks.Equal(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0, "no sunken edge");
  RECT rect;
  GetWindowRect(box, &rect);
  // A RECT is passed as two points, its corners. This turns the screen coordinates of
  // GetWindowRect into the settings window's client coordinates, which do not depend on where that
  // window stands.
  MapWindowPoints(HWND_DESKTOP, settings, reinterpret_cast<POINT*>(&rect), 2);
  checks.Check(rect.left == 8 && rect.top == 64, "at 8,64 in the settings window");
  checks.Check(rect.right - rect.left == 80 && rect.bottom - rect.top == 76, "80 x 76");
  checks.Check(WindowText(box) == kReadoutLabel, "shows 補正角 after func_init");

  HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  LOGFONTA logfont = {};
  // GetObjectA returns the number of bytes it wrote, so a full LOGFONTA proves that the handle is
  // a live font and that the fields compared below are filled.
  checks.Check(font && GetObjectA(font, sizeof logfont, &logfont) == sizeof logfont, "its font is a real font");
  checks.Equal(logfont.lfHeight, 12L, "font height");
  checks.Equal(logfont.lfWeight, 400L, "font weight");
  checks.Equal(int{logfont.lfCharSet}, 128, "font charset");
  checks.Equal(int{logfont.lfQuality}, 2, "font quality");
  checks.Equal(int{logfont.lfPitchAndFamily}, 0x30, "font pitch and family");
  checks.Check(std::string(logfont.lfFaceName) == kFaceName, "font face is ＭＳ Ｐゴシック");

  SetTracks(12, 5);
  checks.Equal(fp->func_update(fp, 0), TRUE, "func_update returns TRUE");
  checks.Check(WindowText(box) == kReadoutLabel + " 12.5" + kDegree, "shows 補正角 12.5° after 12 and 5");
  // The coarse track counts whole degrees and the fine one tenths: -180 and -200 give -180 - 20 =
  // -200.0, the lowest angle the track bounds allow.
  SetTracks(-180, -200);
  fp->func_update(fp, 1);
  checks.Check(WindowText(box) == kReadoutLabel + " -200.0" + kDegree, "shows 補正角 -200.0° after -180 and -200");
}

void CheckFrames(FILTER* fp) {
  for (const HostThreadsCase& threads : kHostThreads) {
    checks.Section((std::string("frames, ") + threads.name).c_str());
    UseHostThreads(threads);
    for (const KnownFrame& c : KnownFrames()) {
      // Division truncates towards zero and the remainder keeps the sign, so tag -177 gives tracks
      // -17 and -7, which add up to -17.7 again. The fine track alone carries the sign of a tag
      // such as -5.
      SetTracks(c.tag / 10, c.tag % 10);
      fp->func_update(fp, 0);
      const std::string name = "tracks " + std::to_string(c.tag / 10) + ", " + std::to_string(c.tag % 10);
      // func_update is called once for both passes, so the second meets the same pairs under an
      // unchanged setting and can be answered from what the first one stored.
      for (const char* pass : {" (computed)", " (from the table)"}) {
        // func_proc corrects in place, so each pass needs the original pairs in a fresh frame.
        HostFrame frame(c.in);
        checks.Equal(fp->func_proc(fp, &frame.info), TRUE, "func_proc returns TRUE");
        CheckFrame(frame, c.out, name + pass);
      }
    }
    SwitchActive(fp, FALSE);  // the next case starts without a table
  }
  UseHostThreads(kHostThreads[0]);
}

// SplitMix64: the same frames on every run.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A frame in the host's buffer, with luma and the padding past the width and
// past the height carrying values that must survive.
struct BigFrame {
  const char* shape;
  int w, h, stride;
  std::vector<PIXEL_YC> pixels;
};

// Pairs from a palette (the table's edges, pairs outside it, (0, 0), random
// ones: many threads meet each pair at once), or every pixel a random pair.
BigFrame MakeBigFrame(const char* shape, int w, int h, int stride, uint64_t seed, bool palette) {
  // One generator feeds first the palette and then the pixels, so a seed fixes the whole frame.
  // Changing how many numbers are drawn before a pixel changes all the pixels from there on.
  uint64_t state = seed;
  // (2047, -2048) and (-2048, 2047) lie on the table's edge, while 2048 and -2049 are one step
  // past it on either side. The last pair holds the extremes of 16 bits.
  std::vector<ChromaPair> pairs = {{0, 0}, {2047, -2048}, {-2048, 2047}, {2048, 5}, {-2049, -7}, {32767, -32768}};
  while (pairs.size() < 3000) {
    const uint64_t r = NextRandom(state);
    // Gives -2100 to 2099, a little wider than the table's -2048 to 2047, so that some of the
    // random pairs fall outside it.
    pairs.push_back(ChromaPair{static_cast<int16_t>(static_cast<int>(r % 4200) - 2100),
                               static_cast<int16_t>(static_cast<int>((r >> 20) % 4200) - 2100)});
  }
  BigFrame frame{shape, w, h, stride, std::vector<PIXEL_YC>(static_cast<std::size_t>(stride) * (h + 1))};
  for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
    const uint64_t r = NextRandom(state);
    const bool visible = static_cast<int>(k % stride) < w && static_cast<int>(k / stride) < h;
    // Without the palette the components stay within -2048 to 2047. The subtraction wraps in
    // unsigned arithmetic and the cast to 16 bits brings the negative value back: a remainder of 5
    // becomes -2043.
    ChromaPair pair =
        palette ? pairs[r % pairs.size()]
                : ChromaPair{static_cast<int16_t>(r % 4096 - 2048), static_cast<int16_t>((r >> 16) % 4096 - 2048)};
    if (!visible) pair = ChromaPair{-7777, 7777};
    // Luma takes the top 16 bits of the number, which the random pairs do not use. Padding gets
    // random luma as well, so AsComputed compares it with the source frame and not with a fixed
    // marker.
    frame.pixels[k] = PIXEL_YC{static_cast<int16_t>(r >> 48), pair.cb, pair.cr};
  }
  return frame;
}

// The module splits a frame of at least this many pixels and two rows.
constexpr long long kSplitFromPixels = 1536 * 1024;

// The pixels come separately from the frame: callers correct a copy and keep the original to
// compare with. The result points into that vector, which must not be resized or destroyed while
// the record is used.
FILTER_PROC_INFO InfoOf(std::vector<PIXEL_YC>& pixels, const BigFrame& frame) {
  FILTER_PROC_INFO info{};
  info.ycp_edit = pixels.data();
  info.w = frame.w;
  info.h = frame.h;
  info.max_w = frame.stride;
  info.max_h = frame.h + 1;
  return info;
}

// Whether the frame's every pixel is as computed directly, luma and the
// padding untouched; every 7th pixel is checked.
bool AsComputed(const BigFrame& frame, const std::vector<PIXEL_YC>& out, float angle) {
  // Needs out to be as long as the frame's own buffer. The stepping runs over the whole buffer and
  // so takes in padding and the extra row, where the pixel must equal the source.
  for (std::size_t k = 0; k < frame.pixels.size(); k += 7) {
    const PIXEL_YC& in = frame.pixels[k];
    const bool visible = static_cast<int>(k % frame.stride) < frame.w && static_cast<int>(k / frame.stride) < frame.h;
    const ChromaPair want = visible ? RotateChroma(in.cb, in.cr, angle) : ChromaPair{in.cb, in.cr};
    if (out[k].y != in.y || out[k].cb != want.cb || out[k].cr != want.cr) return false;
  }
  return true;
}

// Frames big enough to be split, and one that is not, of every awkward
// shape, through the host's threads at each count: a new setting (every
// thread fills slots, meeting the same pairs), the same again (from the
// table), and another; each gives the bytes the frame gets without the
// service, which equal the direct computation; and while no table can be
// had.
void CheckHostThreads(FILTER* fp) {
  checks.Section("the host's worker threads");
  // Against the limit of 1572864 pixels: 641 x 2459 = 1576219 is just above it, 1280 x 1024 =
  // 1310720 is below, and 1600000 x 1 is large enough but has a single row. With 5 rows and 7 or
  // 16 threads there are fewer rows than threads; 15 rows are fewer than 16.
  std::vector<BigFrame> frames;
  frames.push_back(MakeBigFrame("1920 x 1080", 1920, 1080, 1920, 1, true));
  frames.push_back(MakeBigFrame("641 x 2459, stride 700", 641, 2459, 700, 2, true));
  frames.push_back(MakeBigFrame("1 x 1600000, stride 3", 1, 1600000, 3, 3, true));
  frames.push_back(MakeBigFrame("1600000 x 1", 1600000, 1, 1600001, 4, true));
  frames.push_back(MakeBigFrame("320001 x 5, stride 320004", 320001, 5, 320004, 5, true));
  frames.push_back(MakeBigFrame("110003 x 15", 110003, 15, 110003, 6, true));
  frames.push_back(MakeBigFrame("1280 x 1024 (too small to split)", 1280, 1024, 1280, 7, true));
  frames.push_back(MakeBigFrame("1283 x 1231 of random pairs", 1283, 1231, 1290, 8, false));
  // The first two are equal on purpose: the second round finds the pairs of the first already
  // stored. The third must not be answered with values kept from the first two.
  const int settings[][2] = {{12, 5}, {12, 5}, {-179, -7}};
  // What every frame gets without the service, checked against the direct
  // computation, then what it gets with each.
  std::vector<std::vector<PIXEL_YC>> want;
  // The baseline is made with no service and no table, so its first setting starts from an empty
  // memo as it does in the runs compared with it.
  UseHostThreads(kHostThreads[0]);
  SwitchActive(fp, FALSE);
  for (const BigFrame& frame : frames) {
    for (const auto& tracks : settings) {
      SetTracks(tracks[0], tracks[1]);
      fp->func_update(fp, 0);
      // A copy, since func_proc writes over its input and the same frame is needed for the next
      // setting.
      std::vector<PIXEL_YC> pixels = frame.pixels;
      FILTER_PROC_INFO info = InfoOf(pixels, frame);
      fp->func_proc(fp, &info);
      want.push_back(pixels);
    }
    // want.back() is the result of the last setting, which is why the angle is that of -179 and
    // -7. The earlier settings are compared only between runs with and without the service.
    checks.Check(AsComputed(frame, want.back(), AngleOf(-179, -7)),
                 std::string(frame.shape) + " without the service: every 7th pixel as computed directly");
  }
  for (const HostThreadsCase& threads : kHostThreads) {
    // The case without a service made the baseline above, so comparing it again would show
    // nothing.
    if (threads.service == nullptr) continue;
    UseHostThreads(threads);
    SwitchActive(fp, FALSE);
    // Walks through want in the order it was filled, frames outside and settings inside. Both
    // loops must keep that order.
    std::size_t k = 0;
    for (const BigFrame& frame : frames) {
      // Repeats the module's own rule, so a change to that rule needs one here and in
      // kSplitFromPixels. The product is taken in long long.
      const bool split = frame.h > 1 && static_cast<long long>(frame.w) * frame.h >= kSplitFromPixels;
      for (const auto& tracks : settings) {
        SetTracks(tracks[0], tracks[1]);
        fp->func_update(fp, 0);
        std::vector<PIXEL_YC> pixels = frame.pixels;
        FILTER_PROC_INFO info = InfoOf(pixels, frame);
        g_service_calls = 0;
        g_thread_calls = 0;
        checks.Equal(fp->func_proc(fp, &info), TRUE, "func_proc returns TRUE");
        const std::string what = std::string(frame.shape) + ", " + threads.name + ", tracks " +
                                 std::to_string(tracks[0]) + ", " + std::to_string(tracks[1]);
        // All bytes are compared, luma, padding and extra row included. Together with the sampled
        // check of the baseline this ties the split frames to the direct computation.
        checks.Check(std::memcmp(pixels.data(), want[k++].data(), pixels.size() * sizeof(PIXEL_YC)) == 0,
                     what + ": the same bytes as without the service");
        // A split frame makes exactly one request, even for a service with 1 thread or one that
        // refuses. After a refusal no func call is counted, yet the bytes above must be right, so
        // the module has to do the work itself.
        checks.Check(g_service_calls == (split ? 1 : 0) && g_thread_calls == (split ? threads.threads : 0),
                     what + (split ? ": one request, func on every thread" : ": corrected without the service"));
      }
    }
  }
  SwitchActive(fp, FALSE);
  // Without the table (no memory for it), split as well.
  const BigFrame& big = frames[0];
  // 7 threads and the refusal: without a table the frame must be right both when it is shared out
  // and when it falls back to the calling thread.
  for (const HostThreadsCase& threads : {kHostThreads[3], kHostThreads[5]}) {
    UseHostThreads(threads);
    std::vector<PIXEL_YC> pixels = big.pixels;
    FILTER_PROC_INFO info = InfoOf(pixels, big);
    g_service_calls = 0;
    {
      // Holds the address space for this one call. The table was given back just before, so
      // func_proc has to ask for a new one and cannot get it.
      AddressSpaceHog hog(kTableBytes);
      fp->func_proc(fp, &info);
    }
    const std::string what = std::string(big.shape) + " without a table, " + threads.name;
    checks.Check(g_service_calls == 1, what + ": split");
    // The setting is still the last of the loops above, -179 and -7, because no func_update has
    // been called since.
    checks.Check(AsComputed(big, pixels, AngleOf(-179, -7)), what + ": every 7th pixel as computed directly");
    // Returns to the state without a table before the next service is tried under a new hog.
    SwitchActive(fp, FALSE);
  }
  UseHostThreads(kHostThreads[0]);
}

void CheckTableLifecycle(FILTER* fp) {
  checks.Section("table lifecycle");
  // Starts without a table, whatever the checks before left, so that the growth measured next is
  // the table alone.
  SwitchActive(fp, FALSE);
  std::size_t before = CommittedPrivateBytes();
  // One pair and height 0 give a buffer of one row of 4 pixels, all of them beyond the height.
  // CheckFrame therefore expects markers everywhere and never looks at the pair.
  HostFrame empty({{5, 5}}, 0);
  checks.Equal(fp->func_proc(fp, &empty.info), TRUE, "func_proc on an empty frame returns TRUE");
  checks.Equal(CommittedChange(before), static_cast<long long>(kTableBytes), "an empty frame makes the table");
  CheckFrame(empty, {{5, 5}}, "an empty frame changes no pixel");

  g_active_calls = 0;
  SwitchActive(fp, FALSE);
  checks.Check(g_active_calls == 1 && g_active_arg == fp, "is_filter_active asked with the record it got");
  before = CommittedPrivateBytes();
  SwitchActive(fp, TRUE);
  checks.Equal(CommittedChange(before), static_cast<long long>(kTableBytes), "switching on makes the table at once");
  SwitchActive(fp, TRUE);
  checks.Equal(CommittedChange(before), static_cast<long long>(kTableBytes), "switching on again keeps it");
  // Comes while the table exists, so a module that took any non-zero answer as on would keep it
  // and the change would stay at 96 MiB.
  SwitchActive(fp, 2);
  checks.Equal(CommittedChange(before), 0LL, "is_filter_active returning 2 counts as off");
  SwitchActive(fp, TRUE);
  SwitchActive(fp, FALSE);
  checks.Equal(CommittedChange(before), 0LL, "switching off gives the table back");

  g_active_calls = 0;
  // The two neighbours of WM_FILTER_CHANGE_ACTIVE catch a comparison that is off by one or tests a
  // range. The table is absent at this point, so making one would show in the committed bytes.
  for (UINT message : {UINT{WM_PAINT}, UINT{WM_COMMAND}, WM_FILTER_CHANGE_ACTIVE - 1, WM_FILTER_CHANGE_ACTIVE + 1}) {
    checks.Equal(fp->func_WndProc(fp->hwnd, message, 1, 2, nullptr, fp), FALSE, "other message returns FALSE");
  }
  checks.Check(g_active_calls == 0 && CommittedChange(before) == 0, "other messages do nothing");
  // The loop ran with the answer left at FALSE. Setting it to TRUE makes the real message switch
  // the filter on, and the SwitchActive below takes the table away again before saving is tested.
  g_active_answer = TRUE;
  checks.Equal(fp->func_WndProc(fp->hwnd, WM_FILTER_CHANGE_ACTIVE, 0, 0, nullptr, fp), FALSE,
               "WM_FILTER_CHANGE_ACTIVE returns FALSE");
  SwitchActive(fp, FALSE);

  checks.Section("saving");
  HWND box = FindWindowExA(fp->hwnd, nullptr, "EDIT", nullptr);
  const std::string readout = WindowText(box);
  g_active_calls = 0;
  // No func_update follows, so the new angle can reach the frame below only through
  // func_save_start, while the readout must keep the old one.
  SetTracks(90, 0);
  before = CommittedPrivateBytes();
  checks.Equal(fp->func_save_start(fp, 0, 100, nullptr), TRUE, "func_save_start returns TRUE");
  checks.Equal(CommittedChange(before), static_cast<long long>(kTableBytes), "saving makes the table");
  checks.Equal(g_active_calls, 0, "without asking the host");
  checks.Check(WindowText(box) == readout, "the readout is left as it was");
  HostFrame frame({{0, 100}});
  fp->func_proc(fp, &frame.info);
  CheckFrame(frame, {{-99, 0}}, "saving reads the setting afresh");
  SwitchActive(fp, FALSE);
}

// The order is: give the table back, take the address space, send two frames, release it, send a
// third. The first two must be computed directly, and the third shows that a failed attempt does
// not stop later ones.
void CheckWithoutMemory(FILTER* fp) {
  checks.Section("no memory for the table");
  SetTracks(12, 5);
  fp->func_update(fp, 0);
  SwitchActive(fp, FALSE);
  std::vector<ChromaPair> pairs, direct;
  for (int k = 0; k < 64; ++k) {
    // Runs from (-2000, 1900) at k = 0 to (1843, -1817) at k = 63. All the pairs lie within the
    // table's range, so it is the missing memory and not the pair that forces the direct way.
    pairs.push_back(ChromaPair{static_cast<int16_t>(k * 61 - 2000), static_cast<int16_t>(1900 - k * 59)});
    direct.push_back(RotateChroma(pairs.back().cb, pairs.back().cr, AngleOf(12, 5)));
  }
  // Built before the address space is taken, so that their own buffers need no memory then and do
  // not count in the measured change.
  HostFrame first(pairs), second(pairs), after(pairs);
  std::size_t before = 0;
  {
    AddressSpaceHog hog(kTableBytes);
    // Proves the premise first: if a block of the table's size could still be had, the checks
    // after it would say nothing about a refusal.
    void* probe = VirtualAlloc(nullptr, kTableBytes, MEM_COMMIT, PAGE_READWRITE);
    checks.Check(probe == nullptr, "no 96 MiB block is left");
    if (probe) VirtualFree(probe, 0, MEM_RELEASE);
    // Measured while the hog is in place, so whatever it commits itself is not taken for the
    // module's.
    before = CommittedPrivateBytes();
    checks.Equal(fp->func_proc(fp, &first.info), TRUE, "func_proc without memory returns TRUE");
    fp->func_proc(fp, &second.info);
    checks.Equal(CommittedChange(before), 0LL, "no table is made");
  }
  CheckFrame(first, direct, "a frame without the table equals the direct computation");
  CheckFrame(second, direct, "and so does the next");
  // Measured afresh now that the hog is gone; the value from inside the block no longer fits.
  before = CommittedPrivateBytes();
  fp->func_proc(fp, &after.info);
  checks.Equal(CommittedChange(before), static_cast<long long>(kTableBytes),
               "once memory is back the next frame makes it");
  CheckFrame(after, direct, "with the same pixels");
  SwitchActive(fp, FALSE);
}

void CheckSwitchCycles(FILTER* fp) {
  checks.Section("switching on and off");
  // CheckWithoutMemory left the filter off, so this is the level without a table, and each cycle
  // below must come back to it.
  const std::size_t before = CommittedPrivateBytes();
  for (int k = 0; k < 200; ++k) {
    SwitchActive(fp, TRUE);
    SwitchActive(fp, FALSE);
  }
  checks.Equal(CommittedChange(before), 0LL, "200 cycles leave committed memory where it was");
}

void CheckExit(FILTER* fp) {
  checks.Section("shut-down");
  // Makes sure there is a table to lose; the shut-down must then lower committed memory by its
  // whole size.
  SwitchActive(fp, TRUE);
  HWND box = FindWindowExA(fp->hwnd, nullptr, "EDIT", nullptr);
  // Fetched before func_exit, while the box still has a valid font to name. GetObjectType returns
  // 0 for a handle that has been deleted.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  const std::size_t before = CommittedPrivateBytes();
  checks.Equal(fp->func_exit(fp), TRUE, "func_exit returns TRUE");
  checks.Equal(GetObjectType(font), DWORD{0}, "the font is deleted");
  checks.Check(IsWindow(box), "the box is left to the host's window");
  checks.Equal(CommittedChange(before), -static_cast<long long>(kTableBytes), "the table is given back");

  // A host that still sends frames, saves or switches on after func_exit:
  // the frames are right and nothing is made that only an unload would give back.
  SetTracks(12, 5);
  fp->func_update(fp, 0);
  const std::vector<ChromaPair> pairs = {{100, -200}, {2047, -2048}, {-5, 3000}};
  std::vector<ChromaPair> want;
  for (const ChromaPair& p : pairs) want.push_back(RotateChroma(p.cb, p.cr, AngleOf(12, 5)));
  HostFrame late(pairs);
  // Taken after the pairs, the expected values and the frame are allocated, so that they are not
  // counted as something made after the shut-down.
  const std::size_t after_exit = CommittedPrivateBytes();
  checks.Equal(fp->func_proc(fp, &late.info), TRUE, "func_proc after func_exit returns TRUE");
  checks.Equal(fp->func_save_start(fp, 0, 1, nullptr), TRUE, "func_save_start after func_exit returns TRUE");
  SwitchActive(fp, TRUE);
  checks.Equal(CommittedChange(after_exit), 0LL, "no table after func_exit: not by a frame, saving or switching on");
  CheckFrame(late, want, "a frame after func_exit is computed directly");
  // A host that starts the filter again gets it as at first.
  fp->func_init(fp);
  HostFrame again(pairs);
  fp->func_proc(fp, &again.info);
  checks.Equal(CommittedChange(after_exit), static_cast<long long>(kTableBytes),
               "after func_init again a frame makes it");
  CheckFrame(again, want, "with the same pixels");
  fp->func_exit(fp);
  checks.Equal(CommittedChange(after_exit), 0LL, "and the next func_exit gives it back");
}

// The record of a fresh copy of the module; null where it did not load.
FILTER* RecordOfCopy(const RefusedHeapModule& copy) {
  if (copy.handle() == nullptr) return nullptr;
  // GetProcAddress returns a function pointer of an unrelated type; going through void* makes the
  // cast to the real signature explicit and keeps compilers from warning about it.
  auto get_table =
      reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void*>(GetProcAddress(copy.handle(), "GetFilterTable")));
  return get_table != nullptr ? get_table() : nullptr;
}

// The heap refuses a fresh module's allocations from the k-th on, from its
// start-up to its shut-down: every callback returns, and frames come out
// right (the table is not the heap's).
void CheckExhaustedHeap(const char* path) {
  checks.Section("an exhausted heap");
  std::vector<ChromaPair> pairs, want;
  for (int k = 0; k < 64; ++k) {
    pairs.push_back(ChromaPair{static_cast<int16_t>(k * 61 - 2000), static_cast<int16_t>(1900 - k * 59)});
    want.push_back(RotateChroma(pairs.back().cb, pairs.back().cr, AngleOf(12, 5)));
  }
  // Read again by the loop's condition on every pass, so the bound of 1 that holds at first grows
  // once the counting pass has set it.
  long calls = 0;
  // k = 0 refuses nothing and counts the allocations.
  for (long k = 0; k <= calls + 1; ++k) {
    // A new copy in each pass, so that nothing an earlier pass allocated or failed to allocate is
    // still there. It is released at the end of the pass, after the settings window is destroyed.
    const RefusedHeapModule copy(path, "quenlor-heap-test.auf");
    FILTER* fp = RecordOfCopy(copy);
    if (!checks.Check(fp != nullptr, "a fresh copy of the module loads")) return;
    HWND settings = CreateSettingsWindow();
    FillHostFields(fp, settings, copy.handle());
    SetTracks(12, 5);
    // Set only after the copy is loaded and its host fields are filled: the callbacks are what is
    // tested, not the loading.
    RefusedHeapModule::RefuseFrom(k);
    // The calls are joined with &&, so one that fails keeps those after it from running. Their
    // frames then stay uncorrected and are reported too.
    bool all_true = fp->func_init(fp) == TRUE && fp->func_update(fp, 0) == TRUE;
    HostFrame computed(pairs), from_table(pairs);
    all_true = all_true && fp->func_proc(fp, &computed.info) == TRUE;
    // Runs even when an earlier callback has failed, so that the second frame comes after the
    // message that makes the table.
    SwitchActive(fp, TRUE);
    all_true = all_true && fp->func_proc(fp, &from_table.info) == TRUE;
    SwitchActive(fp, FALSE);
    all_true = all_true && fp->func_exit(fp) == TRUE;
    // Read before the refusal is reset and only in the pass that refuses nothing; in the others
    // the count may differ, since a module that was refused may ask for less.
    if (k == 0) calls = RefusedHeapModule::Calls();
    RefusedHeapModule::RefuseFrom(0);
    const std::string what = k == 0 ? std::string("nothing refused") : "refused from allocation " + std::to_string(k);
    checks.Check(all_true, what + ": every callback returns TRUE");
    CheckFrame(computed, want, what + ": a frame before the table");
    CheckFrame(from_table, want, what + ": a frame after it");
    DestroyWindow(settings);
  }
  std::printf("   allocations from start-up to shut-down: %ld\n", calls);
}

// Editors unload plug-ins and load them again each time users rescan them,
// thousands of times in a long session: a load and an unload give back all
// the module took, and so does every 100th load's whole session: the
// settings window, a frame split over the host's threads (which outlive the
// module, as the editor's do) and the shut-down.
void CheckLoadCycles(const char* path) {
  checks.Section("loading and unloading");
  const BigFrame frame = MakeBigFrame("1920 x 1080", 1920, 1080, 1920, 1, true);
  std::vector<PIXEL_YC> first;
  // Returns whether this cycle was right. The module is loaded and unloaded around it by
  // RunLoadCycles, so nothing from the module may be kept after it returns; first holds pixels,
  // which belong to the host.
  auto session = [&](HMODULE module, int cycle) {
    auto get_table =
        reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
    FILTER* fp = get_table != nullptr ? get_table() : nullptr;
    // In most cycles only the record is fetched. Where the number divides by 100 the whole session
    // below is played.
    if (fp == nullptr || cycle % 100 != 0) return fp != nullptr;
    HWND settings = CreateSettingsWindow();
    FillHostFields(fp, settings, module);
    // Comes after FillHostFields, which sets the thread service to null.
    UseHostThreads(kHostThreads[3]);
    SetTracks(12, 5);
    std::vector<PIXEL_YC> pixels = frame.pixels;
    FILTER_PROC_INFO info = InfoOf(pixels, frame);
    // The frame has 2073600 pixels and so is split. The count must then be 7, which shows that the
    // host's threads really ran the module's code before it is unloaded.
    g_thread_calls = 0;
    const bool returned = fp->func_init(fp) == TRUE && fp->func_update(fp, 0) == TRUE &&
                          fp->func_proc(fp, &info) == TRUE && fp->func_exit(fp) == TRUE;
    UseHostThreads(kHostThreads[0]);
    DestroyWindow(settings);
    // The first session's pixels become the reference for the later ones. They are checked against
    // the direct computation once, after all cycles.
    if (first.empty()) first = pixels;
    return returned && g_thread_calls == kHostThreads[3].threads &&
           std::memcmp(pixels.data(), first.data(), pixels.size() * sizeof(PIXEL_YC)) == 0;
  };
  constexpr int kCycles = 2000;
  const LoadCycles run = RunLoadCycles(path, "quenlor-cycle-test.auf", kCycles, 250, session);
  std::printf("   %d cycles in %.1f s: %lld KiB more committed\n", run.cycles, run.seconds,
              run.committed_growth / 1024);
  checks.Check(
      run.loaded,
      "every copy loaded gives its record, and every session returns TRUE from each callback, on the host's threads");
  checks.Check(!first.empty() && AsComputed(frame, first, AngleOf(12, 5)),
               "the sessions' frames are all alike and every 7th pixel as computed directly");
  checks.Check(run.cycles == kCycles && run.kept.empty(),
               std::to_string(kCycles) + " cycles keep no TLS index, FLS index, handle or heap block" +
                   (run.kept.empty() ? "" : ": " + run.kept));
  // Allows for growth that is not tied to a load: 1 MiB over 2000 cycles is about 524 bytes each,
  // so one 4 KiB page kept by every cycle would already fail.
  checks.Check(run.committed_growth < (1ll << 20), std::to_string(run.cycles) +
                                                       " cycles leave committed memory within 1 MiB (" +
                                                       std::to_string(run.committed_growth) + " bytes more)");
}

// The plug-ins' runtime where it takes most: exceptions, thrown and caught
// in a DLL of that runtime on the loading thread, on the host's threads
// (which outlive the module) and on a thread that ends while it is loaded.
using ThrowAndCatchFn = int(__cdecl*)(int depth);
struct ProbeCall {
  // Points into the loaded DLL and is valid only until the cycle that looked it up ends.
  ThrowAndCatchFn throw_and_catch;
  // Atomic because several host threads may count at the same moment.
  std::atomic<int> right{0};
};
void __cdecl ThrowOnHostThread(int, int, void* param, void*) {
  auto* call = static_cast<ProbeCall*>(param);
  // The result must equal the depth asked for. The three places use different depths, 3, 4 and 5,
  // so a value left over from another call does not pass.
  if (call->throw_and_catch(3) == 3) ++call->right;
}
DWORD WINAPI ThrowOnItsOwnThread(void* param) {
  auto* call = static_cast<ProbeCall*>(param);
  if (call->throw_and_catch(4) == 4) ++call->right;
  return 0;
}

// Independent of the filter: the request goes straight to ExecMultiThreadFunc and no record is
// involved.
void CheckRuntimeCycles() {
  checks.Section("exceptions in a DLL of the plug-ins' runtime");
  auto use = [](HMODULE module, int) {
    // Lives on this stack and is shared with the other threads. That holds because the service
    // returns only when its calls have, and the extra thread is waited for.
    ProbeCall call{reinterpret_cast<ThrowAndCatchFn>(reinterpret_cast<void*>(GetProcAddress(module, "ThrowAndCatch")))};
    if (call.throw_and_catch == nullptr) return false;
    // The first calls at once, this thread among them.
    UseHostThreads(kHostThreads[3]);
    ExecMultiThreadFunc(ThrowOnHostThread, &call, nullptr);
    UseHostThreads(kHostThreads[0]);
    // Once more on the loading thread, after the host threads are done. This result is tested
    // directly and is not counted in right.
    if (call.throw_and_catch(5) != 5) return false;
    HANDLE thread = CreateThread(nullptr, 0, ThrowOnItsOwnThread, &call, 0, nullptr);
    if (thread == nullptr) return false;
    // The thread has to end before the module is unloaded, since it runs the DLL's code, and
    // before call goes out of scope.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // 7 host thread calls and the one from the separate thread make 8. A missed or wrong catch on
    // any of them leaves the count short.
    return call.right == kHostThreads[3].threads + 1;
  };
  constexpr int kCycles = 500;
  const LoadCycles run =
      RunLoadCycles(BesideThisProgram("runtime_probe.dll").c_str(), "quenlor-runtime-probe.dll", kCycles, 250, use);
  std::printf("   %d cycles in %.1f s\n", run.cycles, run.seconds);
  checks.Check(run.loaded, "every exception is caught as thrown, on every thread");
  checks.Check(run.cycles == kCycles && run.kept.empty(),
               std::to_string(kCycles) + " cycles keep no TLS index, FLS index, handle or heap block" +
                   (run.kept.empty() ? "" : ": " + run.kept));
}

// Host threads left in another floating-point state by other filters, the
// calling thread too, at every CPU level: fresh tables filled in that state,
// the same bytes as in the normal one, frames from those tables after it,
// and every thread given its own state back.
void CheckCallersFloatState(const char* path) {
  checks.Section("the callers' floating-point state");
  const char* forced = std::getenv("QUENLOR_CPU");
  // Copied at once, because the pointer from getenv may no longer be valid after the _putenv calls
  // below.
  const std::string forced_level = forced ? forced : "";
  const BigFrame frame = MakeBigFrame("1920 x 1080 of random pairs", 1920, 1080, 1920, 9, false);
  const int tracks[][2] = {{12, 5}, {-199, -9}};
  UseHostThreads(kHostThreads[3]);
  for (const CpuLevel level : CpuLevels()) {
    // The module reads QUENLOR_CPU when it makes its correction: a fresh copy for each level.
    _putenv((std::string("QUENLOR_CPU=") + CpuLevelName(level)).c_str());
    const RefusedHeapModule copy(path, "quenlor-float-test.auf");
    FILTER* fp = RecordOfCopy(copy);
    // Leaves the loop and not the function, so that QUENLOR_CPU and the thread service are put
    // back below.
    if (!checks.Check(fp != nullptr, "a fresh copy of the module loads")) break;
    HWND settings = CreateSettingsWindow();
    FillHostFields(fp, settings, copy.handle());
    fp->func_init(fp);
    for (const auto& t : tracks) {
      SetTracks(t[0], t[1]);
      // Throws the table away so that the expected frame is computed afresh at this level, in the
      // normal state.
      SwitchActive(fp, FALSE);
      fp->func_update(fp, 0);
      std::vector<PIXEL_YC> want = frame.pixels;
      FILTER_PROC_INFO want_info = InfoOf(want, frame);
      fp->func_proc(fp, &want_info);
      for (const CallerFloatState& state : kCallerFloatStates) {
        const std::string what = std::string(CpuLevelName(level)) + ", tracks " + std::to_string(t[0]) + ", " +
                                 std::to_string(t[1]) + ", " + state.name;
        // Again without a table: the frame in this state must fill a new one itself and not read
        // what the normal state stored.
        SwitchActive(fp, FALSE);
        std::vector<PIXEL_YC> in_state = frame.pixels, after = frame.pixels;
        FILTER_PROC_INFO info = InfoOf(in_state, frame), after_info = InfoOf(after, frame);
        g_states_lost = 0;
        g_host_thread_state = &state;
        bool kept = false;
        {
          // The state is held just for the two callbacks. Kept is read before the destructor runs,
          // and the second frame and all the reporting happen outside.
          InCallerFloatState caller(state);
          fp->func_update(fp, 0);
          fp->func_proc(fp, &info);
          kept = caller.Kept();
        }
        g_host_thread_state = nullptr;
        // Runs in the normal state with the setting unchanged, so it reads the values stored just
        // before. One that was rounded differently would show here even if the first frame had
        // hidden it.
        fp->func_proc(fp, &after_info);
        const std::size_t bytes = want.size() * sizeof(PIXEL_YC);
        checks.Check(std::memcmp(in_state.data(), want.data(), bytes) == 0,
                     what + ": the same bytes as in the normal state");
        checks.Check(std::memcmp(after.data(), want.data(), bytes) == 0,
                     what + ": and from the table it filled, after");
        checks.Check(kept && g_states_lost == 0, what + ": every thread's state given back");
      }
    }
    fp->func_exit(fp);
    DestroyWindow(settings);
  }
  // With nothing after the equals sign the Windows C runtime removes the variable, so one that was
  // not set before is unset again.
  _putenv(("QUENLOR_CPU=" + forced_level).c_str());
  UseHostThreads(kHostThreads[0]);
}

int RunChecks(GetFilterTableFn get_table, HMODULE module, const char* path) {
  FILTER_DLL* table = get_table();
  checks.Check(table != nullptr && get_table() == table, "GetFilterTable gives the same record on every call");
  if (!table) return checks.Finish();
  CheckRegistration(table);
  // Must be taken before FillHostFields and the first callback; it is compared with the same bytes
  // at the very end.
  const std::vector<unsigned char> owned = ModuleOwnedBytes(table);

  HWND settings = CreateSettingsWindow();
  checks.Check(settings != nullptr, "the test host has a settings window");
  FillHostFields(table, settings, module);
  // The order of the calls that follow matters. The out-of-order calls need a module not yet
  // started, CheckReadout starts it, the checks up to CheckSwitchCycles use it running, and
  // CheckExit shuts it down. Those after that load their own copies or another DLL.
  FILTER* fp = table;
  CheckOutOfOrderCalls(fp);
  CheckReadout(fp, settings);
  CheckFrames(fp);
  CheckHostThreads(fp);
  CheckTableLifecycle(fp);
  CheckWithoutMemory(fp);
  CheckSwitchCycles(fp);
  CheckExit(fp);
  CheckExhaustedHeap(path);
  CheckLoadCycles(path);
  CheckCallersFloatState(path);
  CheckRuntimeCycles();

  checks.Section("record after the callbacks");
  // The record is read once more after its filter was shut down, so its strings and arrays have to
  // stay valid as long as the module is loaded.
  checks.Check(ModuleOwnedBytes(table) == owned, "no callback changed the module's values in the record");
  checks.Check(get_table() == table, "GetFilterTable still gives the same record");
  DestroyWindow(settings);
  return checks.Finish();
}

// For a newcomer: what the editor sees and what one frame looks like after.
int Show(GetFilterTableFn get_table, HMODULE module) {
  // Goes through the same callbacks in the same order as a real session but checks nothing; the
  // returned 0 says that it ran, not that the output is right.
  FILTER_DLL* table = get_table();
  std::printf("loaded %s\n", table->information);
  std::printf("filter \"%s\", settings window %d x %d\n", table->name, table->x, table->y);
  for (int k = 0; k < table->track_n; ++k) {
    std::printf("  track bar %s: %d .. %d, default %d\n", ToUtf8(table->track_name[k]).c_str(), table->track_s[k],
                table->track_e[k], table->track_default[k]);
  }
  HWND settings = CreateSettingsWindow();
  FillHostFields(table, settings, module);
  table->func_init(table);
  HWND box = FindWindowExA(settings, nullptr, "EDIT", nullptr);
  std::printf("after start-up the readout shows \"%s\"\n", ToUtf8(WindowText(box)).c_str());
  SetTracks(12, 5);
  table->func_update(table, 0);
  std::printf("tracks set to 12 and 5: the readout shows \"%s\"\n", ToUtf8(WindowText(box)).c_str());
  const std::vector<ChromaPair> pairs = {{0, 100}, {-300, 250}, {1200, -800}, {0, 0}};
  // A single row, so that pixels[k] is the result for pairs[k] when the lines are printed below.
  HostFrame frame(pairs, 1);
  // Taken just before the frame, because the table is made by func_proc at its first use and its
  // size is what the next line reports.
  const std::size_t before = CommittedPrivateBytes();
  table->func_proc(table, &frame.info);
  std::printf("one frame corrected (memo table: %lld bytes); (cb, cr) before -> after:\n", CommittedChange(before));
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    std::printf("  (%d, %d) -> (%d, %d)\n", pairs[k].cb, pairs[k].cr, frame.pixels[k].cb, frame.pixels[k].cr);
  }
  table->func_exit(table);
  DestroyWindow(settings);
  return 0;
}

}  // namespace

// For the timing modes. The handle is not kept, so the module stays loaded until the process ends
// and the function pointer remains valid throughout. A null result has already been explained on
// stderr.
GetFilterTableFn LoadModule(const char* path) {
  HMODULE module = LoadLibraryA(path);
  if (!module) {
    std::fprintf(stderr, "test_host: cannot load %s (error %lu)\n", path, GetLastError());
    return nullptr;
  }
  auto get_table =
      reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
  if (!get_table) std::fprintf(stderr, "test_host: %s has no GetFilterTable\n", path);
  return get_table;
}

// Returns 2 for a wrong command line and 1 when a module cannot be loaded or lacks its entry
// point; otherwise the status comes from the chosen run.
int main(int argc, char** argv) {
  // Unbuffered (the C runtime has no line buffering), so that a run that dies
  // shows how far it got.
  setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--bench" && argc == 6) {
    // On the command line the new module comes before the old one, while RunHostBench takes the
    // old one first. Both are loaded before either is tested, so one run reports all the missing
    // files.
    GetFilterTableFn after = LoadModule(argv[4]), before = LoadModule(argv[5]);
    return after && before ? RunHostBench(before, after, argv[2], std::atoi(argv[3])) : 1;
  }
  if (mode == "--sweep" && argc == 5) {
    GetFilterTableFn module = LoadModule(argv[4]);
    return module ? RunSplitSweep(module, argv[2], std::atoi(argv[3])) : 1;
  }
  if (mode == "--memo" && argc == 7) {
    GetFilterTableFn a = LoadModule(argv[4]), b = LoadModule(argv[5]), c = LoadModule(argv[6]);
    return a && b && c ? RunMemoBench(a, b, c, argv[2], std::atoi(argv[3])) : 1;
  }
  const bool show = argc == 3 && mode == "--show";
  if (argc != 2 && !show) {
    std::fprintf(stderr,
                 "usage: test_host [--show] Quenlor.auf\n"
                 "       test_host --bench FOLDER REPS Quenlor.auf BEFORE.auf\n"
                 "       test_host --sweep FOLDER REPS SPLIT_ALL.auf\n"
                 "       test_host --memo FOLDER REPS A.auf B.auf C.auf\n");
    return 2;
  }
  // The module is the last argument with --show and without it.
  const char* path = argv[argc - 1];
  // Loaded here and not by LoadModule, because the handle is needed for the record's dll_hinst and
  // for the unloading below.
  HMODULE module = LoadLibraryA(path);
  if (!module) {
    std::fprintf(stderr, "test_host: cannot load %s (error %lu)\n", path, GetLastError());
    return 1;
  }
  auto get_table =
      reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
  if (!get_table) {
    std::fprintf(stderr, "test_host: %s has no GetFilterTable\n", path);
    return 1;
  }
  const int status = show ? Show(get_table, module) : RunChecks(get_table, module, path);
  // Last, since the table, its strings and the callbacks all lie in the module; status is a plain
  // number and survives it.
  FreeLibrary(module);
  return status;
}
