#ifndef TALLOWMERE_PLATFORM_CONSOLE_HOST_WIN32_H_
#define TALLOWMERE_PLATFORM_CONSOLE_HOST_WIN32_H_

#include "_console/console_host.h"

namespace tallowmere::win32 {

/// The Win32 console behind the standard output handle. The handle is fetched
/// anew for every request, so a console allocated or redirected meanwhile is
/// the one spoken to; a request on a handle that is not a console fails there.
class Win32ConsoleHost : public console::ConsoleHost {
 public:
  void Allocate() override;
  void Release() override;
  void SetTitle(std::string_view title) override;
  bool GetCursorInfo(console::CursorInfo* info) override;
  void SetCursorInfo(const console::CursorInfo& info) override;
  bool GetScreenBufferInfo(console::ScreenBufferInfo* info) override;
  bool SetCursorPosition(std::int16_t column, std::int16_t row) override;
  void SetTextAttribute(console::ColorAttr attr) override;
};

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_CONSOLE_HOST_WIN32_H_
