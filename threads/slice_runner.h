#pragma once

#include <concepts>
#include <type_traits>

// A reference to the work of one job, called as work(slice, slices). It owns
// nothing and allocates nothing, so handing work to threads costs no memory.
class SliceWork {
 public:
  // This clang-format cannot lay out a requires clause.
  // clang-format off
  template <typename Work>
    requires(!std::same_as<std::remove_cvref_t<Work>, SliceWork> && std::invocable<const Work&, int, int>)
  SliceWork(const Work& work)  // NOLINT: made from any callable, as std::function is
      : context_(&work), call_([](const void* context, int slice, int slices) {
          (*static_cast<const Work*>(context))(slice, slices);
        }) {}
  // clang-format on

  void operator()(int slice, int slices) const { call_(context_, slice, slices); }

 private:
  const void* context_;
  void (*call_)(const void* context, int slice, int slices);
};

// How a host lends a layer its threads: the layer cuts each job into slices
// (more of them than threads(), so that a thread held up elsewhere holds up no
// one; slice_plan.h) and Run calls work(slice, slices) once for every slice in
// 0..slices-1, on whichever thread is free, returning when all are done. The
// work never throws and takes no memory, so a slice cannot fail on the thread
// that runs it.
class SliceRunner {
 public:
  virtual int threads() const = 0;
  virtual void Run(int slices, SliceWork work) = 0;

 protected:
  ~SliceRunner() = default;
};

// Every slice on the calling thread, one after another.
class CallingThreadOnly final : public SliceRunner {
 public:
  int threads() const override { return 1; }
  void Run(int slices, SliceWork work) override {
    for (int slice = 0; slice < slices; ++slice) work(slice, slices);
  }
};
