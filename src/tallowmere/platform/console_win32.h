#ifndef TALLOWMERE_PLATFORM_CONSOLE_WIN32_H_
#define TALLOWMERE_PLATFORM_CONSOLE_WIN32_H_

#include <optional>
#include <string>

#include "_console/console_host.h"
#include "tallowmere/system/standard_output.h"

namespace tallowmere::win32 {

/// The Win32 console behind the standard output handle, given to the process
/// for as long as the object lives. The handle is fetched anew for every
/// request, so a console allocated or redirected meanwhile is the one spoken
/// to; a request on a handle that is not a console fails there. Without
/// `colour` (NO_COLOR) the console's attributes are left as they are.
class Win32ConsoleHost : public console::ConsoleHost {
 public:
  explicit Win32ConsoleHost(bool colour);
  ~Win32ConsoleHost() override;
  Win32ConsoleHost(const Win32ConsoleHost&) = delete;
  Win32ConsoleHost& operator=(const Win32ConsoleHost&) = delete;

  bool IsConsole() override;
  void SetTitle(std::string_view title) override;
  void ShowCursor(bool shown) override;
  void BeginText(console::ColorAttr colour, std::optional<std::size_t> centred_length) override;
  void EndText() override;

 private:
  bool colour_;
  // The attribute BeginText found, while its text is written.
  std::optional<console::ColorAttr> restore_;
};

/// The standard output handle. A console or the null device (both character
/// devices) is written out per statement; a missing handle cannot be used.
/// The tool's text is UTF-8: a console is given it as UTF-16 (WriteConsoleW), so
/// every name shows as typed; anything else (a file, a pipe, the null device)
/// gets the bytes of the ANSI code page, with '?' for a character the code page
/// cannot spell. No line ends are translated.
class Win32StdOutput : public StandardOutput {
 public:
  /// Standard output, or standard error when `error_stream` is set.
  explicit Win32StdOutput(bool error_stream = false) : error_stream_(error_stream) {}
  console::OutputKind Open() override;
  std::uint32_t Write(std::string_view bytes) override;
  void AskForRoom(RoomGiver* giver) override { room_giver_ = giver; }

 private:
  bool error_stream_;
  RoomGiver* room_giver_ = nullptr;
  // The handle the stream opened on; it is the process's, never closed here.
  void* handle_ = nullptr;
  bool console_ = false;
  // The first bytes of a character that the last write cut off, held until the
  // rest of it comes with the next.
  std::string held_;
};

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_CONSOLE_WIN32_H_
