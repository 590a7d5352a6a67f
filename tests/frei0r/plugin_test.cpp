// The built quenlor.so itself, loaded as a host loads it.
#include <dlfcn.h>
extern "C" {
#include <frei0r.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frei0r/angle_parameter.h"
#include "tests/common/caller_float_states.h"
#include "rgba/rgba_correction.h"

namespace {

// The library and its entry points, looked up by name. The function pointers are set only when
// handle is not null, so test handle before calling through them.
struct Plugin {
  void* handle = nullptr;
  int (*init)();
  void (*deinit)();
  void (*get_plugin_info)(f0r_plugin_info_t*);
  void (*get_param_info)(f0r_param_info_t*, int);
  f0r_instance_t (*construct)(unsigned, unsigned);
  void (*destruct)(f0r_instance_t);
  void (*set_param_value)(f0r_instance_t, f0r_param_t, int);
  void (*get_param_value)(f0r_instance_t, f0r_param_t, int);
  void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*);

  Plugin() {
    // RTLD_NOW makes an unresolved symbol fail here instead of at the first call that needs it;
    // RTLD_LOCAL keeps the plug-in's symbols from resolving references in libraries loaded later.
    handle = dlopen(QUENLOR_FREI0R_SO, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    Find(init, "f0r_init");
    Find(deinit, "f0r_deinit");
    Find(get_plugin_info, "f0r_get_plugin_info");
    Find(get_param_info, "f0r_get_param_info");
    Find(construct, "f0r_construct");
    Find(destruct, "f0r_destruct");
    Find(set_param_value, "f0r_set_param_value");
    Find(get_param_value, "f0r_get_param_value");
    Find(update, "f0r_update");
  }
  ~Plugin() {
    if (handle != nullptr) dlclose(handle);
  }
  template <typename F>
  void Find(F& f, const char* name) {
    // F is deduced from the member passed in, so the member's declared type is the only statement
    // of the signature; dlsym cannot check it against the export.
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (f == nullptr) ADD_FAILURE() << "quenlor.so does not export " << name;
  }
};

class PluginTest : public testing::Test {
 protected:
  // A fatal failure here skips the test body, but googletest still runs TearDown, which is why
  // that tests the handle again.
  void SetUp() override {
    ASSERT_NE(p.handle, nullptr) << dlerror();
    ASSERT_EQ(p.init(), 1);
  }
  void TearDown() override {
    if (p.handle != nullptr) p.deinit();
  }
  void SetAngle(f0r_instance_t instance, double x) { p.set_param_value(instance, &x, 0); }
  double Angle(f0r_instance_t instance) {
    // -1 lies outside 0..1, so a call that writes nothing cannot pass for a real answer.
    double x = -1;
    p.get_param_value(instance, &x, 0);
    return x;
  }
  // googletest builds a new fixture for each test, so each one opens the library itself. The
  // member is destroyed after TearDown, hence deinit runs before dlclose.
  Plugin p;
};

std::vector<uint32_t> RandomFrame(size_t pixels, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> frame(pixels);
  // Each draw fills all 32 bits, so the alpha byte is random too; the same seed gives the same
  // frame.
  for (uint32_t& px : frame) px = random();
  return frame;
}

// What the RGBA layer gives (the same code rgba_correct runs), at the
// reference level, so that it shares no fast code with the plug-in.
std::vector<uint32_t> Want(const std::vector<uint32_t>& in, int32_t w, int32_t h, double angle) {
  RgbaCorrection correction(CpuLevel::kReference);
  // The angle goes through the 0..1 conversion to a tag, so 0.53125 is corrected at tag 125, 12.5
  // degrees.
  correction.SetTag(TagOfAngleParameter(angle));
  std::vector<uint32_t> out(in.size());
  correction.CorrectFrame(reinterpret_cast<const uint8_t*>(in.data()), reinterpret_cast<uint8_t*>(out.data()), w, h);
  return out;
}

TEST_F(PluginTest, DescribesItself) {
  f0r_plugin_info_t info{};
  p.get_plugin_info(&info);
  EXPECT_STREQ(info.name, "quenlor");
  EXPECT_STREQ(info.author, "Quenlor");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  EXPECT_EQ(std::to_string(info.major_version) + "." + std::to_string(info.minor_version), QUENLOR_VERSION_MM);
  EXPECT_EQ(info.num_params, 1);
  ASSERT_NE(info.explanation, nullptr);

  f0r_param_info_t param{};
  p.get_param_info(&param, 0);
  EXPECT_STREQ(param.name, "angle");
  EXPECT_EQ(param.type, F0R_PARAM_DOUBLE);
  ASSERT_NE(param.explanation, nullptr);
  // The help text has to carry a worked value: 0.53125 is 0.5 + 12.5 / 400, that is 12.5 degrees.
  EXPECT_NE(std::strstr(param.explanation, "0.53125"), nullptr);
  // The one parameter has index 0. Indices on either side of it must leave the caller's struct as
  // it was.
  f0r_param_info_t untouched{"x", 99, "y"};
  p.get_param_info(&untouched, 1);
  p.get_param_info(&untouched, -1);
  EXPECT_STREQ(untouched.name, "x");
  // Null structs have nothing to inspect afterwards; the test passes by returning from these
  // calls.
  p.get_plugin_info(nullptr);
  p.get_param_info(nullptr, 0);
}

TEST_F(PluginTest, BadCallsAreIgnored) {
  EXPECT_EQ(p.construct(0, 10), nullptr);
  EXPECT_EQ(p.construct(10, 0), nullptr);
  // 0xFFFFFFFF does not fit in int32_t, the type in which Want passes sizes to the correction;
  // such a size must be refused in either dimension.
  EXPECT_EQ(p.construct(0xFFFFFFFFu, 1), nullptr);
  EXPECT_EQ(p.construct(1, 0xFFFFFFFFu), nullptr);

  double x = 0.25;
  uint32_t pixel = 0x12345678;
  p.set_param_value(nullptr, &x, 0);
  p.get_param_value(nullptr, &x, 0);
  p.update(nullptr, 0.0, &pixel, &pixel);
  p.destruct(nullptr);
  EXPECT_EQ(pixel, 0x12345678u);

  f0r_instance_t instance = p.construct(3, 1);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(Angle(instance), 0.5) << "0 degrees to begin with";
  SetAngle(instance, 0.53125);
  // x is still 0.25 here and the angle 0.53125. A wrong index taken as 0 would show up as 0.25 in
  // the instance, or as 0.53125 in x after the reads below.
  p.set_param_value(instance, &x, 1);
  p.set_param_value(instance, &x, -1);
  p.set_param_value(instance, nullptr, 0);
  p.get_param_value(instance, &x, 1);
  p.get_param_value(instance, nullptr, 0);
  EXPECT_EQ(x, 0.25);
  EXPECT_EQ(Angle(instance), 0.53125);
  uint32_t frame[3] = {1, 2, 3};
  // With either pointer null, nothing may be written: frame serves as the output of the first call
  // and the input of the second.
  p.update(instance, 0.0, nullptr, frame);
  p.update(instance, 0.0, frame, nullptr);
  EXPECT_EQ(frame[0], 1u);
  p.destruct(instance);
}

TEST_F(PluginTest, TheAngleParameterAsReportedBack) {
  f0r_instance_t instance = p.construct(1, 1);
  ASSERT_NE(instance, nullptr);
  // What is read back is the stored tag's value, not the double that was set: 0.53126 gives 4000 x
  // = 2125.04, so tag 125, which reads as 0.53125. Values outside come back as the nearer end, NaN
  // as 0 degrees.
  const struct {
    double set, got;
  } cases[] = {
      {0.53125, 0.53125},
      {0.0, 0.0},
      {1.0, 1.0},
      {-3.0, 0.0},
      {3.0, 1.0},
      {0.53126, 0.53125},
      {std::numeric_limits<double>::quiet_NaN(), 0.5},
  };
  for (const auto& c : cases) {
    SetAngle(instance, c.set);
    EXPECT_EQ(Angle(instance), c.got) << c.set;
  }
  p.destruct(instance);
}

// Odd sizes, several frames and a change of angle between them: the plug-in
// gives what the binding's own path gives.
TEST_F(PluginTest, FramesEqualTheProjectsRgbaPath) {
  constexpr int32_t w = 31, h = 7;
  f0r_instance_t instance = p.construct(w, h);
  ASSERT_NE(instance, nullptr);
  for (int frame = 0; frame < 4; ++frame) {
    // 0.2 is tag 800 - 2000 = -1200, or -120 degrees.
    const double angle = frame < 2 ? 0.53125 : 0.2;
    SetAngle(instance, angle);
    // Frames 0 and 1 share one picture and frames 2 and 3 another, so each angle is also checked
    // on a repeated update of the same instance.
    const std::vector<uint32_t> in = RandomFrame(w * h, frame / 2);
    std::vector<uint32_t> out(in.size());
    p.update(instance, frame / 25.0, in.data(), out.data());
    EXPECT_EQ(out, Want(in, w, h, angle)) << "frame " << frame;
  }
  p.destruct(instance);
}

// Two instances with their own angles, updated at the same time on two threads,
// each gives its own exact output.
TEST_F(PluginTest, TwoInstancesOnTwoThreads) {
  constexpr int32_t w = 160, h = 90;
  constexpr int kFrames = 6;
  const double angles[2] = {0.53125, 0.1};
  const std::vector<uint32_t> in = RandomFrame(w * h, 11);
  std::vector<uint32_t> want[2] = {Want(in, w, h, angles[0]), Want(in, w, h, angles[1])};
  // Were the two expected frames equal, an instance using the other's angle would go unnoticed.
  ASSERT_NE(want[0], want[1]);
  f0r_instance_t instances[2] = {p.construct(w, h), p.construct(w, h)};
  ASSERT_TRUE(instances[0] && instances[1]);
  // Each thread writes only its own row of this array, so no lock is needed; the comparisons wait
  // until both threads are joined.
  std::vector<uint32_t> out[2][kFrames];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      SetAngle(instances[t], angles[t]);
      for (int frame = 0; frame < kFrames; ++frame) {
        out[t][frame].resize(in.size());
        p.update(instances[t], frame / 25.0, in.data(), out[t][frame].data());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 2; ++t) {
    for (int frame = 0; frame < kFrames; ++frame)
      EXPECT_EQ(out[t][frame], want[t]) << "instance " << t << " frame " << frame;
    p.destruct(instances[t]);
  }
}

// MLT's slice threads: one instance made for a slice's height, updated on
// every slice of a frame at once, each thread with its own rows; settings
// change between frames. Every frame is exact.
TEST_F(PluginTest, SlicesOfOneInstanceOnSeveralThreads) {
  constexpr int32_t w = 1024, h = 128, kSlices = 4, kSliceRows = h / kSlices;
  const std::vector<uint32_t> in = RandomFrame(w * h, 5);
  f0r_instance_t instance = p.construct(w, kSliceRows);
  ASSERT_NE(instance, nullptr);
  for (int frame = 0; frame < 4; ++frame) {
    const double angle = frame % 2 ? 0.65 : 0.4;
    // Set before the frame's threads start and after the last frame's were joined, so a change of
    // angle never overlaps an update here.
    SetAngle(instance, angle);
    std::vector<uint32_t> out(in.size());
    std::vector<std::thread> threads;
    for (int s = 0; s < kSlices; ++s) {
      // s is captured by value because the loop moves on while the thread runs; the other captures
      // outlive the join below.
      threads.emplace_back([&, s] {
        // The offset counts pixels, not bytes: a slice is 32 rows of 1024, so slice 2 starts at
        // pixel 65536.
        const size_t first = static_cast<size_t>(s) * kSliceRows * w;
        p.update(instance, frame / 25.0, in.data() + first, out.data() + first);
      });
    }
    for (std::thread& thread : threads) thread.join();
    // The expected frame is corrected in one piece at full height, so a slice's result may not
    // depend on where it was cut.
    EXPECT_EQ(out, Want(in, w, h, angle)) << "frame " << frame;
  }
  p.destruct(instance);
}

// A host thread left rounding otherwise, flushing denormals or trapping by
// its own code: every call (made, set, read back, updated) gives the bytes
// of the normal state, and the thread its state back.
TEST_F(PluginTest, TheCallersFloatStateChangesNoByte) {
  constexpr int32_t w = 1920, h = 1080;
  const std::vector<uint32_t> in = RandomFrame(w * h, 21);
  // 0.00025 is tag 1 - 2000 = -1999. Unlike 0.53125 it has no exact binary form, so a value worked
  // out under another rounding mode could differ in its last bit from the one expected below.
  for (const double angle : {0.53125, 0.00025}) {
    // Computed before the float state is changed, so the reference comes from the thread's normal
    // state.
    const std::vector<uint32_t> want = Want(in, w, h, angle);
    for (const CallerFloatState& state : kCallerFloatStates) {
      std::vector<uint32_t> out(in.size());
      double read_back = -1;
      bool kept = false;
      {
        // Only the plug-in's calls run in this state. Their results go to variables declared
        // outside the block, and the comparisons follow after it.
        InCallerFloatState caller(state);
        f0r_instance_t instance = p.construct(w, h);
        if (instance != nullptr) {
          p.set_param_value(instance, const_cast<double*>(&angle), 0);
          p.update(instance, 0.0, in.data(), out.data());
          p.get_param_value(instance, &read_back, 0);
          p.destruct(instance);
        }
        // Asked after the last plug-in call but while caller still exists, so it covers every call
        // from construct to destruct.
        kept = caller.Kept();
      }
      EXPECT_TRUE(out == want) << state.name << " at " << angle;
      EXPECT_EQ(read_back, angle) << state.name;
      EXPECT_TRUE(kept) << state.name << ": the thread's state was not given back";
    }
  }
}

// Degrees where 0..1 is asked for: one line on standard error for each
// instance that gets a value outside, however often, and none for values
// inside.
TEST_F(PluginTest, AValueOutsideIsToldOncePerInstance) {
  f0r_instance_t first = p.construct(2, 2), second = p.construct(2, 2);
  ASSERT_TRUE(first && second);
  // googletest redirects the file descriptor itself, so lines written from inside the loaded
  // library are caught as well.
  testing::internal::CaptureStderr();
  SetAngle(first, 0.65);
  SetAngle(first, 60.0);
  SetAngle(first, 60.0);
  SetAngle(first, -3.0);
  SetAngle(second, 0.25);
  SetAngle(second, 1.0);
  const std::string first_told = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // The first instance has already given its warning; this one must still give its own, so the
  // memory of having told cannot be shared by the whole library.
  SetAngle(second, 60.0);
  const std::string second_told = testing::internal::GetCapturedStderr();
  // -3 came after the warning was used up: it goes unreported but is still clamped to 0.
  EXPECT_EQ(Angle(first), 0.0) << "the last value is still taken";
  EXPECT_EQ(Angle(second), 1.0);
  // Comparing the whole captured text also shows that the repeated 60, the -3 and the values
  // inside the range added no line.
  EXPECT_EQ(first_told, "quenlor.so: " + AngleParameterWarning(60.0) + "\n");
  EXPECT_EQ(second_told, "quenlor.so: " + AngleParameterWarning(60.0) + "\n");
  p.destruct(first);
  p.destruct(second);
}

}  // namespace
