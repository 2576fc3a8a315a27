#ifndef TALLOWMERE_EXTRACT_WAVES_H_
#define TALLOWMERE_EXTRACT_WAVES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "_console/console_ops.h"
#include "tallowmere/platform/clock.h"
#include "tallowmere/platform/file_system.h"
#include "tallowmere/run_state.h"

namespace tallowmere {

/// Opens the archive at state.ArchivePath, writes every RIFF WAVE file in it as
/// state.OutputDir + "waveN.wav", reporting each on the console and the scan
/// position in the title, and ends with the summary. The run's record in
/// `state` follows along: the open archive, the wave being written, the count
/// and the bytes. Failures are raised.
void ExtractWaves(RunState& state, FileSystem& files, Clock& clock, console::Console& console);

/// Opens the archive at `path`, reporting it and its size on the console.
std::unique_ptr<Archive> LoadArchive(const std::string& path, FileSystem& files,
                                     console::Console& console);

/// Creates `path` and copies the bytes of `wave` from `archive` into it.
void WriteWave(FileSystem& files, const std::string& path, Archive& archive,
               const ArchiveRange& wave);

}  // namespace tallowmere

#endif  // TALLOWMERE_EXTRACT_WAVES_H_
