#ifndef TALLOWMERE_TESTS_E2E_E2E_SUPPORT_H_
#define TALLOWMERE_TESTS_E2E_E2E_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive_builder.h"
#include "process_runner.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace e2e {

// From the test-support library: a folder per test, whole files read and written.
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

/// Two waves of 2,044 and 4,044 bytes with junk around them: 6,208 bytes.
fixture::ArchiveBuilder TwoWaves();

/// All the bytes `builder` made, and those of its wave `number` (from 1).
std::string BytesOf(const fixture::ArchiveBuilder& builder);
std::string WaveBytes(const fixture::ArchiveBuilder& builder, std::size_t number);

/// The lengths of the waves `builder` placed, in order.
std::vector<std::uint64_t> WaveLengths(const fixture::ArchiveBuilder& builder);

/// The tool under test, from the --tool= argument of the test program.
const std::filesystem::path& ToolPath();

/// Runs the tool in `cwd` with `args`, standard output into a file.
ToolRun RunIn(const std::filesystem::path& cwd, std::vector<std::string> args);

/// Names of the entries of `dir`, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir);

/// Every entry under a root, by its path relative to the root with '/', marked
/// by its kind as `ls -F` marks it: "dir/" maps to nothing, "link@" to the
/// link's target (never followed), "fifo|" and any other kind "name?" to
/// nothing; a regular file's own path maps to its bytes.
using Tree = std::map<std::string, std::string>;
Tree TreeOf(const std::filesystem::path& root);

/// Empty when both are equal; otherwise where they part. Outputs and trees
/// run to megabytes, too much to print whole.
std::string FirstDifference(const std::string& expected, const std::string& actual);
std::string FirstDifference(const Tree& expected, const Tree& actual);

/// What the tool prints before anything else, on every run.
inline constexpr std::string_view kBanner =
    "Quillfen Utility v1.0\r\n"
    "Written by Quillfen Works, 2026\r\n"
    "------------ mailto: quillfen@example.org ------------\r\n"
    "\r\n";

/// What a completed extraction prints after the banner: the load line, the
/// scanning lines, one line per wave of `wave_lengths` named under `shown_dir`,
/// and the summary.
std::string ExtractionOutput(std::string_view archive_shown, std::uint64_t archive_size,
                             std::string_view shown_dir,
                             const std::vector<std::uint64_t>& wave_lengths);

/// A wave an extraction writes: its number (the N of waveN.wav) and length.
struct NumberedWave {
  std::uint64_t number;
  std::uint64_t length;
};

/// The same for an extraction that writes only `waves`, numbered as they are.
std::string NumberedExtractionOutput(std::string_view archive_shown, std::uint64_t archive_size,
                                     std::string_view shown_dir,
                                     const std::vector<NumberedWave>& waves);

/// "DIR" + separator, in the platform's form.
std::string WithSeparator(std::string_view dir);

/// True when `text` ends with the fatal report of `kind` and `message` from
/// `module`, with an offset of eight upper-case hex digits, and CR LF.
testing::AssertionResult EndsWithReport(const std::string& text, std::string_view kind,
                                        std::string_view message, std::string_view module);

}  // namespace e2e

#endif  // TALLOWMERE_TESTS_E2E_E2E_SUPPORT_H_
