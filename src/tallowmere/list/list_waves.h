#ifndef TALLOWMERE_LIST_LIST_WAVES_H_
#define TALLOWMERE_LIST_LIST_WAVES_H_

#include <cstdint>
#include <string>

#include "_console/console_ops.h"
#include "tallowmere/list/list_rows.h"
#include "tallowmere/scan/archive_scan.h"
#include "tallowmere/scan/wave_set.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/file_system.h"
#include "tallowmere/system/thread_starter.h"

namespace tallowmere {

/// How the list is printed.
enum class ListStyle {
  kTable,  // aligned under a heading row on a console, tab-separated elsewhere
  kJson,   // one JSON object per wave, then one of the totals
};

/// Lists the waves that a run on the archive at `archive_path` would write as
/// `wave_prefix` + "waveN.wav", those whose number `only`
/// holds, in order, each with what its own "fmt " and "data" chunks tell, then
/// the totals it returns (with the numbers of `only` past the archive's waves,
/// which the JSON totals name); writes no file and makes no folder. The scan is the
/// run's, with its progress in the title; of each wave only the heads of its
/// chunks are read. The first failure ends it, as in a run, and is returned
/// instead of the totals. The thread that reads
/// the archive ahead of the scan comes from `threads`.
Result<ListTotals> ListWaves(const std::string& archive_path, const std::string& wave_prefix,
                             const WaveSet& only, ListStyle style, FileSystem& files, Clock& clock,
                             console::Console& console, ThreadStarter& threads,
                             std::uint64_t title_slice = kTitleSlice);

}  // namespace tallowmere

#endif  // TALLOWMERE_LIST_LIST_WAVES_H_
