#ifndef TALLOWMERE_PLATFORM_CONSOLE_POSIX_H_
#define TALLOWMERE_PLATFORM_CONSOLE_POSIX_H_

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "_console/console_host.h"
#include "tallowmere/system/standard_output.h"

namespace tallowmere::posix {

/// A terminal on standard output, spoken to with ANSI escape sequences. When
/// standard output is not a terminal, or is one that takes no sequences (TERM
/// unset, empty or "dumb"), not one escape byte is written; with NO_COLOR set
/// the text keeps the terminal's colours. While the tool runs, its signal
/// handlers give the terminal back its cursor and colours before the process
/// stops or dies; the title the terminal had comes back when the object goes.
class PosixConsoleHost : public console::ConsoleHost {
 public:
  /// `term` and `no_color`: the values of TERM and NO_COLOR, null when unset.
  PosixConsoleHost(const char* term, const char* no_color);
  ~PosixConsoleHost() override;
  PosixConsoleHost(const PosixConsoleHost&) = delete;
  PosixConsoleHost& operator=(const PosixConsoleHost&) = delete;

  bool IsConsole() override;
  void SetTitle(std::string_view title) override;
  void ShowCursor(bool shown) override;
  void BeginText(console::ColorAttr colour, std::optional<std::size_t> centred_length) override;
  void EndText() override;

 private:
  void SetColour(console::ColorAttr attr);

  // Standard output is a terminal: values from outside are shown escaped.
  bool terminal_;
  // It takes escape sequences: the title, the cursor, centring.
  bool sequences_;
  // And colours.
  bool colour_;
  console::ColorAttr attr_ = console::kConsoleDefault;
  console::ColorAttr restore_ = console::kConsoleDefault;
};

/// File descriptor 1 (or `fd`: 2 for standard error). A character device (a
/// terminal, /dev/null) is written out per statement; a closed descriptor
/// cannot be used.
class PosixStdOutput : public StandardOutput {
 public:
  explicit PosixStdOutput(int fd = STDOUT_FILENO) : fd_(fd) {}
  console::OutputKind Open() override;
  std::uint32_t Write(std::string_view bytes) override;
  bool ReaderGone(std::uint32_t error) const override { return error == EPIPE; }
  void AskForRoom(RoomGiver* giver) override { room_giver_ = giver; }

 private:
  int fd_;
  RoomGiver* room_giver_ = nullptr;
};

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_CONSOLE_POSIX_H_
