// The frame walk's output for every in-range pair at tags 0, 1, 125, -1234,
// 2000 and -2000, or at the tags given (int16 cb, cr each, tag after tag), so
// that builds can be compared: written to a file, or with --hash one FNV-1a
// hash per tag. The walk runs at the fastest CPU level, or at the one
// QUENLOR_CPU names, as in the command.
//   grid_dump OUTPUT_FILE | --hash [TAG...]

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: grid_dump OUTPUT_FILE | --hash [TAG...]\n");
    return 2;
  }
  // Under an emulator a whole grid takes seconds a tag: a run may ask for a few.
  std::vector<int16_t> tags = {0, 1, 125, -1234, 2000, -2000};
  if (argc > 2) tags.clear();
  for (int k = 2; k < argc; ++k) {
    char* end = nullptr;
    const long tag = std::strtol(argv[k], &end, 10);
    if (*argv[k] == '\0' || *end != '\0' || tag < INT16_MIN || tag > INT16_MAX) {
      std::fprintf(stderr, "grid_dump: %s is not a tag\n", argv[k]);
      return 2;
    }
    tags.push_back(static_cast<int16_t>(tag));
  }
  std::string level_error;
  const std::optional<CpuLevel> level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &level_error);
  if (!level) {
    std::fprintf(stderr, "grid_dump: QUENLOR_CPU=%s\n", level_error.c_str());
    return 2;
  }
  const bool hash_only = std::strcmp(argv[1], "--hash") == 0;
  std::FILE* out = hash_only ? nullptr : std::fopen(argv[1], "wb");
  if (!hash_only && !out) {
    std::fprintf(stderr, "grid_dump: cannot write %s\n", argv[1]);
    return 1;
  }
  std::vector<PIXEL_YC> row(4096);
  std::vector<int16_t> pairs(2 * 4096);
  // Without a memo: the walk through it gives the same pixels (the tests
  // prove that), and this shows the direct step of the build.
  ChromaRotator rotator(*level);
  for (const int16_t tag : tags) {
    rotator.SetSetting(CorrectionSettingOfTag(tag));
    uint64_t hash = 0xcbf29ce484222325u;
    for (int cb = -2048; cb < 2048; ++cb) {
      for (int cr = -2048; cr < 2048; ++cr) {
        row[cr + 2048] = PIXEL_YC{0, static_cast<int16_t>(cb), static_cast<int16_t>(cr)};
      }
      rotator.RotateFrameChroma(YcFrameView{row.data(), 4096, 1, 4096});
      for (int k = 0; k < 4096; ++k) {
        pairs[2 * k] = row[k].cb;
        pairs[2 * k + 1] = row[k].cr;
      }
      if (out) {
        std::fwrite(pairs.data(), sizeof(int16_t), pairs.size(), out);
      } else {
        for (const int16_t v : pairs) {
          for (const uint8_t byte : {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)}) {
            hash = (hash ^ byte) * 0x100000001b3u;
          }
        }
      }
    }
    if (hash_only) std::printf("tag %d: %016" PRIx64 "\n", tag, hash);
  }
  return !out || std::fclose(out) == 0 ? 0 : 1;
}
