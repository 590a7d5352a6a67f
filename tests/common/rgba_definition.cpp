/*
 * Builds the expected frame one pixel at a time, converting each distinct colour once and taking
 * repeats from a map keyed by the packed RGB value.
 */
#include "tests/common/rgba_definition.h"

#include <unordered_map>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "rgba/rgba_yc.h"

std::vector<uint8_t> DefinedFrame(const std::vector<uint8_t>& rgba, int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  // RotateChroma is slow by design (correctly rounded): each colour once.
  std::unordered_map<uint32_t, Rgb> done;
  std::vector<uint8_t> out(rgba);
  // Bytes after the last whole pixel keep their input values: with 10 bytes, k takes 0 and 4, and
  // bytes 8 and 9 stay as copied.
  for (std::size_t k = 0; k + 4 <= rgba.size(); k += 4) {
    const Rgb in{rgba[k], rgba[k + 1], rgba[k + 2]};
    const uint32_t key = uint32_t{in.r} << 16 | uint32_t{in.g} << 8 | in.b;
    auto hit = done.find(key);
    if (hit == done.end()) {
      PIXEL_YC yc = YcOfRgb(in);
      const ChromaPair turned = RotateChroma(yc.cb, yc.cr, angle);
      yc.cb = turned.cb;
      yc.cr = turned.cr;
      hit = done.emplace(key, RgbOfYc(yc)).first;
    }
    out[k] = hit->second.r;
    out[k + 1] = hit->second.g;
    out[k + 2] = hit->second.b;
  }
  return out;
}
