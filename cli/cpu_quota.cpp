/*
 * Turns a CPU time quota, as numbers or as text with quota and period split by a space, into a
 * whole count of CPUs, with 0 for no usable limit.
 */
#include <climits>
#include <cstdint>

#include "cli/decimal.h"
#include "cli/usable_cpus.h"

int CpusOfQuota(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  // Rounds up without a sum that could overflow: 150000 over 100000 gives 1 + 1 = 2.
  const int64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
  return cpus > INT_MAX ? INT_MAX : static_cast<int>(cpus);
}

int CpusOfCpuMax(const std::string& text) {
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) return 0;
  std::string period_text = text.substr(space + 1);
  while (!period_text.empty() && (period_text.back() == '\n' || period_text.back() == '\r')) period_text.pop_back();
  int64_t quota = 0, period = 0;
  if (!ParseDecimal(text.substr(0, space), DecimalSign::kDigitsOnly, 1, INT64_MAX, quota) ||
      !ParseDecimal(period_text, DecimalSign::kDigitsOnly, 1, INT64_MAX, period)) {
    return 0;
  }
  return CpusOfQuota(quota, period);
}
