#include "tallowmere/failure_report.h"

#include <cstdio>

namespace tallowmere {

std::string FormatFailureReport(std::string_view kind_name, std::string_view module_name,
                                std::uint64_t raise_offset, std::string_view message) {
  char offset[17];
  // Eight digits for the 32-bit offsets of the tool's own code; a larger one is
  // shown whole rather than silently cut.
  std::snprintf(offset, sizeof offset, "%08llX", static_cast<unsigned long long>(raise_offset));
  std::string report = "Exception ";
  report += kind_name;
  report += " in module ";
  report += module_name;
  report += " at ";
  report += offset;
  report += ".\n";
  report += message;
  if (!message.empty() && message.back() != '.')
    report += '.';
  if (report.size() > kMaxReportLength)
    report.resize(kMaxReportLength);
  return report;
}

}  // namespace tallowmere
