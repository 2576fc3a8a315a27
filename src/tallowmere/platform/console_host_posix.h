#ifndef TALLOWMERE_PLATFORM_CONSOLE_HOST_POSIX_H_
#define TALLOWMERE_PLATFORM_CONSOLE_HOST_POSIX_H_

#include "_console/console_host.h"

namespace tallowmere::posix {

/// A terminal on standard output, spoken to with ANSI escape sequences. When
/// standard output is not a terminal every request fails and not one escape
/// byte is written. A terminal cannot be asked for its colours or cursor, so
/// both are tracked from what the tool set.
class PosixConsoleHost : public console::ConsoleHost {
 public:
  PosixConsoleHost();
  ~PosixConsoleHost() override;

  void Allocate() override {}
  void Release() override {}
  void SetTitle(std::string_view title) override;
  bool GetCursorInfo(console::CursorInfo* info) override;
  void SetCursorInfo(const console::CursorInfo& info) override;
  bool GetScreenBufferInfo(console::ScreenBufferInfo* info) override;
  bool SetCursorPosition(std::int16_t column, std::int16_t row) override;
  void SetTextAttribute(console::ColorAttr attr) override;

 private:
  bool terminal_;
  console::CursorInfo cursor_;
  console::ColorAttr attr_ = console::kConsoleDefault;
};

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_CONSOLE_HOST_POSIX_H_
