#ifndef TALLOWMERE_TESTS_UNIT_FAKES_H_
#define TALLOWMERE_TESTS_UNIT_FAKES_H_

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "_console/console_host.h"
#include "_console/output_device.h"
#include "tallowmere/platform/platform.h"

namespace tallowmere::fakes {

/// Standard output that records every write call; a write can be made to fail.
class RecordingOutput : public console::OutputDevice {
 public:
  console::OutputKind kind = console::OutputKind::kOther;
  std::vector<std::string> writes;
  /// Error code for the write call with this index (0-based), if any.
  std::map<std::size_t, std::uint32_t> failures;
  int opens = 0;

  console::OutputKind Open() override {
    ++opens;
    return kind;
  }
  std::uint32_t Write(std::string_view bytes) override {
    const std::size_t index = calls_++;
    if (auto f = failures.find(index); f != failures.end())
      return f->second;
    writes.emplace_back(bytes);
    return 0;
  }
  std::string All() const {
    std::string all;
    for (const auto& w : writes)
      all += w;
    return all;
  }

 private:
  std::size_t calls_ = 0;
};

/// A console (or not) that logs every request it is given, in order.
class RecordingConsole : public console::ConsoleHost {
 public:
  bool is_console = true;
  console::ScreenBufferInfo info{80, 5, console::kConsoleDefault};
  console::CursorInfo cursor{25, true};
  std::vector<std::string> log;
  std::vector<std::string> titles;

  void Allocate() override { log.push_back("alloc"); }
  void Release() override { log.push_back("free"); }
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }
  bool GetCursorInfo(console::CursorInfo* out) override {
    if (is_console)
      *out = cursor;
    return is_console;
  }
  void SetCursorInfo(const console::CursorInfo& in) override {
    log.push_back("cursor " + std::to_string(in.size) + (in.visible ? " shown" : " hidden"));
    cursor = in;
  }
  bool GetScreenBufferInfo(console::ScreenBufferInfo* out) override {
    if (is_console)
      *out = info;
    return is_console;
  }
  bool SetCursorPosition(std::int16_t column, std::int16_t row) override {
    log.push_back("pos " + std::to_string(column) + "," + std::to_string(row));
    return column >= 0;
  }
  void SetTextAttribute(console::ColorAttr attr) override {
    log.push_back("attr " + std::to_string(attr));
    info.attributes = attr;
  }
};

}  // namespace tallowmere::fakes

#endif  // TALLOWMERE_TESTS_UNIT_FAKES_H_
