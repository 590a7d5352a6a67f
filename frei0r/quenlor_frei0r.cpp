// The frei0r face of the correction: a filter with one parameter, "angle".
// Hosts call these from C: nothing may throw past them, and a null or unknown
// argument is ignored.
#include <cstdint>

// The header declares the entry points without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "frei0r/angle_parameter.h"
#include "core/cpu_level.h"
#include "core/float_environment.h"
#include "rgba/rgba_correction.h"

namespace {

// What the host set and the sizes it gave.
struct Instance {
  RgbaCorrection correction;
  int64_t width;
  int64_t height;
  // One line about a value outside 0..1 is enough for an instance: hosts set
  // the value before every frame.
  std::atomic<bool> warned{false};
};

constexpr int kAngleParameter = 0;

}  // namespace

extern "C" {

int f0r_init() { return 1; }

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) return;
  info->name = "quenlor";
  info->author = "Quenlor";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = QUENLOR_VERSION_MAJOR;
  info->minor_version = QUENLOR_VERSION_MINOR;
  info->num_params = 1;
  info->explanation =
      "Quenlor's exact hue correction: turns every pixel's chroma by an angle "
      "from -200.0 to +200.0 degrees in steps of 0.1; alpha passes through";
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (info == nullptr || param_index != kAngleParameter) return;
  info->name = "angle";
  info->type = F0R_PARAM_DOUBLE;
  info->explanation =
      "Correction angle: 0 is -200.0 degrees, 0.5 is 0, 1 is +200.0; "
      "value = 0.5 + degrees / 400 (12.5 degrees is 0.53125), in steps of 0.1 degree";
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  if (width == 0 || height == 0 || width > RgbaCorrection::kMaxSide || height > RgbaCorrection::kMaxSide) {
    return nullptr;
  }
  ExactFloatEnvironment exact;
  try {
    // QUENLOR_CPU forces the CPU level, as for the quenlor command.
    std::string error;
    const std::optional<CpuLevel> level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &error);
    if (!level) {
      std::fprintf(stderr, "quenlor.so: QUENLOR_CPU=%s\n", error.c_str());
      return nullptr;
    }
    return new (std::nothrow) Instance{RgbaCorrection(*level), width, height};
  } catch (...) {
    return nullptr;
  }
}

void f0r_destruct(f0r_instance_t instance) { delete static_cast<Instance*>(instance); }

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr || param == nullptr || param_index != kAngleParameter) return;
  ExactFloatEnvironment exact;
  const double x = *static_cast<const f0r_param_double*>(param);
  auto& self = *static_cast<Instance*>(instance);
  if (!self.warned.load(std::memory_order_relaxed)) {
    try {
      const std::string warning = AngleParameterWarning(x);
      if (!warning.empty() && !self.warned.exchange(true)) std::fprintf(stderr, "quenlor.so: %s\n", warning.c_str());
    } catch (...) {
      // No memory for the words: the value is still taken.
    }
  }
  self.correction.SetTag(TagOfAngleParameter(x));
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr || param == nullptr || param_index != kAngleParameter) return;
  ExactFloatEnvironment exact;
  *static_cast<f0r_param_double*>(param) =
      AngleParameterOfTag(static_cast<const Instance*>(instance)->correction.tag());
}

void f0r_update(f0r_instance_t instance, double /*time*/, const uint32_t* inframe, uint32_t* outframe) {
  if (instance == nullptr || inframe == nullptr || outframe == nullptr) return;
  // The host's thread may round otherwise, or trap, for its own work: the
  // bytes are the definition's all the same, and its state comes back.
  ExactFloatEnvironment exact;
  // MLT's slice threads call this for parts of one frame at once, on one
  // instance, each with its own height: the correction takes that.
  const Instance& self = *static_cast<const Instance*>(instance);
  self.correction.CorrectFrame(reinterpret_cast<const uint8_t*>(inframe), reinterpret_cast<uint8_t*>(outframe),
                               self.width, self.height);
}

// A filter has one input; hosts that only call f0r_update2 get the same.
void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1, const uint32_t* /*inframe2*/,
                 const uint32_t* /*inframe3*/, uint32_t* outframe) {
  f0r_update(instance, time, inframe1, outframe);
}

}  // extern "C"
