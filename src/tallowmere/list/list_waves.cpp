#include "tallowmere/list/list_waves.h"

#include <memory>
#include <optional>
#include <string>

#include "tallowmere/archive/prefetch_thread.h"
#include "tallowmere/list/wave_format.h"
#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"

namespace tallowmere {
namespace {

// Prints the list in its style as its rows come, holding none of them.
class ListPrinter {
 public:
  ListPrinter(ListStyle style, std::uint64_t archive_size, console::Console& console)
      : style_(style),
        aligned_(style == ListStyle::kTable && console.host.IsConsole()),
        widths_(ListColumnsFor(archive_size)),
        console_(console) {}

  void Header() {
    if (aligned_)
      console::WriteColored(console_, AlignedListHeader(widths_), console::kGreen,
                            console::LineEnd::kEndsLine);
    else if (style_ == ListStyle::kTable)
      console_.out.WriteLine(TabbedListHeader());
  }

  void Row(const ListedWave& wave) {
    if (style_ == ListStyle::kJson)
      console_.out.WriteLine(JsonListRow(wave));
    else if (aligned_)
      console_.out.WriteLine(AlignedListRow(widths_, wave));
    else
      console_.out.WriteLine(TabbedListRow(wave));
  }

  void Summary(const ListTotals& totals) {
    if (style_ == ListStyle::kJson)
      console_.out.WriteLine(JsonListSummary(totals));
    else
      console::WriteColored(console_, ListSummaryLine(totals), console::kGreen,
                            console::LineEnd::kEndsLine);
  }

 private:
  ListStyle style_;
  bool aligned_;
  ListColumnWidths widths_;
  console::Console& console_;
};

// What the wave at `wave` tells of itself, read through the archive's views:
// only the heads of its chunks. A failed read ends the walk there.
Result<WaveInfo> InfoOf(Archive& archive, const FoundWave& wave) {
  std::optional<Failure> failure;
  const WaveInfo info =
      ReadWaveInfo(wave.length,
                   [&archive, &wave, &failure](std::uint64_t offset,
                                               std::size_t length) -> std::span<const std::byte> {
                     if (failure)
                       return {};
                     ArchiveView view = archive.View(wave.offset + offset, length);
                     failure = std::move(view.failure);
                     return view.bytes.first(std::min<std::size_t>(view.bytes.size(), length));
                   });
  if (failure)
    return std::move(*failure);
  return info;
}

// Prints a row for each wave the scan hands it and counts the totals; puts
// the scan's position in the title as it goes.
class ListingListener : public ScanListener {
 public:
  ListingListener(ArchiveScan& scan, ListPrinter& printer, std::string prefix)
      : scan_(scan), printer_(printer), prefix_(std::move(prefix)) {}

  void Started() override { printer_.Header(); }
  std::optional<Failure> Wave(std::uint64_t number, const FoundWave& wave,
                              std::uint64_t examined) override {
    scan_.title().ShowWhenDue(examined);
    Result<WaveInfo> info = InfoOf(scan_.archive(), wave);
    if (!info)
      return std::move(info.failure());
    ListedWave listed{number,      wave.offset,
                      wave.length, wave.runs_past_end,
                      *info,       prefix_ + WaveFileName(number)};
    printer_.Row(listed);
    ++totals_.waves;
    totals_.bytes += listed.bytes;
    totals_.duration_ms += DurationMs(listed.info).value_or(0);
    return std::nullopt;
  }
  void Passed(std::uint64_t examined) override { scan_.title().ShowWhenDue(examined); }

  const ListTotals& Totals() const { return totals_; }

 private:
  ArchiveScan& scan_;
  ListPrinter& printer_;
  std::string prefix_;
  ListTotals totals_;
};

}  // namespace

Result<ListTotals> ListWaves(const std::string& archive_path, const std::string& wave_prefix,
                             const WaveSet& only, ListStyle style, FileSystem& files, Clock& clock,
                             console::Console& console, ThreadStarter& threads,
                             std::uint64_t title_slice) {
  Result<std::unique_ptr<Archive>> archive = files.OpenArchive(archive_path);
  if (!archive)
    return std::move(archive.failure());
  ArchiveScan scan(std::move(*archive), console.host, clock, title_slice);
  // The archive is read ahead where the scan walks on, not over the waves it
  // jumps, of which the list reads only the heads of the chunks.
  const PrefetchThread prefetch(scan.archive().Chunks(), threads);
  ListPrinter printer(style, scan.archive().Size(), console);
  // The name as its line shows it: in JSON its exact bytes, which the JSON
  // string escapes itself.
  ListingListener listener(
      scan, printer, style == ListStyle::kJson ? wave_prefix : Shown(console.host, wave_prefix));
  Result<std::uint64_t> archive_waves = scan.Run(only, listener);
  if (!archive_waves)
    return std::move(archive_waves.failure());

  ListTotals totals = listener.Totals();
  totals.archive_waves = *archive_waves;
  totals.lacking = only.Above(*archive_waves).Text();
  printer.Summary(totals);
  return totals;
}

}  // namespace tallowmere
