#ifndef TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_
#define TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_

#include <cstdint>
#include <functional>
#include <string_view>

namespace console {

/// What standard output turned out to be when the stream opened.
enum class OutputKind {
  kUnusable,   // no handle, or one that cannot be used
  kCharacter,  // a console or other character device: written out per statement
  kOther,      // a file or a pipe: written out in blocks
};

/// Gives back room on the disks the tool writes to by dropping work done
/// ahead of its turn; true when it gave some.
using RoomMaker = std::function<bool()>;

/// The process's standard output as the platform provides it.
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  /// From now on, a write that finds no room left (a full disk, a quota) asks
  /// `make_room` and goes on where it stopped when room was made; empty: it
  /// fails there. A device whose writes never run out of room ignores it.
  virtual void WhenOutOfRoom(RoomMaker make_room) { (void)make_room; }
  /// Looks at the current standard output.
  virtual OutputKind Open() = 0;
  /// Writes all of `bytes`; returns 0, or the system error code of the failure.
  virtual std::uint32_t Write(std::string_view bytes) = 0;
  /// True when `error`, of a failed Write, says that the reader of the pipe
  /// has gone.
  virtual bool ReaderGone(std::uint32_t error) const {
    (void)error;
    return false;
  }
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_OUTPUT_DEVICE_H_
