#ifndef TALLOWMERE_SYSTEM_STANDARD_OUTPUT_H_
#define TALLOWMERE_SYSTEM_STANDARD_OUTPUT_H_

#include "_console/output_device.h"

namespace tallowmere {

/// What can give back room on the disk standard output writes to: the waves
/// written ahead of their turn (WaveSequence).
class RoomGiver {
 public:
  virtual ~RoomGiver() = default;
  /// Drops work done ahead of its turn, so that its room comes back; true
  /// when there was some.
  virtual bool GiveRoomBack() = 0;
};

/// The process's standard output as the run writes it.
class StandardOutput : public console::OutputDevice {
 public:
  /// From now on, until told null, a write that finds no room left (a full
  /// disk, a quota) asks `giver` for room and goes on where it stopped when
  /// some was given; else it fails there. A device whose writes never run out
  /// of room ignores it.
  virtual void AskForRoom(RoomGiver* giver) { (void)giver; }
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_STANDARD_OUTPUT_H_
