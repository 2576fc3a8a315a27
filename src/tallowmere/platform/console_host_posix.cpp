#include "tallowmere/platform/console_host_posix.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "_console/ansi_sequences.h"

namespace tallowmere::posix {
namespace {

// Escape sequences go straight to the terminal: on a terminal the text stream
// holds nothing between statements, so the order of bytes is kept. Failures are
// ignored like those of any console request.
void WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Interrupted with the cursor hidden, the tool still gives the terminal its
// cursor back, then dies of the signal as it would have.
volatile sig_atomic_t g_cursor_hidden = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreCursorAndDie(int signal_number) {
  if (g_cursor_hidden) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n =
        ::write(STDOUT_FILENO, console::kShowCursor.data(), console::kShowCursor.size());
    errno = saved;
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void CatchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = RestoreCursorAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) {
    struct sigaction previous = {};
    // A signal the parent told us to ignore stays ignored.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace

PosixConsoleHost::PosixConsoleHost() : terminal_(::isatty(STDOUT_FILENO) == 1) {
  if (terminal_)
    CatchEndingSignals();
}

PosixConsoleHost::~PosixConsoleHost() = default;

void PosixConsoleHost::SetTitle(std::string_view title) {
  if (terminal_)
    WriteRaw(console::WindowTitle(title));
}

bool PosixConsoleHost::GetCursorInfo(console::CursorInfo* info) {
  if (!terminal_)
    return false;
  *info = cursor_;
  return true;
}

void PosixConsoleHost::SetCursorInfo(const console::CursorInfo& info) {
  if (!terminal_)
    return;
  cursor_ = info;
  g_cursor_hidden = info.visible ? 0 : 1;
  WriteRaw(info.visible ? console::kShowCursor : console::kHideCursor);
}

bool PosixConsoleHost::GetScreenBufferInfo(console::ScreenBufferInfo* info) {
  if (!terminal_)
    return false;
  struct winsize size = {};
  // An unknown width gives 0: every centring column is then refused.
  const bool known = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
  info->width = known ? static_cast<std::int16_t>(size.ws_col) : 0;
  info->cursor_row = 0;  // CHA works on the current row; the row is never needed
  info->attributes = attr_;
  return true;
}

bool PosixConsoleHost::SetCursorPosition(std::int16_t column, std::int16_t /*row*/) {
  console::ScreenBufferInfo info;
  if (!GetScreenBufferInfo(&info) || column < 0 || column >= info.width)
    return false;
  WriteRaw(console::CursorToColumn(column));
  return true;
}

void PosixConsoleHost::SetTextAttribute(console::ColorAttr attr) {
  if (!terminal_)
    return;
  attr_ = attr;
  WriteRaw(attr == console::kConsoleDefault ? std::string(console::kSgrReset)
                                            : console::SgrForAttribute(attr));
}

}  // namespace tallowmere::posix
