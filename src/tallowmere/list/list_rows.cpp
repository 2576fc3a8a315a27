/*
 * Builds the list's lines in three forms: aligned columns, tab-separated text and JSON. For the
 * first two, a wave or the headings become one array of cells, which Aligned or Tabbed then joins,
 * so headings and rows share their layout rules. The JSON functions format the same values
 * themselves, since there a missing value and an offset are written differently. Nothing is kept
 * between calls: the caller gets the widths from ListColumnsFor and passes them to the heading and
 * to each row.
 */
#include "tallowmere/list/list_rows.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "tallowmere/list/json_text.h"
#include "tallowmere/text/texts.h"

namespace tallowmere {
namespace {

constexpr std::size_t kColumns = std::size(texts::kListColumns);
// The loops below index the headings, the cells and the widths with one counter, so a column added
// to one must be added to the others.
static_assert(kColumns == std::tuple_size_v<ListColumnWidths>);

// Which columns hold numbers, set flush right.
constexpr bool kRightAligned[kColumns] = {true, true, true, false, false,
                                          true, true, true, true,  false};
constexpr std::size_t kNameColumn = kColumns - 1;
constexpr std::string_view kColumnGap = "  ";

std::string Decimal(std::uint64_t value) {
  return std::to_string(value);
}

std::string Hex(std::uint64_t value) {
  // Room for 0x, the sixteen digits of the largest 64-bit value and the terminator.
  char hex[19];
  std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(value));
  return hex;
}

using Cells = std::array<std::string, kColumns>;

// The order of the cells must match texts::kListColumns, kRightAligned and the widths in
// ListColumnsFor, which are tied together by position alone.
Cells CellsOf(const ListedWave& wave) {
  const std::optional<WaveFormat>& format = wave.info.format;
  const std::optional<std::uint64_t> duration = DurationMs(wave.info);
  // Takes a pointer to a member, so that the test for a missing format stands in one place for the
  // numeric columns.
  const auto field = [&format](auto member) {
    return format ? Decimal((*format).*member) : std::string(texts::kNoValue);
  };
  return {Decimal(wave.number),
          Hex(wave.offset),
          Decimal(wave.bytes),
          std::string(wave.cut ? texts::kCut : texts::kWhole),
          format ? FormatName(*format) : std::string(texts::kNoValue),
          field(&WaveFormat::channels),
          field(&WaveFormat::sample_rate),
          field(&WaveFormat::bits_per_sample),
          duration ? Seconds(*duration) : std::string(texts::kNoValue),
          wave.name};
}

Cells HeaderCells() {
  Cells cells;
  std::copy(std::begin(texts::kListColumns), std::end(texts::kListColumns), cells.begin());
  return cells;
}

std::string Aligned(const ListColumnWidths& widths, const Cells& cells) {
  std::string line;
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (i > 0)
      line += kColumnGap;
    // The sizes are unsigned, so a cell wider than its column must be caught before subtracting,
    // or the padding would wrap to a huge count. Such a cell is written whole and pushes the rest
    // of its row to the right.
    const std::size_t pad = widths[i] > cells[i].size() ? widths[i] - cells[i].size() : 0;
    if (kRightAligned[i])
      line.append(pad, ' ');
    line += cells[i];
    // The name ends the line, so padding it would only leave trailing blanks.
    if (!kRightAligned[i] && i != kNameColumn)
      line.append(pad, ' ');
  }
  return line;
}

// A tab or a line end inside a value would split its row: such bytes are
// escaped as C writes them, and the backslash too, so that every row reads
// back to the same bytes.
std::string EscapedCell(std::string_view cell) {
  std::string escaped;
  escaped.reserve(cell.size());
  for (const char c : cell) {
    switch (c) {
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Tabbed(const Cells& cells) {
  std::string line;
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (i > 0)
      line += '\t';
    line += EscapedCell(cells[i]);
  }
  return line;
}

std::size_t DigitsOf(std::uint64_t value) {
  return Decimal(value).size();
}

}  // namespace

std::string Seconds(std::uint64_t ms) {
  char fraction[5];
  // The zeros matter: 1050 ms gives "1" and ".050", where an unpadded remainder would read as
  // 1.50. The remainder is at most 999, so the dot, three digits and the terminator fit.
  std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(ms % 1000));
  return Decimal(ms / 1000) + fraction;
}

