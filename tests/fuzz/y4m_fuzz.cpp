// libFuzzer target: any bytes as a YUV4MPEG2 stream through the whole correction.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cli/cli_error.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "cli/stream_correction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  std::FILE* out = std::fopen("/dev/null", "wb");
  if (in != nullptr && out != nullptr) {
    CorrectionRun run;
    run.setting = CorrectionSettingFromTracks(12, 5);
    run.cpu_level = FastestCpuLevel();
    run.threads = 2;                             // frames large enough are shared out, as in the command
    run.max_frame_bytes = std::size_t{1} << 24;  // keep inputs that ask for huge frames cheap
    try {
      CorrectY4mStream(NamedStream{in, "input"}, NamedStream{out, "output"}, run);
    } catch (const DataError&) {
    }
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  return 0;
}
