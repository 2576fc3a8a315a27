/*
 * Gives the end-to-end tests both sides of their comparisons: what the tool did and what it should
 * have done. The test program's main stores the tool's path before the tests start, and RunIn
 * launches that tool in a given folder. Archive builders supply the input bytes and wave lengths,
 * from which the expected console text is put together, while folder listings and trees capture
 * what a run left on disk. The comparison helpers return a short description instead of the full
 * data.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "wave_maker.h"

namespace e2e {

// The parts add up as 100 + 2,044 + 10 + 4,044 + 10, so the second wave starts at offset 2,154. A
// wave takes two bytes per unit of the argument plus 44.
fixture::ArchiveBuilder TwoWaves() {
  fixture::ArchiveBuilder builder;
  builder.Junk(100)
      .Wave(fixture::MakePcmWave(1000))
      .Junk(10)
      .Wave(fixture::MakePcmWave(2000))
      .Junk(10);
  return builder;
}

std::string BytesOf(const fixture::ArchiveBuilder& builder) {
  return {reinterpret_cast<const char*>(builder.bytes().data()), builder.size()};
}

// `number` must lie between 1 and the count of waves: it is not checked, and 0 would wrap round to
// a huge index.
std::string WaveBytes(const fixture::ArchiveBuilder& builder, std::size_t number) {
  const auto& wave = builder.waves()[number - 1];
  return BytesOf(builder).substr(wave.offset, wave.length);
}

std::vector<std::uint64_t> WaveLengths(const fixture::ArchiveBuilder& builder) {
  std::vector<std::uint64_t> lengths;
  for (const auto& wave : builder.waves())
    lengths.push_back(wave.length);
  return lengths;
}

std::filesystem::path g_tool;

const std::filesystem::path& ToolPath() {
  return g_tool;
}

ToolRun RunIn(const std::filesystem::path& cwd, std::vector<std::string> args) {
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = cwd;
  options.args = std::move(args);
  return RunTool(options);
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no promised order, so without the sort a comparison with a fixed list
  // could fail at random.
  std::sort(names.begin(), names.end());
  return names;
}

Tree TreeOf(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().lexically_relative(root).generic_string();
    // Asks about the entry itself; status() would follow a link and file it under its target's
    // kind.
    switch (entry.symlink_status().type()) {
      case fs::file_type::directory:
        tree[path + "/"] = "";
        break;
      case fs::file_type::regular:
        tree[path] = ReadFile(entry.path());
        break;
      case fs::file_type::symlink:
        tree[path + "@"] = fs::read_symlink(entry.path()).generic_string();
        break;
      // Recorded without being opened, as reading a pipe that has no writer could block the test.
      case fs::file_type::fifo:
        tree[path + "|"] = "";
        break;
      default:
        tree[path + "?"] = "";
        break;
    }
  }
  return tree;
}

namespace {

// Up to 120 bytes, those outside printable ASCII as \xHH.
std::string Shown(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes.substr(0, 120)) {
    // Plain char may be signed; without the cast a byte above 127 could turn negative and index
    // outside kDigits. Byte 13 gives 0 and 13, shown as \x0D.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127)
      shown += c;
    else
      shown += std::string("\\x") + kDigits[code >> 4] + kDigits[code & 0xF];
  }
  return bytes.size() > 120 ? shown + "..." : shown;
}

}  // namespace

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  // The four-iterator form stops at the shorter end. For "abc" against "abcd" it yields position
  // 3, with only `e` at its end, so the extra byte still counts as a difference.
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (e == expected.end() && a == actual.end())
    return "";
  const auto at = static_cast<std::size_t>(e - expected.begin());
  // Keeps up to 40 equal bytes as context, and the test stops the unsigned subtraction from
  // wrapping. `from` never passes the end of either string, so both substr calls are valid.
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "from byte " + std::to_string(at) + ": expected \"" + Shown(expected.substr(from)) +
         "\", got \"" + Shown(actual.substr(from)) + "\"";
}

std::string FirstDifference(const Tree& expected, const Tree& actual) {
  for (const auto& [path, bytes] : expected) {
    const auto found = actual.find(path);
    if (found == actual.end())
      return "missing: " + Shown(path);
    if (found->second != bytes)
      return Shown(path) + " differs " + FirstDifference(bytes, found->second);
  }
  // By now each expected path is known to be present with equal bytes, so only extra entries
  // remain to be found.
  for (const auto& [path, bytes] : actual) {
    if (expected.count(path) == 0)
      return "written without being asked for: " + Shown(path);
  }
  return "";
}

std::string ExtractionOutput(std::string_view archive_shown, std::uint64_t archive_size,
                             std::string_view shown_dir,
                             const std::vector<std::uint64_t>& wave_lengths) {
  std::vector<NumberedWave> waves;
  for (std::size_t i = 0; i < wave_lengths.size(); ++i)
    waves.push_back({i + 1, wave_lengths[i]});
  return NumberedExtractionOutput(archive_shown, archive_size, shown_dir, waves);
}

std::string NumberedExtractionOutput(std::string_view archive_shown, std::uint64_t archive_size,
                                     std::string_view shown_dir,
                                     const std::vector<NumberedWave>& waves) {
  // Sizes are whole kilobytes rounded down: 6,208 bytes print as 6 kb.
  std::string out = "Reading archive " + std::string(archive_shown) + "... Done, loaded " +
                    std::to_string(archive_size / 1024) + " kb.\r\n" +
                    "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n";
  std::uint64_t total = 0;
  for (const NumberedWave& wave : waves) {
    out += "Writing wave file to " + std::string(shown_dir) + "wave" + std::to_string(wave.number) +
           ".wav... Done, " + std::to_string(wave.length / 1024) + " kb.\r\n";
    // Bytes are summed before dividing. Waves of 2,044 and 4,044 bytes show as 1 and 3 kb, yet
    // their total of 6,088 shows as 5 kb.
    total += wave.length;
  }
  out += "\r\nTotal " + std::to_string(waves.size()) + " files extracted. About " +
         std::to_string(total / 1024) + " kb total size.\r\n\r\n";
  return out;
}

std::string WithSeparator(std::string_view dir) {
  return std::string(dir) + Separator();
}

testing::AssertionResult EndsWithReport(const std::string& text, std::string_view kind,
                                        std::string_view message, std::string_view module) {
  const std::string head =
      "Exception " + std::string(kind) + " in module " + std::string(module) + " at ";
  const std::string tail = ".\n" + std::string(message) + ".\r\n";
  // Searches from the end, so an earlier report or other output before the last one does not
  // matter.
  const std::size_t at = text.rfind(head);
  if (at == std::string::npos)
    return testing::AssertionFailure() << "no report head \"" << head << "\" in:\n" << text;
  const std::string offset = text.substr(at + head.size(), 8);
  // The size test catches text that breaks off within the offset, and also keeps the next substr
  // within range.
  if (offset.size() != 8 || offset.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return testing::AssertionFailure() << "offset is not 8 upper-case hex digits: " << offset;
  // Compares all that remains, so anything printed after the final CR LF fails too. The line break
  // after the offset is a bare LF.
  if (text.substr(at + head.size() + 8) != tail)
    return testing::AssertionFailure() << "report ends with \"" << text.substr(at + head.size() + 8)
                                       << "\", expected \"" << tail << "\"";
  return testing::AssertionSuccess();
}

}  // namespace e2e
