// A DLL of the plug-ins' own runtime (linked as they are, with the same
// thread calls) whose one export throws and catches: the plug-ins never
// throw where a test can make them, and an exception is where that runtime
// takes what it takes for each thread and each load.

#include <stdexcept>
#include <string>

namespace {

[[gnu::noinline]] int Descend(int depth) {
  if (depth <= 0) throw std::runtime_error("from the bottom");
  return Descend(depth - 1) + 1;
}

}  // namespace

// `depth` frames down and back, then a second exception thrown and caught
// while the first is being handled; `depth` when both came back as thrown.
// Its static is guarded, as function-local statics are.
extern "C" __declspec(dllexport) int __cdecl ThrowAndCatch(int depth) {
  try {
    Descend(depth);
  } catch (const std::runtime_error& outer) {
    try {
      throw std::logic_error(std::string(outer.what()) + ", again");
    } catch (const std::logic_error& inner) {
      // Made at the first call, which the test host makes on several threads at once.
      static const std::string again = std::string("from the bottom") + ", again";
      return inner.what() == again ? depth : -1;
    }
  }
  return -2;
}
