/*
 * Counts the CPUs this process may use: the number in its scheduler affinity mask, lowered by the
 * tightest quota of its control groups. In the helpers that count CPUs, zero means "not known" or
 * "no limit", so UsableCpus falls back on the hardware's count and finally on 1.
 */
#include "cli/usable_cpus.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

int64_t FileNumber(const std::string& path) {
  std::ifstream in(path);
  int64_t value = 0;
  return in >> value ? value : 0;
}

int AffinityCpus() {
#ifdef __linux__
  // The set grows until it holds every CPU the kernel knows of.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    const bool got = sched_getaffinity(0, bytes, set) == 0;
    const int cpus = got ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got) return cpus;
    // EINVAL says the set is smaller than the kernel's own mask, so a doubled one is tried; a
    // larger set would not cure another error.
    if (errno != EINVAL) return 0;
  }
#endif
  return 0;
}

// The tightest quota of the process's control group and the groups above it.
int QuotaCpus() {
  int tightest = 0;
  const auto take = [&](int cpus) {
    if (cpus > 0 && (tightest == 0 || cpus < tightest)) tightest = cpus;
  };
  std::istringstream groups(FileText("/proc/self/cgroup"));
  for (std::string line; std::getline(groups, line);) {
    // "0::/path" (v2), or "N:cpu,cpuacct:/path" (v1), the path as the
    // mounted hierarchy below /sys/fs/cgroup shows it.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      // A parent's quota binds its children too: "/a/b" is read first, then "/a", then the empty
      // path, which is the root and ends the loop.
      for (;;) {
        take(CpusOfCpuMax(FileText("/sys/fs/cgroup" + path + "/cpu.max")));
        if (path.empty() || path == "/") break;
        path = path.substr(0, path.rfind('/'));
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const std::string mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
        // The empty group reads the mount's own root, where a container may find its limits when
        // the listed path does not exist inside it.
        for (const std::string& group : {path, std::string()}) {
          take(CpusOfQuota(FileNumber(mount + group + "/cpu.cfs_quota_us"),
                           FileNumber(mount + group + "/cpu.cfs_period_us")));
        }
      }
    }
  }
  return tightest;
}

}  // namespace

int UsableCpus() {
  int cpus = AffinityCpus();
  if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
  const int quota = QuotaCpus();
  // A quota only lowers the count: 8 CPUs with a quota of 2 give 2, with 16 still 8.
  if (quota > 0 && (cpus <= 0 || quota < cpus)) cpus = quota;
  return cpus > 0 ? cpus : 1;
}
