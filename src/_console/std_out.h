#ifndef TALLOWMERE_CONSOLE_STD_OUT_H_
#define TALLOWMERE_CONSOLE_STD_OUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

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

  /// Told, at the end of a checked statement that failed, its failure number:
  /// the device's error code, or kNotOpen. It may throw to end the program
  /// there; when it returns, the stream goes on with the next statement.
  using FailureHandler = std::function<void(std::int32_t number)>;

  StdOut(OutputDevice& device, FailureHandler on_failure)
      : device_(device), on_failure_(std::move(on_failure)) {}
  StdOut(const StdOut&) = delete;
  StdOut& operator=(const StdOut&) = delete;

  /// True when the failure `number` says that the reader of the pipe has gone.
  bool ReaderGone(std::int32_t number) const {
    return device_.ReaderGone(static_cast<std::uint32_t>(number));
  }
  /// `text` and CR LF as one statement; a failure goes to the handler.
  void WriteLine(std::string_view text);
  /// `text` alone as one statement; a failure goes to the handler.
  void WriteText(std::string_view text);
  /// `text` and CR LF as one statement whose failure is not acted on: for the
  /// fatal report, which has nowhere left to report to.
  void WriteLineUnchecked(std::string_view text);
  /// Writes out what is still held; a failure goes to the handler, as that of
  /// a statement does: the last block counts like any other.
  void Close();
  /// Writes out what is still held and returns 0, or the failure number of this
  /// write or of an unchecked statement before it: for the fatal report, which
  /// is sent elsewhere when standard output could not take it.
  std::uint32_t CloseUnchecked();

 private:
  void Statement(std::string_view text, std::string_view ending);
  void Put(std::string_view bytes);
  void WriteOutBuffer();
  void Check();

  OutputDevice& device_;
  FailureHandler on_failure_;
  OutputKind kind_ = OutputKind::kUnusable;
  bool open_ = false;
  bool failed_in_statement_ = false;
  std::uint32_t pending_failure_ = 0;
  std::array<char, kBlockSize> buffer_{};
  std::size_t held_ = 0;
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_STD_OUT_H_
