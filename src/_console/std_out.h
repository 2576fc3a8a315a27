#ifndef TALLOWMERE_CONSOLE_STD_OUT_H_
#define TALLOWMERE_CONSOLE_STD_OUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "_console/output_device.h"

namespace console {

/// The buffered text stream on standard output through which every text of the
/// tool passes. Bytes go out unchanged. A statement (`WriteLine`, `WriteText`) is
/// written out at its end on a character device; elsewhere the bytes leave in
/// blocks of `kBlockSize` and the rest at `Close`.
class StdOut {
 public:
  static constexpr std::size_t kBlockSize = 128;
  /// Failure number of a statement when standard output cannot be opened.
  static constexpr std::uint32_t kNotOpen = 103;

  explicit StdOut(OutputDevice& device) : device_(device) {}
  StdOut(const StdOut&) = delete;
  StdOut& operator=(const StdOut&) = delete;

  /// `text` and CR LF as one statement; raises EInOutError when it failed.
  void WriteLine(std::string_view text);
  /// `text` alone as one statement; raises EInOutError when it failed.
  void WriteText(std::string_view text);
  /// `text` and CR LF as one statement whose failure is not acted on: for the
  /// fatal report, which has nowhere left to report to.
  void WriteLineUnchecked(std::string_view text);
  /// Writes out what is still held; a failure is ignored.
  void Close();

 private:
  void Statement(std::string_view text, std::string_view ending);
  void Put(std::string_view bytes);
  void WriteOutBuffer();
  void Check();

  OutputDevice& device_;
  OutputKind kind_ = OutputKind::kUnusable;
  bool open_ = false;
  bool failed_in_statement_ = false;
  std::uint32_t pending_failure_ = 0;
  std::array<char, kBlockSize> buffer_{};
  std::size_t held_ = 0;
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_STD_OUT_H_
