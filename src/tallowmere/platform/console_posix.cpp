#include "tallowmere/platform/console_posix.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "_console/ansi_sequences.h"
#include "_console/centering.h"
#include "_console/environment_conventions.h"
#include "tallowmere/platform/fd_posix.h"

namespace tallowmere::posix {
namespace {

// Escape sequences go straight to the terminal: on a terminal the text stream
// holds nothing between statements, so the order of bytes is kept. Failures are
// ignored like those of any console request.
void WriteRaw(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, std::as_bytes(std::span(bytes)));
}

// What the tool changed on the terminal, kept where the signal handlers can
// read it: they give the terminal back as the tool found it before the process
// stops or dies, and take it again when the process goes on.
volatile sig_atomic_t g_cursor_hidden = 0;
volatile sig_atomic_t g_title_pushed = 0;

// The SGR sequence of the attribute in effect (empty for the terminal's own),
// in two slots: the tool fills the one not in use, then names it, so that a
// handler never reads a slot half written.
struct SgrSlot {
  char bytes[32];
  volatile sig_atomic_t length;
};
SgrSlot g_sgr[2] = {};
volatile sig_atomic_t g_sgr_slot = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Async-signal-safe: write(2) alone, errno kept for the code interrupted.
void WriteFromHandler(std::string_view bytes) {
  const int saved = errno;
  WriteRaw(bytes);
  errno = saved;
}

// SA_RESTART: a stop and continue in the middle of a call that waits (the
// open of a FIFO, a read) is no failure of that call.
void Catch(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void GiveTerminalBack() {
  if (g_sgr[g_sgr_slot].length > 0)
    WriteFromHandler(console::kSgrReset);
  if (g_cursor_hidden)
    WriteFromHandler(console::kShowCursor);
}

// A process continued in the background leaves the terminal to the shell.
bool InForeground() {
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  return foreground == -1 || foreground == ::getpgrp();
}

void TakeTerminalAgain() {
  if (!InForeground())
    return;
  const SgrSlot& sgr = g_sgr[g_sgr_slot];
  if (sgr.length > 0)
    WriteFromHandler(std::string_view(sgr.bytes, static_cast<std::size_t>(sgr.length)));
  if (g_cursor_hidden)
    WriteFromHandler(console::kHideCursor);
}

extern "C" void RestoreTerminalAndDie(int signal_number) {
  GiveTerminalBack();
  if (g_title_pushed) {
    g_title_pushed = 0;
    WriteFromHandler(console::kPopTitle);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Ctrl+Z: the shell's prompt gets the cursor and the terminal's own colours
// while the tool is stopped.
extern "C" void RestoreTerminalAndStop(int signal_number) {
  GiveTerminalBack();
  ::signal(signal_number, SIG_DFL);
  sigset_t stop = {};
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(signal_number);
  // Continued; or never stopped, as in a process group without a shell's job
  // control, where the system drops the stop.
  Catch(signal_number, RestoreTerminalAndStop);
  TakeTerminalAgain();
}

extern "C" void TakeTerminalOnContinue(int /*signal_number*/) {
  TakeTerminalAgain();
}

void CatchSignals() {
  for (int s : kEndingSignals) {
    struct sigaction previous = {};
    // A signal the parent told us to ignore stays ignored.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    Catch(s, RestoreTerminalAndDie);
  }
  struct sigaction previous = {};
  if (::sigaction(SIGTSTP, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
    Catch(SIGTSTP, RestoreTerminalAndStop);
  Catch(SIGCONT, TakeTerminalOnContinue);
}

void RecordAttribute(const std::string& sgr) {
  const sig_atomic_t next = 1 - g_sgr_slot;
  const std::size_t length = std::min(sgr.size(), sizeof g_sgr[next].bytes);
  std::memcpy(g_sgr[next].bytes, sgr.data(), length);
  g_sgr[next].length = static_cast<sig_atomic_t>(length);
  g_sgr_slot = next;
}

}  // namespace

PosixConsoleHost::PosixConsoleHost(const char* term, const char* no_color)
    : terminal_(::isatty(STDOUT_FILENO) == 1),
      sequences_(terminal_ && console::TerminalTakesSequences(term)),
      colour_(sequences_ && !console::ColourRefused(no_color)) {
  if (sequences_)
    CatchSignals();
}

// Every ending that returns from the run passes here, the fatal report's too:
// the terminal gets back the title it had before the tool's first.
PosixConsoleHost::~PosixConsoleHost() {
  if (g_title_pushed) {
    g_title_pushed = 0;
    WriteRaw(console::kPopTitle);
  }
}

void PosixConsoleHost::SetTitle(std::string_view title) {
  if (!sequences_)
    return;
  if (!g_title_pushed) {
    g_title_pushed = 1;
    WriteRaw(console::kPushTitle);
  }
  WriteRaw(console::WindowTitle(title));
}

bool PosixConsoleHost::IsConsole() {
  return terminal_;
}

void PosixConsoleHost::ShowCursor(bool shown) {
  if (!sequences_)
    return;
  g_cursor_hidden = shown ? 0 : 1;
  WriteRaw(shown ? console::kShowCursor : console::kHideCursor);
}

// CHA moves along the row the cursor is on: the row itself is never needed.
void PosixConsoleHost::BeginText(console::ColorAttr colour,
                                 std::optional<std::size_t> centred_length) {
  if (!sequences_)
    return;
  if (centred_length) {
    struct winsize size = {};
    // An unknown width leaves the cursor where it is, as a refused column does.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      const auto width = static_cast<std::int16_t>(size.ws_col);
      const std::int16_t column = console::CenterColumn(width, *centred_length);
      if (column >= 0 && column < width)
        WriteRaw(console::CursorToColumn(column));
    }
  }
  if (!colour_)
    return;
  restore_ = attr_;
  SetColour(colour);
}

void PosixConsoleHost::EndText() {
  if (colour_)
    SetColour(restore_);
}

// A terminal cannot be asked for its colours: the tool tracks what it set.
void PosixConsoleHost::SetColour(console::ColorAttr attr) {
  attr_ = attr;
  const bool own = attr == console::kConsoleDefault;
  RecordAttribute(own ? std::string() : console::SgrForAttribute(attr));
  WriteRaw(own ? std::string(console::kSgrReset) : console::SgrForAttribute(attr));
}

console::OutputKind PosixStdOutput::Open() {
  struct stat st = {};
  if (::fstat(fd_, &st) != 0)
    return console::OutputKind::kUnusable;
  return S_ISCHR(st.st_mode) ? console::OutputKind::kCharacter : console::OutputKind::kOther;
}

// A short write is carried on, as a Windows write to a file or pipe moves
// everything it is given; so is one that found no room, once room was made.
std::uint32_t PosixStdOutput::Write(std::string_view text) {
  std::span<const std::byte> bytes = std::as_bytes(std::span(text));
  for (;;) {
    std::size_t moved = 0;
    const int error = WriteAll(fd_, bytes, &moved);
    bytes = bytes.subspan(moved);
    if (error == 0 || (error != ENOSPC && error != EDQUOT) || room_giver_ == nullptr ||
        !room_giver_->GiveRoomBack())
      return static_cast<std::uint32_t>(error);
  }
}

}  // namespace tallowmere::posix