ListColumnWidths ListColumnsFor(std::uint64_t archive_size) {
  // A wave's number, offset and bytes are below the archive's size; its data
  // below that and below 2^32 bytes, played at 1 byte a second at the least.
  const std::uint64_t largest_data =
      std::min<std::uint64_t>(archive_size, std::numeric_limits<std::uint32_t>::max());
  // Listed in column order. For an archive of 1000000 bytes the number and the bytes take 7
  // characters, and so does the offset, as 0xF4240. The duration's product stays far below 64
  // bits, since the data is capped at 4294967295. The name's 0 leaves that column to its heading's
  // width.
  const ListColumnWidths longest = {
      DigitsOf(archive_size),
      Hex(archive_size).size(),
      DigitsOf(archive_size),
      texts::kWhole.size(),
      std::string_view("IEEE float").size(),
      DigitsOf(std::numeric_limits<std::uint16_t>::max()),
      DigitsOf(std::numeric_limits<std::uint32_t>::max()),
      DigitsOf(std::numeric_limits<std::uint16_t>::max()),
      Seconds(largest_data * 1000).size(),
      0,
  };
  ListColumnWidths widths;
  // A heading may be wider than any value below it, so the wider of the two counts.
  for (std::size_t i = 0; i < kColumns; ++i)
    widths[i] = std::max(longest[i], texts::kListColumns[i].size());
  return widths;
}

std::string AlignedListHeader(const ListColumnWidths& widths) {
  return Aligned(widths, HeaderCells());
}

std::string AlignedListRow(const ListColumnWidths& widths, const ListedWave& wave) {
  return Aligned(widths, CellsOf(wave));
}

std::string TabbedListHeader() {
  return Tabbed(HeaderCells());
}

std::string TabbedListRow(const ListedWave& wave) {
  return Tabbed(CellsOf(wave));
}

std::string ListSummaryLine(const ListTotals& totals) {
  // Only a count of exactly 1 takes the singular; zero reads "0 waves".
  return "Total " + Decimal(totals.waves) + (totals.waves == 1 ? " wave, " : " waves, ") +
         Decimal(totals.bytes) + " bytes, " + Seconds(totals.duration_ms) + " seconds.";
}

std::string JsonListRow(const ListedWave& wave) {
  const std::optional<WaveFormat>& format = wave.info.format;
  const std::optional<std::uint64_t> duration = DurationMs(wave.info);
  // A missing value is a bare null here, not the table's placeholder text, so a number field holds
  // either a number or null.
  const auto field = [&format](auto member) {
    return format ? Decimal((*format).*member) : std::string("null");
  };
  // Numbers go in unquoted, and the offset is decimal because JSON has no hexadecimal numbers. A
  // duration such as 1.500 is already a valid JSON number. The format tag appears in this form but
  // has no column in the table.
  return "{\"number\":" + Decimal(wave.number) + ",\"offset\":" + Decimal(wave.offset) +
         ",\"bytes\":" + Decimal(wave.bytes) +
         ",\"end\":" + JsonString(wave.cut ? texts::kCut : texts::kWhole) +
         ",\"format\":" + (format ? JsonString(FormatName(*format)) : "null") +
         ",\"format_tag\":" + field(&WaveFormat::tag) +
         ",\"channels\":" + field(&WaveFormat::channels) +
         ",\"sample_rate\":" + field(&WaveFormat::sample_rate) +
         ",\"bits_per_sample\":" + field(&WaveFormat::bits_per_sample) +
         ",\"duration\":" + (duration ? Seconds(*duration) : "null") +
         ",\"name\":" + JsonString(wave.name) + "}";
}

std::string JsonListSummary(const ListTotals& totals) {
  // Carries its own leading comma, so that left empty it drops out of the object without a trace.
  std::string lacking;
  if (!totals.lacking.empty()) {
    lacking = ",\"archive_waves\":" + Decimal(totals.archive_waves) +
              ",\"lacking\":" + JsonString(totals.lacking);
  }
  return "{\"waves\":" + Decimal(totals.waves) + ",\"bytes\":" + Decimal(totals.bytes) +
         ",\"duration\":" + Seconds(totals.duration_ms) + lacking + "}";
}

}  // namespace tallowmere
