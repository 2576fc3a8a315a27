#ifndef TALLOWMERE_EXTRACT_WAVES_H_
#define TALLOWMERE_EXTRACT_WAVES_H_

#include <cstdint>
#include <string>

#include "_console/console_ops.h"
#include "tallowmere/platform/clock.h"
#include "tallowmere/platform/file_system.h"
#include "tallowmere/run_state.h"

namespace tallowmere {

/// Opens the archive at state.ArchivePath, writes every RIFF WAVE file in it as
/// state.OutputDir + "waveN.wav", reporting each on the console and the scan
/// position in the title, and ends with the summary. Failures are raised.
void ExtractWaves(RunState& state, FileSystem& files, Clock& clock, console::Console& console);

/// Opens the archive into state.ArchiveData and reports its size.
void LoadArchive(RunState& state, FileSystem& files, console::Console& console);

/// Creates `path` and copies the bytes of `wave` from `archive` into it.
void WriteWave(FileSystem& files, const std::string& path, Archive& archive,
               const ArchiveRange& wave);

}  // namespace tallowmere

#endif  // TALLOWMERE_EXTRACT_WAVES_H_
