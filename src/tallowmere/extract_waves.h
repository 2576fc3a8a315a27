#ifndef TALLOWMERE_EXTRACT_WAVES_H_
#define TALLOWMERE_EXTRACT_WAVES_H_

#include <optional>
#include <string>

#include "_console/console_ops.h"
#include "tallowmere/platform/file_identity.h"
#include "tallowmere/platform/platform.h"
#include "tallowmere/run_state.h"

namespace tallowmere {

/// Loads the archive at state.ArchivePath, writes every RIFF WAVE file in it as
/// state.OutputDir + "waveN.wav", reporting each on the console and the scan
/// position in the title, and ends with the summary. Failures are raised.
void ExtractWaves(RunState& state, Platform& platform, console::Console& console);

/// Reads the whole archive into state.ArchiveData. Returns which file it was,
/// when the system can tell.
std::optional<FileIdentity> LoadArchive(RunState& state, Platform& platform,
                                        console::Console& console);

/// Writes state.WaveData to `path`; refused, as a file that cannot be created,
/// when `path` leads to the file `archive`.
void WriteWave(const RunState& state, Platform& platform, const std::string& path,
               const std::optional<FileIdentity>& archive);

/// Bytes shown as whole kb (1024 bytes), rounded down.
std::string Kb(std::uint64_t bytes);

}  // namespace tallowmere

#endif  // TALLOWMERE_EXTRACT_WAVES_H_
