#ifndef TALLOWMERE_TEXT_LINES_H_
#define TALLOWMERE_TEXT_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every text the tool prints that carries a value, each built whole, from its
// values, by one function here: the place to read or change such a line, and
// lines_test.cpp the place to test it. Texts without a value are in texts.h.
namespace tallowmere {

/// "tallowmere VERSION": the answer to --version.
std::string VersionLine();

/// Bytes shown as whole kb (1024 bytes), rounded down: "1050" bytes is "1".
std::string Kb(std::uint64_t bytes);

// Extraction, in the order of a run.

/// "Reading archive PATH... ", left open for the load's outcome.
std::string ReadingArchiveLine(std::string_view archive_path);
/// "Done, loaded N kb." after the archive of `archive_bytes` loaded.
std::string LoadedLine(std::uint64_t archive_bytes);
/// "waveN.wav": the file name of wave `number` (counted from 1).
std::string WaveFileName(std::uint64_t number);
/// "Writing wave file to PREFIXwaveN.wav... ", left open for the wave's outcome.
std::string WritingWaveLine(std::string_view prefix, std::uint64_t number);
/// "Done, N kb." after a wave of `wave_bytes` was written.
std::string WaveDoneLine(std::uint64_t wave_bytes);
/// "Total N files extracted. About N kb total size."
std::string SummaryLine(std::uint64_t wave_count, std::uint64_t total_bytes);
/// "Quillfen - Searching [position P from N]": the console title during the scan.
std::string ProgressTitle(std::uint64_t position, std::uint64_t archive_length);

// The detail lines of the coded errors, under their headings in texts.h.

/// "\tFile is not valid RAS file! - PATH" (error 01).
std::string NotRasFileDetail(std::string_view archive_path);
/// "\tFile is not found. - PATH" (error 02).
std::string FileNotFoundDetail(std::string_view archive_path);
/// "\tCannot create output directory. - DIRECTORY" (error 03).
std::string CannotCreateDirectoryDetail(std::string_view directory);

/// "\tDETAIL - VALUE" under "Error (usage):", or "\tDETAIL" without a value.
std::string UsageErrorDetail(std::string_view detail, std::string_view value);

/// "\tNo wave 16-20: the archive holds 15 waves." under "Error (--only):",
/// with `lacking` the numbers of --only's set past the archive's waves.
std::string LackingWavesDetail(std::string_view lacking, std::uint64_t archive_waves);

// Failure messages, the second line of the fatal report.

/// "Cannot open file PATH" (EFOpenError).
std::string CannotOpenFileMessage(std::string_view path);
/// "Cannot create file PATH" (EFCreateError).
std::string CannotCreateFileMessage(std::string_view path);
/// The message of an input/output failure number (EInOutError): "Disk full"
/// for 101, "I/O error N" for a number without a message of its own.
std::string InOutErrorMessage(std::int32_t number);

/// Longest report text; a longer one is cut there.
inline constexpr std::size_t kMaxReportLength = 1023;

/// The two-line fatal report without its line end:
/// "Exception KIND in module MODULE at OFFSET.\nMESSAGE" and a full stop when the
/// message is not empty and does not end in one. OFFSET is eight upper-case hex
/// digits, more when it does not fit. The result is at most kMaxReportLength
/// bytes.
std::string FormatFailureReport(std::string_view kind_name, std::string_view module_name,
                                std::uint64_t place_offset, std::string_view message);

}  // namespace tallowmere

#endif  // TALLOWMERE_TEXT_LINES_H_
