// The planar layer's whole correction at each form of the direct step, which
// fills its tables, against the per-pair definition, at one
// depth of each kind of table: 8 bits (the dense table of narrow entries),
// 10 (dense, wide) and 16 (the host pairs' memo).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/direct_step.h"
#include "tests/kernels/kernel_family.h"
#include "planar/planar_correction.h"
#include "tests/planar/planar_planes.h"

namespace {

// The chroma planes of a 4:4:4 frame of the bench's picture at one depth,
// through a warm correction (the first frame, which fills the table, is not
// timed).
KernelBench PlanarBench(int bits) {
  struct Planes {
    std::vector<uint8_t> cb, cr, work_cb, work_cr;
  };
  auto planes = std::make_shared<Planes>();
  const ChromaMapping mapping(bits);
  const size_t bytes = bits > 8 ? 2 : 1;
  planes->cb.resize(KernelBenchFrame::kPixels * bytes);
  planes->cr.resize(KernelBenchFrame::kPixels * bytes);
  for (int32_t k = 0; k < KernelBenchFrame::kPixels; ++k) {
    const uint16_t b = mapping.FromYc(BenchFrame().yc[k].cb), r = mapping.FromYc(BenchFrame().yc[k].cr);
    for (size_t byte = 0; byte < bytes; ++byte) {
      planes->cb[k * bytes + byte] = static_cast<uint8_t>(b >> (8 * byte));
      planes->cr[k * bytes + byte] = static_cast<uint8_t>(r >> (8 * byte));
    }
  }
  const auto fresh = [planes] {
    planes->work_cb = planes->cb;
    planes->work_cr = planes->cr;
  };
  return {"PlanarCorrection, " + std::to_string(bits) + " bits",
          [=](CpuLevel level) -> std::function<void()> {
            auto correction =
                std::make_shared<PlanarCorrection>(bits, CorrectionSettingOfTag(KernelBenchFrame::kTag), level, true);
            auto threads = std::make_shared<CallingThreadOnly>();
            fresh();
            correction->CorrectPlanes(planes->work_cb.data(), planes->work_cr.data(), KernelBenchFrame::kPixels,
                                      *threads);
            return [=] {
              correction->CorrectPlanes(planes->work_cb.data(), planes->work_cr.data(), KernelBenchFrame::kPixels,
                                        *threads);
            };
          },
          fresh};
}

const KernelFamily& PlanarCorrectionFamily() {
  static const KernelFamily family{
      "PlanarCorrection",
      [](CpuLevel level) { return FormId{reinterpret_cast<const void*>(DirectStepFor(level))}; },
      {},
      [] {
        return std::vector<KernelBench>{PlanarBench(8), PlanarBench(10), PlanarBench(16)};
      },
  };
  return family;
}
const bool registered = RegisterKernelFamily(PlanarCorrectionFamily());
QUENLOR_KERNEL_FAMILY_TESTS(PlanarCorrectionTest, PlanarCorrectionFamily());

TEST_P(PlanarCorrectionTest, EveryWayColdAndWarmOnThreads) {
  for (int bits : {8, 10, 16}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    ExpectEveryWayGivesThePerPairOutput(bits, level());
  }
}

}  // namespace
