#ifndef TALLOWMERE_LIST_LIST_ROWS_H_
#define TALLOWMERE_LIST_LIST_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tallowmere/list/wave_format.h"

// The lines of --list, each built whole from its values: the aligned table of
// a console, the tab-separated lines of a file or a pipe, the JSON lines of
// --json, and the summing up of each.
namespace tallowmere {

/// One wave of the list.
struct ListedWave {
  std::uint64_t number = 0;  // the N of waveN.wav
  std::uint64_t offset = 0;  // of its "RIFF" in the archive
  std::uint64_t bytes = 0;   // what a run writes of it
  bool cut = false;          // the archive ends inside it
  WaveInfo info;
  std::string name;  // the file name a run gives it, as the line shows it
};

/// What the list sums up: the waves listed, their bytes, and the playing time
/// of those that tell one; the waves the archive holds, listed or not, and the
/// numbers of --only's set past them (empty when there is none).
struct ListTotals {
  std::uint64_t waves = 0;
  std::uint64_t bytes = 0;
  std::uint64_t duration_ms = 0;
  std::uint64_t archive_waves = 0;
  std::string lacking;
};

/// Milliseconds as seconds with three decimals: 1500 is "1.500".
std::string Seconds(std::uint64_t ms);

/// The columns of the table of an archive of `archive_size` bytes, each as wide
/// as the widest value such an archive can give it (the name's is not padded),
/// so that rows are aligned as they come, without being held.
using ListColumnWidths = std::array<std::size_t, 10>;
ListColumnWidths ListColumnsFor(std::uint64_t archive_size);

/// The table's heading row and a wave's row, columns two blanks apart.
std::string AlignedListHeader(const ListColumnWidths& widths);
std::string AlignedListRow(const ListColumnWidths& widths, const ListedWave& wave);

/// The heading line and a wave's line, tab-separated; a tab, CR, LF or
/// backslash in a value is written \t, \r, \n or \\, so that each wave is
/// one row.
std::string TabbedListHeader();
std::string TabbedListRow(const ListedWave& wave);

/// "Total N waves, N bytes, S.mmm seconds." ("1 wave" for one).
std::string ListSummaryLine(const ListTotals& totals);

/// A wave and the totals as JSON objects on one line each; the totals name the
/// archive's waves and the numbers it lacks only when it lacks some.
std::string JsonListRow(const ListedWave& wave);
std::string JsonListSummary(const ListTotals& totals);

}  // namespace tallowmere

#endif  // TALLOWMERE_LIST_LIST_ROWS_H_
