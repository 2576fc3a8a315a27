/*
 * Builds the tool's messages as strings and hands them back; nothing is printed here and no state
 * is kept, so calls can come in any order. Numbers are turned into text first, sizes by way of
 * whole kb, and the pieces are then joined in one pass. The wave's progress line takes its file
 * name from the same function that callers use, so the two agree. The fatal report is assembled
 * last and is the one text limited in length.
 */
#include "tallowmere/text/lines.h"

#include <cstdio>

#include "tallowmere/text/texts.h"
#include "tallowmere/version.h"

namespace tallowmere {
namespace {

// The pieces one after the other, so that each line below reads as its text.
template <typename... Pieces>
std::string Cat(const Pieces&... pieces) {
  std::string line;
  // Adding up the sizes first lets the appends below run without growing the string again. The sum
  // has no value for an empty pack, so a call without pieces does not compile.
  line.reserve((std::string_view(pieces).size() + ...));
  (line.append(std::string_view(pieces)), ...);
  return line;
}

// Cat takes only what a string_view can be made from, so a number has to pass through here first.
std::string Decimal(std::uint64_t value) {
  return std::to_string(value);
}

}  // namespace

std::string VersionLine() {
  return Cat("tallowmere ", kVersion);
}

std::string Kb(std::uint64_t bytes) {
  return Decimal(bytes / 1024);
}

std::string ReadingArchiveLine(std::string_view archive_path) {
  return Cat("Reading archive ", archive_path, "... ");
}

std::string LoadedLine(std::uint64_t archive_bytes) {
  return Cat("Done, loaded ", Kb(archive_bytes), " kb.");
}

std::string WaveFileName(std::uint64_t number) {
  return Cat("wave", Decimal(number), ".wav");
}

std::string WritingWaveLine(std::string_view prefix, std::uint64_t number) {
  return Cat("Writing wave file to ", prefix, WaveFileName(number), "... ");
}

std::string WaveDoneLine(std::uint64_t wave_bytes) {
  return Cat("Done, ", Kb(wave_bytes), " kb.");
}

// The division comes after the summing: a total of 3000 bytes shows 2 kb, though three waves of
// 1000 bytes each show 0 on their own lines.
std::string SummaryLine(std::uint64_t wave_count, std::uint64_t total_bytes) {
  return Cat("Total ", Decimal(wave_count), " files extracted. About ", Kb(total_bytes),
             " kb total size.");
}

std::string ProgressTitle(std::uint64_t position, std::uint64_t archive_length) {
  return Cat(texts::kTitle, " - Searching [position ", Decimal(position), " from ",
             Decimal(archive_length), "]");
}

std::string NotRasFileDetail(std::string_view archive_path) {
  return Cat("\tFile is not valid RAS file! - ", archive_path);
}

std::string FileNotFoundDetail(std::string_view archive_path) {
  return Cat("\tFile is not found. - ", archive_path);
}

std::string CannotCreateDirectoryDetail(std::string_view directory) {
  return Cat("\tCannot create output directory. - ", directory);
}

std::string UsageErrorDetail(std::string_view detail, std::string_view value) {
  return value.empty() ? Cat("\t", detail) : Cat("\t", detail, " - ", value);
}

std::string LackingWavesDetail(std::string_view lacking, std::uint64_t archive_waves) {
  return Cat("\tNo wave ", lacking, ": the archive holds ", Decimal(archive_waves),
             archive_waves == 1 ? " wave." : " waves.");
}

std::string CannotOpenFileMessage(std::string_view path) {
  return Cat("Cannot open file ", path);
}

std::string CannotCreateFileMessage(std::string_view path) {
  return Cat("Cannot create file ", path);
}

std::string InOutErrorMessage(std::int32_t number) {
  switch (number) {
    case 2:
      return std::string(texts::kFileNotFound);
    case 3:
      return std::string(texts::kInvalidFilename);
    case 4:
      return std::string(texts::kTooManyOpenFiles);
    case 5:
      return std::string(texts::kFileAccessDenied);
    case 100:
      return std::string(texts::kReadBeyondEnd);
    case 101:
      return std::string(texts::kDiskFull);
    case 106:
      return std::string(texts::kInvalidNumericInput);
    // The number is signed, so it bypasses Decimal, which would turn -1 into 18446744073709551615.
    default:
      return Cat("I/O error ", std::to_string(number));
  }
}

std::string FormatFailureReport(std::string_view kind_name, std::string_view module_name,
                                std::uint64_t place_offset, std::string_view message) {
  // Room for the 16 hex digits of the largest 64-bit value and the terminating null.
  char offset[17];
  // Eight digits for the 32-bit offsets of the tool's own code; a larger one is
  // shown whole rather than silently cut.
  std::snprintf(offset, sizeof offset, "%08llX", static_cast<unsigned long long>(place_offset));
  // The emptiness test must come first, as back() on an empty view is undefined.
  const bool needs_full_stop = !message.empty() && message.back() != '.';
  std::string report = Cat("Exception ", kind_name, " in module ", module_name, " at ", offset,
                           ".\n", message, needs_full_stop ? "." : "");
  // The limit counts bytes and cuts from the end, so an overlong message loses its tail, including
  // a full stop added above.
  if (report.size() > kMaxReportLength)
    report.resize(kMaxReportLength);
  return report;
}

}  // namespace tallowmere
