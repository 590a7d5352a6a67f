#pragma once

#include <cstdint>
#include <vector>

// What the correction must give for an RGBA8888 frame at a tag, pixel by
// pixel from the plain definitions: the colour to PIXEL_YC and back as the
// README writes it, (cb, cr) turned by the core's RotateChroma at the angle of
// the tag's setting, alpha unchanged. No memo, no row forms, no kernels.
std::vector<uint8_t> DefinedFrame(const std::vector<uint8_t>& rgba, int16_t tag);
