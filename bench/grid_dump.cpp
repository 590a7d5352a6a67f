// Writes the frame walk's output for every in-range pair at tags 0, 1, 125,
// -1234 and 2000 (int16 cb, cr each), so that two builds can be compared.
//   grid_dump OUTPUT_FILE

#include <cstdio>
#include <vector>

#include "chroma_rotator.h"
#include "correction_setting.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grid_dump OUTPUT_FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "grid_dump: cannot write %s\n", argv[1]);
    return 1;
  }
  std::vector<PIXEL_YC> row(4096);
  std::vector<int16_t> pairs(2 * 4096);
  // Without a table: the walk through it gives the same pixels (the tests
  // prove that), and this shows the direct step of the build.
  ChromaRotator rotator;
  for (int16_t tag : {0, 1, 125, -1234, 2000}) {
    rotator.SetSetting(CorrectionSettingOfTag(tag));
    for (int cb = -2048; cb < 2048; ++cb) {
      for (int cr = -2048; cr < 2048; ++cr) {
        row[cr + 2048] = PIXEL_YC{0, static_cast<int16_t>(cb), static_cast<int16_t>(cr)};
      }
      rotator.RotateFrameChroma(YcFrameView{row.data(), 4096, 1, 4096});
      for (int k = 0; k < 4096; ++k) {
        pairs[2 * k] = row[k].cb;
        pairs[2 * k + 1] = row[k].cr;
      }
      std::fwrite(pairs.data(), sizeof(int16_t), pairs.size(), out);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
