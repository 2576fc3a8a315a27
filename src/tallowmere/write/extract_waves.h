#ifndef TALLOWMERE_WRITE_EXTRACT_WAVES_H_
#define TALLOWMERE_WRITE_EXTRACT_WAVES_H_

#include <cstdint>
#include <string>

#include "_console/console_ops.h"
#include "tallowmere/scan/archive_scan.h"
#include "tallowmere/scan/wave_set.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/file_system.h"
#include "tallowmere/write/wave_sequence.h"

namespace tallowmere {

/// What the summary of an extraction counts, and the waves the archive holds,
/// written or not.
struct ExtractionTotals {
  std::uint64_t wave_count = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t archive_waves = 0;
};

/// Opens the archive at `archive_path`, writes every RIFF WAVE file in it
/// whose number `only` holds as `wave_prefix` + "waveN.wav", reporting each
/// on the console and the scan position in the title, and ends with the
/// summary of the totals it returns. Waves left out keep their numbers to the
/// others and show nothing.
/// The archive is closed before the summary. The first failure ends it, and
/// is returned instead of the totals, with no summary. Several
/// waves are written at once as `writing` says, with what one at a time shows
/// and leaves (WaveSequence). The title is offered the scan's position at the
/// end of every `title_slice` positions.
Result<ExtractionTotals> ExtractWaves(const std::string& archive_path,
                                      const std::string& wave_prefix, FileSystem& files,
                                      Clock& clock, console::Console& console,
                                      const WaveWriting& writing = {},
                                      std::uint64_t title_slice = kTitleSlice,
                                      const WaveSet& only = {});

}  // namespace tallowmere

#endif  // TALLOWMERE_WRITE_EXTRACT_WAVES_H_
