/*
 * Runs the command on Y4M and raw PIXEL_YC streams and checks that chroma is corrected while
 * headers, luma and alpha stay as they were. A case writes its input with WriteFile, passes
 * arguments to Run, then compares the output file, the error text and often the list of files left
 * behind. For Y4M, MakeY4m builds a seeded stream and ExpectedY4m works out the answer pair by
 * pair from ChromaMapping and RotateChroma. Raw cases take theirs from RotateChroma, ChromaRotator
 * or the known rotations. Thread counts and the memo and cache options must not change a byte, and
 * failed runs must leave the target name as the case demands.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "planar/chroma_mapping.h"
#include "core/chroma_rotation.h"
#include "yc/chroma_rotator.h"
#include "tests/cli/cli_fixture.h"
#include "core/correction_setting.h"
#include "tests/common/known_rotations.h"

namespace {

// Nothing derives these fields from each other, so a new entry must make them agree by hand. The
// shifts are powers of two: "422" has shift_x 1 and shift_y 0, half the width and the full height.
struct Layout {
  const char* colour_space;  // as in the header, "" for none (4:2:0)
  int bits;
  int shift_x, shift_y;  // -1: mono
};

// A Y4M stream of `frames` frames with varied samples and FRAME parameters.
std::string MakeY4m(const Layout& layout, int w, int h, int frames, uint32_t seed) {
  // The rate, interlacing, aspect and X parameters are there to be copied through; ExpectedY4m
  // leaves the header line untouched, so losing one fails the comparison.
  std::string out = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + " F30000:1001 It A1:1";
  if (*layout.colour_space) out += std::string(" C") + layout.colour_space;
  out += " XYSCSS=TEST\n";
  const int bytes = layout.bits > 8 ? 2 : 1;
  const int max = (1 << layout.bits) - 1;
  const size_t luma = static_cast<size_t>(w) * h;
  // Subsampled planes round up: 7 x 5 at 4:2:0 gives (7+1)>>1 = 4 by (5+1)>>1 = 3, so 12 samples a
  // plane. Mono is taken out first, since shifting by -1 is undefined.
  const size_t chroma = layout.shift_x < 0 ? 0
                                           : static_cast<size_t>((w + (1 << layout.shift_x) - 1) >> layout.shift_x) *
                                                 ((h + (1 << layout.shift_y) - 1) >> layout.shift_y);
  // The standard fixes the output of mt19937 for a given seed, so a failing stream can be made
  // again on any platform.
  std::mt19937 random(seed);
  for (int f = 0; f < frames; ++f) {
    // Odd frames carry a parameter, so FRAME lines are 6 or 11 bytes long and a reader that
    // assumes a fixed distance between frames goes wrong.
    out += f % 2 ? "FRAME Ixyz\n" : "FRAME\n";
    for (size_t k = 0; k < (luma + 2 * chroma); ++k) {
      const int v = static_cast<int>(random() % (max + 1));
      out.push_back(static_cast<char>(v & 0xFF));
      // Samples deeper than 8 bits take two bytes, the low one first.
      if (bytes == 2) out.push_back(static_cast<char>(v >> 8));
    }
  }
  return out;
}

// The expected output: the same bytes, each chroma pair mapped, rotated and mapped back.
std::string ExpectedY4m(const std::string& in, const Layout& layout, int w, int h, float angle) {
  // Starting from a copy means that header lines and luma are expected unchanged without further
  // work; the loop below overwrites chroma alone.
  std::string out = in;
  if (layout.shift_x < 0) return out;
  const int bytes = layout.bits > 8 ? 2 : 1;
  const ChromaMapping mapping(layout.bits);
  const size_t luma = static_cast<size_t>(w) * h;
  const size_t chroma = static_cast<size_t>((w + (1 << layout.shift_x) - 1) >> layout.shift_x) *
                        ((h + (1 << layout.shift_y) - 1) >> layout.shift_y);
  size_t pos = out.find('\n') + 1;
  // The casts to uint8_t matter where char is signed: 0x80 would otherwise widen to a negative
  // number and spoil both the value and the OR of the two bytes.
  auto sample = [&](size_t at) {
    return bytes == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(out[at]) | static_cast<uint8_t>(out[at + 1]) << 8)
                      : static_cast<uint16_t>(static_cast<uint8_t>(out[at]));
  };
  auto set = [&](size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    if (bytes == 2) out[at + 1] = static_cast<char>(v >> 8);
  };
  while (pos < out.size()) {
    // pos stands at the start of a FRAME line here. The search must begin there, because pixel
    // data may itself contain newline bytes.
    pos = out.find('\n', pos) + 1;
    const size_t cb_plane = pos + luma * bytes;
    const size_t cr_plane = cb_plane + chroma * bytes;
    for (size_t k = 0; k < chroma; ++k) {
      // Both samples are read and rotated before either is stored, since the new Cr depends on the
      // old Cb as well.
      const ChromaPair r =
          RotateChroma(mapping.ToYc(sample(cb_plane + k * bytes)), mapping.ToYc(sample(cr_plane + k * bytes)), angle);
      set(cb_plane + k * bytes, mapping.FromYc(r.cb));
      set(cr_plane + k * bytes, mapping.FromYc(r.cr));
    }
    pos = cr_plane + chroma * bytes;
  }
  return out;
}

class Y4mLayoutTest : public CliTest, public testing::WithParamInterface<Layout> {};

TEST_P(Y4mLayoutTest, CorrectsChromaAndKeepsHeadersAndLuma) {
  const Layout& layout = GetParam();
  const int w = 7, h = 5;  // odd, so subsampled planes round up
  const std::string in = MakeY4m(layout, w, h, 3, 42);
  WriteFile("in.y4m", in);
  const Result run = Run({"--hue", "12", "--fine", "5", "--quiet", Path("in.y4m"), Path("out.y4m")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = ReadFile("out.y4m");
  const std::string expected = ExpectedY4m(in, layout, w, h, CorrectionSettingFromTracks(12, 5).angle);
  ASSERT_EQ(out.size(), in.size());
  // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure from printing whole binary
  // streams. The size is asserted first, so a short or long output is told apart from wrong
  // samples.
  EXPECT_TRUE(out == expected);
  if (layout.shift_x >= 0) {
    EXPECT_TRUE(out != in) << "the fixture must show a change";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ColourSpaces, Y4mLayoutTest,
    testing::Values(Layout{"", 8, 1, 1}, Layout{"420jpeg", 8, 1, 1}, Layout{"420paldv", 8, 1, 1},
                    Layout{"420mpeg2", 8, 1, 1}, Layout{"420", 8, 1, 1}, Layout{"422", 8, 1, 0}, Layout{"444", 8, 0, 0},
                    Layout{"411", 8, 2, 0}, Layout{"mono", 8, -1, -1}, Layout{"420p10", 10, 1, 1},
                    Layout{"422p10", 10, 1, 0}, Layout{"444p10", 10, 0, 0}, Layout{"420p12", 12, 1, 1},
                    Layout{"422p12", 12, 1, 0}, Layout{"444p12", 12, 0, 0}, Layout{"444p16", 16, 0, 0},
                    Layout{"420p9", 9, 1, 1}, Layout{"mono16", 16, -1, -1}),
    [](const testing::TestParamInfo<Layout>& info) {
      // A test name cannot be empty, so the entry without a C parameter is called "default". The
      // other names must stay unique and alphanumeric, as they become the test names.
      return *info.param.colour_space ? std::string(info.param.colour_space) : std::string("default");
    });

// A quarter turn would visibly move a pair that is off centre, so unchanged bytes show that 0x80
// maps exactly to the centre and back. The four luma values differ from one another, so moved luma
// would show too.
TEST_F(CliTest, CentreChromaAndLumaAreLeftExactly) {
  // Neutral chroma maps to (0, 0), which the rotation leaves alone.
  std::string in = "YUV4MPEG2 W2 H2 C444\nFRAME\n";
  in += std::string("\x10\x50\xA0\xEB", 4) + std::string(4, '\x80') + std::string(4, '\x80');
  WriteFile("in.y4m", in);
  ASSERT_EQ(Run({"--angle", "90", "--quiet", Path("in.y4m"), Path("out.y4m")}).status, 0);
  EXPECT_TRUE(ReadFile("out.y4m") == in);
}

TEST_F(CliTest, ChromaAboveTheMaximumReadsAsTheMaximumAndIsCountedOnce) {
  // 10-bit 4:4:4, 2 x 2: luma above the maximum too, which passes untouched.
  const auto samples = [](std::initializer_list<uint16_t> values) {
    std::string bytes;
    // Low byte first, as in the stream: 1100 is 0x044C and becomes 4C 04.
    for (uint16_t v : values) bytes += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return bytes;
  };
  const std::string header = "YUV4MPEG2 W2 H2 C444p10\nFRAME\n";
  const std::string luma = samples({64, 1023, 1024, 65535});
  // Cb has two samples above 1023 (1024 and 1100) and Cr two (65535 and 2000), so four a frame.
  // The samples equal to 1023 are within range and must not be counted.
  const std::string in = header + luma + samples({1024, 1100, 512, 1023}) + samples({65535, 300, 2000, 64});
  // What the command should see after clamping. Luma keeps 1024 and 65535, since the limit is
  // applied to chroma alone.
  const std::string clamped = header + luma + samples({1023, 1023, 512, 1023}) + samples({1023, 300, 1023, 64});
  // The frame is appended once more without the stream header. The message must then give 8, the
  // total for two frames, in one line and not one line per frame.
  WriteFile("in.y4m", in + in.substr(in.find("FRAME")));
  const Layout layout{"444p10", 10, 0, 0};
  for (const char* angle : {"0", "12.5"}) {
    const Result run = Run({"--angle", angle, "--quiet", Path("in.y4m"), Path("out.y4m")});
    ASSERT_EQ(run.status, 0) << run.err;
    // A tag counts tenths of a degree, so 12.5 is tag 125. Angle 0 is tried as well, to show that
    // clamping and counting happen without any turn.
    const float degrees = CorrectionSettingOfTag(std::string(angle) == "12.5" ? 125 : 0).angle;
    const std::string expected = ExpectedY4m(clamped, layout, 2, 2, degrees);
    EXPECT_TRUE(ReadFile("out.y4m") == expected + expected.substr(expected.find("FRAME"))) << angle;
    EXPECT_EQ(run.err, "quenlor: 8 chroma samples were above 1023, the maximum at 10 bits, and were read as 1023\n");
  }
}

class Y4mThreadsTest : public CliTest, public testing::WithParamInterface<Layout> {};

TEST_P(Y4mThreadsTest, OutputDoesNotDependOnTheNumberOfThreads) {
  // Frames large enough to be shared out.
  const Layout& layout = GetParam();
  // Both sides are odd, so the subsampled planes round up here too: 515 x 301 at 4:2:0 gives
  // chroma planes of 258 x 151.
  const int w = 515, h = 301;
  const std::string in = MakeY4m(layout, w, h, 4, 99);
  WriteFile("in.y4m", in);
  // Tracks -33 and -3 make the -33.3 degrees passed below. Each run is compared with this
  // separately computed stream and not with another run, so an error shared by all thread counts
  // would still show.
  const std::string expected = ExpectedY4m(in, layout, w, h, CorrectionSettingFromTracks(-33, -3).angle);
  for (const std::string way : {"--threads=1", "--threads=2", "--threads=7", "--threads=64", "--no-memo"}) {
    const Result run = Run({"--angle", "-33.3", way, "--quiet", Path("in.y4m"), Path("out.y4m")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile("out.y4m") == expected) << layout.colour_space << ", " << way;
  }
}

// Depths of the dense table and of the host pairs' memo.
INSTANTIATE_TEST_SUITE_P(Depths, Y4mThreadsTest,
                         testing::Values(Layout{"444", 8, 0, 0}, Layout{"420p10", 10, 1, 1}, Layout{"422p9", 9, 1, 0},
                                         Layout{"422p12", 12, 1, 0}, Layout{"444p16", 16, 0, 0}),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.colour_space);
                         });

// A header alone is a valid stream of zero frames: the run succeeds and the output is that header.
TEST_F(CliTest, StreamWithoutFramesIsCopied) {
  WriteFile("in.y4m", "YUV4MPEG2 W8 H8 C420jpeg\n");
  ASSERT_EQ(Run({"--quiet", Path("in.y4m"), Path("out.y4m")}).status, 0);
  EXPECT_EQ(ReadFile("out.y4m"), "YUV4MPEG2 W8 H8 C420jpeg\n");
}

// Raw files hold the structs just as they lie in memory, 6 bytes a pixel in the machine's byte
// order, so this image serves as both file input and expected output.
std::string PixelsBytes(const std::vector<PIXEL_YC>& pixels) {
  return std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(PIXEL_YC));
}

class RawYcPairsTest : public CliTest, public testing::WithParamInterface<KnownRotation> {};

TEST_P(RawYcPairsTest, GiveTheKnownPairsWithAndWithoutTheTable) {
  const KnownRotation& c = GetParam();
  // Both pixels share one chroma pair but differ in luma, so swapped pixels or altered luma show.
  // The file holds this 2x1 frame twice, which also takes the run past its first frame.
  const std::vector<PIXEL_YC> in = {{4000, c.in.cb, c.in.cr}, {4001, c.in.cb, c.in.cr}};
  const std::vector<PIXEL_YC> want = {{4000, c.out.cb, c.out.cr}, {4001, c.out.cb, c.out.cr}};
  WriteFile("in.yc", PixelsBytes(in) + PixelsBytes(in));
  // "--quiet" is passed below in any case, so here it is a filler that leaves the cache on; the
  // second pass turns the cache off.
  for (const char* cache : {"--quiet", "--no-cache"}) {
    char angle[16];
    // The sign is written apart from the digits, because integer division loses it for small tags:
    // -5 / 10 is 0, and the text must be "-0.5".
    std::snprintf(angle, sizeof angle, "%s%d.%d", c.tag < 0 ? "-" : "", std::abs(c.tag) / 10, std::abs(c.tag) % 10);
    const Result run = Run({"--raw-yc", "2x1", "--angle", angle, cache, "--quiet", Path("in.yc"), Path("out.yc")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile("out.yc") == PixelsBytes(want) + PixelsBytes(want)) << cache << ": " << c.shows;
  }
}

INSTANTIATE_TEST_SUITE_P(Known, RawYcPairsTest, testing::ValuesIn(kKnownRotations));

// Host pixels with chroma on both sides of the memo table's range.
std::vector<PIXEL_YC> RandomHostPixels(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<PIXEL_YC> pixels(n);
  for (PIXEL_YC& p : pixels) {
    // Chroma runs from -2500 to 2499, past the table's -2048 to 2047 on both sides. The cast to
    // int comes before the subtraction, as unsigned arithmetic could wrap. Braces evaluate left to
    // right, so a seed gives the same pixels with any compiler.
    p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(static_cast<int>(random() % 5000) - 2500),
                 static_cast<int16_t>(static_cast<int>(random() % 5000) - 2500)};
  }
  return pixels;
}

TEST_F(CliTest, RawYcEqualsTheYcLayersFrameRotationOnTheSameBytes) {
  const int32_t w = 64, h = 16;
  const std::vector<PIXEL_YC> frames = RandomHostPixels(static_cast<size_t>(w) * h * 3, 7);
  WriteFile("in.yc", PixelsBytes(frames));
  // The expected frames come from the rotator at its reference level, so the command is held to
  // the same result whichever level it picks on this machine.
  ChromaRotator rotator(CpuLevel::kReference);
  rotator.SetSetting(CorrectionSettingFromTracks(-45, 7));
  std::vector<PIXEL_YC> want = frames;
  // Rotates in place, one frame at a time; f * w * h steps in pixels, and the last w is the row
  // stride, so rows lie without gaps.
  for (int f = 0; f < 3; ++f) rotator.RotateFrameChroma(YcFrameView{want.data() + f * w * h, w, h, w});
  for (const char* cache : {"--quiet", "--no-cache"}) {
    ASSERT_EQ(Run({"--raw-yc", "64x16", "--hue", "-45", "--fine", "7", cache, "--quiet", Path("in.yc"), Path("out.yc")})
                  .status,
              0);
    EXPECT_TRUE(ReadFile("out.yc") == PixelsBytes(want)) << cache;
  }
}

TEST_F(CliTest, RawYcDoesNotDependOnTheNumberOfThreads) {
  const int32_t w = 512, h = 300;  // enough pixels for two slices
  const std::vector<PIXEL_YC> frames = RandomHostPixels(static_cast<size_t>(w) * h * 2, 11);
  WriteFile("in.yc", PixelsBytes(frames));
  std::vector<PIXEL_YC> want = frames;
  const float angle = CorrectionSettingFromTracks(99, 9).angle;
  // Worked out with RotateChroma alone, with neither rotator nor table, so the threaded runs are
  // checked against the plain definition. Luma is left as it was.
  for (PIXEL_YC& p : want) {
    const ChromaPair r = RotateChroma(p.cb, p.cr, angle);
    p.cb = r.cb;
    p.cr = r.cr;
  }
  for (const std::string way : {"--threads=1", "--threads=3", "--threads=64", "--no-cache"}) {
    const Result run = Run({"--raw-yc", "512x300", "--angle", "99.9", way, "--quiet", Path("in.yc"), Path("out.yc")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile("out.yc") == PixelsBytes(want)) << way;
  }
}

// Frames of 2^24 pairs and more are cut into the most slices, and where a
// slice starts no longer fits 32 bits: every pair of the table's range, one
// row per cb, with 8 pairs beyond the range at the end of each row.
TEST_F(CliTest, FrameOfEveryPairGivesTheSameBytesOnAnyNumberOfThreads) {
  // 4104 x 4096 is 16809984 pixels, just over 2^24 = 16777216.
  const int32_t w = 4096 + 8, h = 4096;
  {
    // The inner block frees this frame of about 100 MB before the runs, which read whole outputs
    // of the same size back into memory.
    std::vector<PIXEL_YC> frame(static_cast<size_t>(w) * h);
    for (int32_t row = 0; row < h; ++row) {
      PIXEL_YC* const pixels = frame.data() + static_cast<size_t>(row) * w;
      // Rows 0 to 4095 give cb from -2048 to 2047, and the inner loop does the same for cr, so
      // each pair in the range appears exactly once.
      const auto cb = static_cast<int16_t>(row - 2048);
      for (int32_t k = 0; k < 4096; ++k) pixels[k] = PIXEL_YC{100, cb, static_cast<int16_t>(k - 2048)};
      for (int32_t k = 0; k < 8; ++k) {
        // cb runs from 3000 to 3700, so these pairs lie outside the table whatever cr is. cr
        // changes with the row, from -952 in the first to -5047 in the last, which keeps the rows
        // from being alike.
        pixels[4096 + k] = PIXEL_YC{0, static_cast<int16_t>(3000 + 100 * k), static_cast<int16_t>(-3000 - cb)};
      }
    }
    WriteFile("in.yc", PixelsBytes(frame));
  }
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const float angle = CorrectionSettingFromTracks(37, 4).angle;
  std::string one_thread;
  // The single-threaded run must come first: its output is checked against the core and then
  // serves as the reference for the others.
  for (const std::string way : {"--threads=1", "--threads=2", "--threads=7", "--threads=64"}) {
    const Result run = Run({"--raw-yc", size, "--angle", "37.4", way, "--quiet", Path("in.yc"), Path("out.yc")});
    ASSERT_EQ(run.status, 0) << run.err;
    if (one_thread.empty()) {
      one_thread = ReadFile("out.yc");
      // Asserted before the loop, whose memcpy calls would read past the end of a short output.
      ASSERT_EQ(one_thread.size(), static_cast<size_t>(w) * h * sizeof(PIXEL_YC));
      // One pixel in 4099, both sides of the range, checked against the core.
      const std::string in = ReadFile("in.yc");
      // The step is 5 less than the row width, so the column moves from sample to sample: k = 4099
      // falls on column 4099 of row 0, one of the eight pairs beyond the range, and k = 8198 on
      // column 4094 of row 1.
      for (size_t k = 0; k < static_cast<size_t>(w) * h; k += 4099) {
        PIXEL_YC p, q;
        // Copied out, because a string's bytes are not PIXEL_YC objects and need not be aligned
        // for them.
        std::memcpy(&p, in.data() + k * sizeof p, sizeof p);
        std::memcpy(&q, one_thread.data() + k * sizeof q, sizeof q);
        const ChromaPair r = RotateChroma(p.cb, p.cr, angle);
        ASSERT_TRUE(q.y == p.y && q.cb == r.cb && q.cr == r.cr) << "pixel " << k;
      }
    } else {
      EXPECT_TRUE(ReadFile("out.yc") == one_thread) << way;
    }
  }
}

// The same for a Y4M frame whose chroma planes pass 2^24 samples.
TEST_F(CliTest, LargeY4mFrameGivesTheSameBytesOnAnyNumberOfThreads) {
  // 4096 x 4097 is 16781312, one row more than 2^24. At 4:4:4 the chroma planes are as large as
  // the luma plane.
  const int w = 4096, h = 4097;
  WriteFile("in.y4m", MakeY4m(Layout{"444", 8, 0, 0}, w, h, 1, 5));
  // The runs are compared with each other alone; that the values themselves are right is checked
  // on smaller frames by the tests above.
  std::string one_thread;
  for (const std::string way : {"--threads=1", "--threads=7"}) {
    const Result run = Run({"--angle", "-12.5", way, "--quiet", Path("in.y4m"), Path("out.y4m")});
    ASSERT_EQ(run.status, 0) << run.err;
    if (one_thread.empty()) {
      one_thread = ReadFile("out.y4m");
    } else {
      EXPECT_TRUE(ReadFile("out.y4m") == one_thread) << way;
    }
  }
}

// The readout's language follows the messages' locale; the variables are
// restored after each case.
class ScopedVariable {
 public:
  // The name is kept as a pointer, so it must outlive the object; the callers here pass literals.
  // The old value is copied before Set runs, because changing the environment may invalidate what
  // getenv returned.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    // Tells a variable that was unset from one that was set but empty, so the destructor removes
    // the first and gives the second its empty value back.
    had_ = old != nullptr;
    Set(value);
  }
  ~ScopedVariable() { Set(had_ ? old_.c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so there unset and empty come to the same.
    _putenv_s(name_, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(CliTest, PrintsTheReadoutOnceInTheLocalesLanguage) {
  WriteFile("in.yc", std::string(6, '\0'));
  // LC_ALL and LC_MESSAGES outrank LANG, so both are removed, or a setting on the machine would
  // hide the values tried below.
  const ScopedVariable all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
  for (const auto& [lang, readout] :
       {std::pair<const char*, std::string>{"en_GB.UTF-8", "Correction angle -17.7\xC2\xB0\n"},
        {nullptr, "Correction angle -17.7\xC2\xB0\n"},
        {"ja_JP.UTF-8", "\xE8\xA3\x9C\xE6\xAD\xA3\xE8\xA7\x92 -17.7\xC2\xB0\n"}}) {
    // Lives for one pass of the loop, so LANG is back to its old value before the next language is
    // set. A null value stands for no LANG at all, which must give the English text.
    const ScopedVariable language("LANG", lang);
    // No --quiet, since the readout is what is being checked, and a single line is expected in the
    // whole error text.
    const Result run = Run({"--raw-yc", "1x1", "--angle", "-17.7", Path("in.yc"), Path("out.yc")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, readout) << (lang ? lang : "no LANG");  // 補正角 -17.7° in Japanese
  }
}

// C444alpha: the alpha plane after Cr passes unchanged, the rest is corrected
// as the same stream without it.
TEST_F(CliTest, AlphaPlaneIsCopiedAndTheRestCorrectedAsWithoutIt) {
  const int w = 5, h = 3, frames = 2;
  const std::string plain = MakeY4m(Layout{"444", 8, 0, 0}, w, h, frames, 7);
  // Size of the three planes without alpha: 3 x 5 x 3 = 45 bytes. With alpha a frame has 15 bytes
  // more.
  const std::size_t frame_bytes = 3 * w * h;
  // Rewrites a plain 4:4:4 stream as one with alpha: a new stream header, then each FRAME line and
  // its three planes followed by made-up alpha. Using it on the input and on the corrected plain
  // output gives both sides the same alpha, so any change to that plane shows.
  const auto with_alpha = [&](const std::string& stream) {
    std::string out = "YUV4MPEG2 W5 H3 C444alpha\n";
    std::size_t at = stream.find('\n') + 1;
    for (int f = 0; f < frames; ++f) {
      const std::size_t pixels = stream.find('\n', at) + 1;
      out += stream.substr(at, pixels - at) + stream.substr(pixels, frame_bytes);
      // Adding f makes the two frames' alpha differ, so a plane copied from the wrong frame is
      // noticed. Values past 255 wrap: k = 7 in frame 0 is 259, stored as 3.
      for (int k = 0; k < w * h; ++k) out.push_back(static_cast<char>(k * 37 + f));
      at = pixels + frame_bytes;
    }
    return out;
  };
  WriteFile("plain.y4m", plain);
  WriteFile("alpha.y4m", with_alpha(plain));
  ASSERT_EQ(Run({"--angle", "33.3", "--quiet", Path("plain.y4m"), Path("plain-out.y4m")}).status, 0);
  const Result run = Run({"--angle", "33.3", "--quiet", Path("alpha.y4m"), Path("alpha-out.y4m")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile("plain-out.y4m") != plain) << "the fixture must show a change";
  EXPECT_TRUE(ReadFile("alpha-out.y4m") == with_alpha(ReadFile("plain-out.y4m")));
}

// --angle 0 on Y4M gives every sample back up to 14 bits; at 16 bits, where a
// code is one unit of the direct step's pairs, the definition's whole radius
// and truncation move a sample by at most 2 codes (docs/rounding.md).
TEST_F(CliTest, AngleZeroGivesEverySampleBackUpTo14Bits) {
  for (const Layout& layout : {Layout{"444", 8, 0, 0}, Layout{"420p10", 10, 1, 1}, Layout{"422p12", 12, 1, 0},
                               Layout{"444p14", 14, 0, 0}, Layout{"444p16", 16, 0, 0}}) {
    const std::string in = MakeY4m(layout, 64, 48, 2, 9);
    WriteFile("in.y4m", in);
    ASSERT_EQ(Run({"--angle", "0", "--quiet", Path("in.y4m"), Path("out.y4m")}).status, 0);
    const std::string out = ReadFile("out.y4m");
    ASSERT_EQ(out.size(), in.size());
    const int bytes = layout.bits > 8 ? 2 : 1;
    // 64 and 48 divide evenly by the subsampling used here, so no rounding up is needed. 4:2:0
    // gives 3072 + 2 x 768 = 4608 samples, 9216 bytes at 10 bits.
    const std::size_t samples = 64 * 48 + 2 * ((64 >> layout.shift_x) * (48 >> layout.shift_y));
    int most = 0;
    // The loop steps over a frame's pixels to the next FRAME line, and its first statement moves
    // past that line. Offsets found in the input serve the output too, because the sizes were
    // asserted equal and the lines are copied.
    for (std::size_t frame = in.find('\n') + 1; frame < in.size(); frame += samples * bytes) {
      frame = in.find('\n', frame) + 1;
      for (std::size_t k = frame; k < frame + samples * bytes; k += bytes) {
        const auto sample = [&](const std::string& s) {
          return bytes == 2 ? static_cast<uint8_t>(s[k]) | static_cast<uint8_t>(s[k + 1]) << 8
                            : static_cast<uint8_t>(s[k]);
        };
        // Luma is measured with chroma; as it must not change, it can only push the largest
        // difference up when something is wrong.
        most = std::max(most, std::abs(sample(out) - sample(in)));
      }
    }
    if (layout.bits <= 14) {
      EXPECT_TRUE(out == in) << layout.colour_space;
    } else {
      EXPECT_LE(most, 2) << layout.colour_space;
      // The lower bound keeps the limit honest: if 16 bits came back exactly, this fails and the
      // rule described above needs another look.
      EXPECT_GE(most, 1) << layout.colour_space << ": 16 bits cannot all come back";
    }
  }
}

// The frames of a stream, each with its FRAME line.
std::vector<std::string> FramesOf(const std::string& stream, std::size_t frame_bytes) {
  // frame_bytes counts pixels without the FRAME line. The stream must hold whole frames, since the
  // size is used to jump to the next line and newline bytes inside the pixels are never searched.
  std::vector<std::string> frames;
  std::size_t at = stream.find('\n') + 1;
  while (at < stream.size()) {
    const std::size_t pixels = stream.find('\n', at) + 1;
    frames.push_back(stream.substr(at, pixels - at + frame_bytes));
    at = pixels + frame_bytes;
  }
  return frames;
}

// --keyframes: each frame is the frame --angle gives at that frame's tag (its
// time from the index and the header's 30000/1001 frame rate), at a depth of
// the dense table and one of the memo, and for raw frames by number.
TEST_F(CliTest, KeyframesGiveEachFrameWhatTheAngleAtItsTagGives) {
  // Tenths of a degree. Frame 3 is at 0.1001 s, so frames 1 and 2 lie a third and two thirds of
  // the way from -200 to 155: -81.7 and 36.7, rounded to -82 and 37. Frame 4, at 0.1335 s, is a
  // third of the way on to 30 at 0.2 s, about 113. Frame 6, at 0.2002 s, is past the last key and
  // holds 30.
  const std::vector<int16_t> tags = {-200, -82, 37, 155, 113, 71, 30, 30};  // keyframes_test works them out
  const int w = 6, h = 4;
  const ScopedVariable english("LC_ALL", "C");  // the readout's language, whatever the machine's
  for (const Layout& layout : {Layout{"420p10", 10, 1, 1}, Layout{"444p12", 12, 0, 0}}) {
    const std::string in = MakeY4m(layout, w, h, static_cast<int>(tags.size()), 5);
    WriteFile("in.y4m", in);
    const Result run = Run({"--keyframes", "0=-20,#3=15.5,0.2=3", Path("in.y4m"), Path("out.y4m")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Correction angle -20.0\xC2\xB0 \xE2\x86\x92 15.5\xC2\xB0 \xE2\x86\x92 3.0\xC2\xB0\n");
    // Two bytes a sample: 4:2:0 gives (24 + 2 x 6) x 2 = 72 and 4:4:4 gives (24 + 2 x 24) x 2 =
    // 144.
    const std::size_t frame_bytes = (w * h + 2 * (layout.shift_x ? 3 * 2 : w * h)) * 2;
    const std::vector<std::string> frames = FramesOf(ReadFile("out.y4m"), frame_bytes);
    ASSERT_EQ(frames.size(), tags.size());
    EXPECT_EQ(ReadFile("out.y4m").substr(0, in.find('\n')), in.substr(0, in.find('\n')));
    for (std::size_t f = 0; f < tags.size(); ++f) {
      const std::string angle = std::to_string(tags[f] / 10) + "." + std::to_string(std::abs(tags[f] % 10));
      // Division drops the sign of tags from -9 to -1, so it is added by hand; -82 gives "-8.2" by
      // itself. None of the tags above needs it, but other keys might.
      const std::string sign = tags[f] < 0 && tags[f] > -10 ? "-" : "";
      ASSERT_EQ(Run({"--angle", sign + angle, "--quiet", Path("in.y4m"), Path("constant.y4m")}).status, 0);
      // Frame f is compared with frame f of the constant run, because the frames differ in content
      // as well as in angle.
      EXPECT_TRUE(frames[f] == FramesOf(ReadFile("constant.y4m"), frame_bytes)[f])
          << layout.colour_space << " frame " << f;
    }
  }
  // Raw frames count by number: #0=10, #2=-10 gives 10, 0, -10, -10 degrees.
  std::string raw;
  std::mt19937 random(3);
  // Four frames of 1x5 pixels at 6 bytes each, 30 bytes a frame.
  for (int k = 0; k < 4 * 6 * 5; ++k) raw += static_cast<char>(random());
  WriteFile("in.yc", raw);
  ASSERT_EQ(Run({"--raw-yc", "1x5", "--keyframes", "#0=10,#2=-10", "--quiet", Path("in.yc"), Path("out.yc")}).status,
            0);
  const std::string out = ReadFile("out.yc");
  for (const auto& [frame, angle] : {std::pair<int, const char*>{0, "10"}, {1, "0"}, {2, "-10"}, {3, "-10"}}) {
    ASSERT_EQ(Run({"--raw-yc", "1x5", "--angle", angle, "--quiet", Path("in.yc"), Path("constant.yc")}).status, 0);
    EXPECT_EQ(out.substr(frame * 30, 30), ReadFile("constant.yc").substr(frame * 30, 30)) << "raw frame " << frame;
  }
}

TEST_F(CliTest, KeyframesInSecondsNeedAFrameRate) {
  // The header has no F parameter, so a time in seconds cannot be turned into a frame number. The
  // same stream with # keys passes below.
  WriteFile("in.y4m", "YUV4MPEG2 W2 H2\n" + std::string("FRAME\n") + std::string(6, '\x80'));
  const Result run = Run({"--keyframes", "0=1,1=2", "--quiet", Path("in.y4m"), Path("out.y4m")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: --keyframes on input '" + Path("in.y4m") +
                         "': times in seconds need a frame rate, which it does not give; use #FRAME\n");
  EXPECT_EQ(Run({"--keyframes", "#0=1,#1=2", "--quiet", Path("in.y4m"), Path("out.y4m")}).status, 0);
  WriteFile("in.yc", std::string(6, '\0'));
  // Raw frames carry no rate either, and a single key at second 0 is refused too, although it
  // would need no interpolation.
  EXPECT_EQ(Run({"--raw-yc", "1x1", "--keyframes", "0=1", "--quiet", Path("in.yc"), Path("out.yc")}).status, 1);
}

// --keep-partial: an input cut inside a frame keeps every whole frame before
// the cut under the target's name, and the run still fails with the message.
TEST_F(CliTest, KeepPartialKeepsEveryWholeFrameAndStillFails) {
  // Five whole frames, so the cut one is number 6 in the messages. 6 x 4 at 10-bit 4:2:0 takes 72
  // bytes.
  const std::string whole = MakeY4m(Layout{"420p10", 10, 1, 1}, 6, 4, 5, 11);
  // Three raw 2x2 frames of 24 bytes, so the stray byte added later belongs to frame 4.
  const std::string raw_whole(3 * 4 * 6, '\x21');
  struct Case {
    const char* name;
    std::string whole, cut;
    std::vector<std::string> options;
    const char* message;
  };
  for (const Case& c : {Case{"cut pixels", whole, "FRAME\n\x01\x02\x03", {}, "frame 6 is truncated: 3 of 72 bytes"},
                        Case{"cut header", whole, "FRA", {}, "header of frame 6 is not terminated"},
                        Case{"header alone", whole, "FRAME\n", {}, "frame 6 has a header but no pixels"},
                        Case{"raw",
                             raw_whole,
                             "\x01",
                             {"--raw-yc", "2x2"},
                             "frame 4 is truncated: 1 of 24 bytes (the input is not a whole number of 2x2 frames)"}}) {
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--angle", "-45", "--quiet"});
    WriteFile("whole", c.whole);
    WriteFile("cut", c.whole + c.cut);
    auto args = options;
    // A run on the whole frames alone, with the same options, gives the bytes that the cut run
    // must keep.
    args.insert(args.end(), {Path("whole"), Path("expected")});
    ASSERT_EQ(Run(args).status, 0) << c.name;
    args = options;
    args.insert(args.end(), {"--keep-partial", Path("cut"), Path("kept")});
    const Result run = Run(args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "quenlor: input '" + Path("cut") + "' " + c.message + "\n") << c.name;
    // Exists is asked first, so a missing file fails the check without being read.
    EXPECT_TRUE(Exists("kept") && ReadFile("kept") == ReadFile("expected")) << c.name;
  }
  // The cases reuse the same four names, so one extra entry would be a temporary file left by any
  // of the failed runs.
  EXPECT_EQ(Files(), (std::vector<std::string>{"cut", "expected", "kept", "whole"}));
}

// Bad input: one line naming the input and the problem, status 1, and nothing
// under the target name.
struct BadInputCase {
  const char* name;
  std::string input;
  std::vector<std::string> options;
  const char* message;      // the whole line after "quenlor: input '...' "
  bool names_input = true;  // false: the problem is the command line's
};

// Without this, GoogleTest prints a parameter of unknown type as raw bytes. It finds the function
// through the type's namespace, so the two must stay in the same one.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// One 4:2:0 frame of 2 x 2 with neutral chroma, 12 bytes with its line, which a correct run gives
// back unchanged.
const std::string kFrame2x2 = "FRAME\n" + std::string(6, '\x80');

class BadInputTest : public CliTest, public testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, FailsWithOneLineAndLeavesNoOutput) {
  const BadInputCase& c = GetParam();
  WriteFile("in", c.input);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--quiet", Path("in"), Path("out")});
  const Result run = Run(args);
  EXPECT_EQ(run.status, 1);
  const std::string source = c.names_input ? "input '" + Path("in") + "' " : "";
  EXPECT_EQ(run.err, "quenlor: " + source + c.message + "\n");
  // Looks for bytes outside printable ASCII, leaving out the final newline. It backs up the exact
  // comparison: odd bytes from the header must appear escaped, as in '\x1B[2J2', or they could
  // steer the terminal. The cast keeps bytes from 0x80 up from turning negative and passing for
  // low values.
  const auto control = std::find_if(run.err.begin(), run.err.end() - 1, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c >= 0x7F;
  });
  EXPECT_TRUE(control == run.err.end() - 1) << "a raw input byte reaches the terminal: " << run.err;
  EXPECT_EQ(Files(), std::vector<std::string>{"in"});
}

// Each row has one fault, and its message must match to the letter. Inputs with NUL bytes are
// built with an explicit length or count, as a plain literal would end at the first NUL. HugeFrame
// needs about 2.8e19 bytes, more than 64 bits can count, while LargeFrame needs 1.2e9 and is
// refused on memory instead. RawSizeNotDividing has 13 bytes for frames of 12, so frame 2 has one.
// RawFrameTooLarge gets its size from the options, so its message does not name the input.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    testing::Values(
        BadInputCase{"NotY4m", "PK\x03\x04 not a stream\n", {}, "is not a YUV4MPEG2 stream"},
        BadInputCase{"Empty", "", {}, "is empty, not a YUV4MPEG2 stream"},
        BadInputCase{"UnterminatedHeader", "YUV4MPEG2 W2 H2 C420jpeg", {}, "stream header is not terminated"},
        BadInputCase{"EndlessHeader", "YUV4MPEG2 " + std::string(5000, 'X'), {}, "stream header is too long"},
        BadInputCase{"MalformedWidth", "YUV4MPEG2 W2x H2\n", {}, "stream header is malformed: bad width '2x'"},
        BadInputCase{"SignedWidth", "YUV4MPEG2 W-2 H2\n", {}, "stream header is malformed: bad width '-2'"},
        BadInputCase{"NoSpace", "YUV4MPEG2W2 H2\n", {}, "stream header is malformed: expected a space after YUV4MPEG2"},
        BadInputCase{"EmptyParameter", "YUV4MPEG2 W2  H2\n", {}, "stream header is malformed: empty parameter"},
        BadInputCase{"MissingWidth", "YUV4MPEG2 H2 C444\n", {}, "stream header has no width (W)"},
        BadInputCase{"MissingHeight", "YUV4MPEG2 W2 C444\n", {}, "stream header has no height (H)"},
        BadInputCase{"ZeroHeight", "YUV4MPEG2 W2 H0\n", {}, "stream header gives a zero width or height"},
        BadInputCase{"HugeFrame",
                     "YUV4MPEG2 W2147483647 H2147483647 C444p16\n",
                     {},
                     "frame size of 2147483647x2147483647 overflows"},
        BadInputCase{
            "LargeFrame", "YUV4MPEG2 W20000 H20000 C444\n", {}, "frame size of 20000x20000 exceeds what memory allows"},
        BadInputCase{"EscapeSequenceInHeader",
                     "YUV4MPEG2 W\x1B[2J2 H2\n",
                     {},
                     "stream header is malformed: bad width '\\x1B[2J2'"},
        BadInputCase{"NulInHeader",
                     std::string("YUV4MPEG2 W2\0!x H2\n", 20),
                     {},
                     "stream header is malformed: bad width '2\\0!x'"},
        BadInputCase{"CrlfHeader", "YUV4MPEG2 W2 H2\r\n", {}, "stream header is malformed: bad height '2\\r'"},
        BadInputCase{"NonAsciiColourSpace",
                     "YUV4MPEG2 W2 H2 C4\xC3\xA9\n",
                     {},
                     "stream header has an unsupported colour space 'C4\\xC3\\xA9'"},
        BadInputCase{"UnsupportedColourSpace",
                     "YUV4MPEG2 W2 H2 C420xyz\n",
                     {},
                     "stream header has an unsupported colour space 'C420xyz'"},
        BadInputCase{"UnsupportedDepth",
                     "YUV4MPEG2 W2 H2 C444p7\n",
                     {},
                     "stream header has an unsupported bit depth in colour space 'C444p7'"},
        BadInputCase{"TruncatedLastFrame",
                     "YUV4MPEG2 W2 H2\n" + kFrame2x2 + "FRAME\n\x80\x80",
                     {},
                     "frame 2 is truncated: 2 of 6 bytes"},
        BadInputCase{"HeaderWithoutPixels",
                     "YUV4MPEG2 W2 H2\n" + kFrame2x2 + "FRAME\n",
                     {},
                     "frame 2 has a header but no pixels"},
        BadInputCase{"NotAFrameHeader",
                     "YUV4MPEG2 W2 H2\n" + kFrame2x2 + "FRAMES\n" + std::string(6, '\x80'),
                     {},
                     "frame 2: expected a FRAME header"},
        BadInputCase{"UnterminatedFrameHeader",
                     "YUV4MPEG2 W2 H2\n" + kFrame2x2 + "FRA",
                     {},
                     "header of frame 2 is not terminated"},
        BadInputCase{"RawSizeNotDividing",
                     std::string(13, '\0'),
                     {"--raw-yc", "1x2"},
                     "frame 2 is truncated: 1 of 12 bytes (the input is not a whole number of 1x2 frames)"},
        BadInputCase{"RawFrameTooLarge",
                     std::string(12, '\0'),
                     {"--raw-yc", "2000000000x2000000000"},
                     "frame size of 2000000000x2000000000 overflows",
                     false}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, FailedRunKeepsTheFileAlreadyThere) {
  WriteFile("out", "precious");
  // The first frame is whole and the second has 1 of its 6 bytes, so the run fails after it
  // already had a good frame to write. The old file must survive that, with no partial file beside
  // it.
  WriteFile("in", "YUV4MPEG2 W2 H2\n" + kFrame2x2 + "FRAME\n\x80");
  EXPECT_EQ(Run({"--quiet", Path("in"), Path("out")}).status, 1);
  EXPECT_EQ(ReadFile("out"), "precious");
  EXPECT_EQ(Files(), (std::vector<std::string>{"in", "out"}));
}

TEST_F(CliTest, SucceededRunReplacesTheFileAlreadyThere) {
  WriteFile("out", "old");
  WriteFile("in", "YUV4MPEG2 W2 H2\n" + kFrame2x2);
  EXPECT_EQ(Run({"--quiet", Path("in"), Path("out")}).status, 0);
  // The output equals the input because its chroma is neutral, so this shows the replacement and
  // not the correction.
  EXPECT_EQ(ReadFile("out"), "YUV4MPEG2 W2 H2\n" + kFrame2x2);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in", "out"}));
}

TEST_F(CliTest, UnreadableInputAndUnwritableOutputAreDataErrors) {
  const Result missing = Run({"--quiet", Path("absent"), Path("out")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open input"), std::string::npos) << missing.err;
  WriteFile("in", "YUV4MPEG2 W2 H2\n" + kFrame2x2);
  // The input is valid and the folder of the output does not exist, so the failure comes from the
  // output side; the folder must not be created either.
  const Result nowhere = Run({"--quiet", Path("in"), Path("no-such-folder/out")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot create output"), std::string::npos) << nowhere.err;
  EXPECT_EQ(Files(), std::vector<std::string>{"in"});
}

#ifndef _WIN32
TEST_F(CliTest, DeviceOutputIsWrittenInPlaceNotReplaced) {
  WriteFile("in", "YUV4MPEG2 W2 H2\n" + kFrame2x2);
  EXPECT_EQ(Run({"--quiet", Path("in"), "/dev/null"}).status, 0);
  // A run that put a new file in place of its target could, with root's rights, turn the device
  // into a regular file, so its type is checked afterwards.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
#endif

// Status 2 marks a wrong command line, where the tests above expect 1 for bad data. The three
// cases are a missing output path, a hue out of range, and --fine given together with --angle.
TEST_F(CliTest, UsageErrorsGiveStatusTwoAndOneLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"only-one"}, std::vector<std::string>{"--hue", "500", "a", "b"},
        std::vector<std::string>{"--angle", "1", "--fine", "2", "a", "b"}}) {
    const Result run = Run(args);
    EXPECT_EQ(run.status, 2);
    // Exactly one newline, so the message is a single line and no longer help text follows it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

}  // namespace
