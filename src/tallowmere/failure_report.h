#ifndef TALLOWMERE_FAILURE_REPORT_H_
#define TALLOWMERE_FAILURE_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallowmere {

/// Longest report text; a longer one is cut there.
inline constexpr std::size_t kMaxReportLength = 1023;

/// The two-line fatal report without its line end:
/// "Exception KIND in module MODULE at OFFSET.\nMESSAGE" and a full stop when the
/// message is not empty and does not end in one. OFFSET is eight upper-case hex
/// digits. The result is at most kMaxReportLength bytes.
std::string FormatFailureReport(std::string_view kind_name, std::string_view module_name,
                                std::uint64_t raise_offset, std::string_view message);

}  // namespace tallowmere

#endif  // TALLOWMERE_FAILURE_REPORT_H_
