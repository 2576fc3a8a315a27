// Raw command lines through the splitter, the trimming and the path rules of
// both platforms, as the run driver uses them on the arguments; and as the
// UTF-16 text Windows gives, converted to UTF-8 before it is split.

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "require.h"
#include "tallowmere/cli/command_line.h"
#include "tallowmere/cli/path_rules.h"
#include "tallowmere/text/wide_text.h"

namespace {

using fuzz::Require;
using tallowmere::PathStyle;
using Arguments = std::vector<std::string>;

constexpr std::size_t kNone = std::string_view::npos;

// The cast keeps bytes from 0x80 up out of the set where char is signed. NUL counts here too,
// which matters to CheckTrim, since a trimmed text may hold one.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool AllBlankOrControl(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

// Without quotes an argument is a run of bytes other than codes 1 to 32.
Arguments SplitAtBlanks(std::string_view text) {
  Arguments words;
  std::string word;
  for (const char c : text) {
    if (!IsBlankOrControl(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // The last word has no blank after it when the text ends, so the loop has not stored it yet.
  if (!word.empty())
    words.push_back(word);
  if (!words.empty())
    words.erase(words.begin());  // the program's name
  return words;
}

// The arguments written back as a command line, each in quotes. An empty one
// becomes a lone quote at the end, since a standalone pair counts for nothing.
std::string Requoted(const Arguments& arguments) {
  // The program's name has no blank or quote, so the splitter takes it as the first argument and
  // drops it. The arguments "a b" and "" give: tallowmere.exe "a b" ". A lone quote anywhere but
  // at the end would open a quoted stretch and swallow the arguments after it, so CheckSplit first
  // makes sure that an empty argument is the last.
  std::string line = "tallowmere.exe";
  for (const std::string& argument : arguments)
    line += argument.empty() ? " \"" : " \"" + argument + "\"";
  return line;
}

// Holds the splitter to rules that need no second parser for quotes: where the text ends, which
// characters survive, and which changes to the line leave the arguments alone. Only a line without
// quotes is compared with a full split, by SplitAtBlanks.
void CheckSplit(std::string_view raw) {
  const std::string_view text = raw.substr(0, raw.find('\0'));
  const Arguments arguments = tallowmere::SplitCommandLine(raw);
  Require(arguments == tallowmere::SplitCommandLine(text), "the command line ends at a NUL");
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    Require(arguments[i].find('"') == kNone, "quote characters never reach an argument");
    if (arguments[i].empty())
      Require(i + 1 == arguments.size() && text.back() == '"',
              "an empty argument comes only from a lone quote ending the command line");
  }
  const std::size_t quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
  if (quotes == 0)
    Require(arguments == SplitAtBlanks(text),
            "without quotes, the arguments are the runs between blanks and control characters");
  Require(tallowmere::SplitCommandLine(Requoted(arguments)) == arguments,
          "each argument quoted gives the same arguments back");
  // An even count means that no quote is open at the end, so the added text stands outside quotes.
  // After an odd count, as in x "a, the added blank would join the argument and make it longer.
  if (quotes % 2 == 0)
    Require(tallowmere::SplitCommandLine(std::string(text) + " \"\"\t") == arguments,
            "blanks and a standalone pair after a closed command line add nothing");
}

void CheckTrim(std::string_view text) {
  const std::string_view trimmed = tallowmere::Trim(text);
  // An empty result has to leave here, because front and back below need at least one character.
  if (trimmed.empty()) {
    Require(AllBlankOrControl(text), "only blanks and control characters trim to nothing");
    return;
  }
  // Compares addresses, not contents: the result has to be a view into the text itself. The
  // subtraction below relies on this.
  Require(
      trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size(),
      "a trimmed text is a stretch of the text");
  Require(!IsBlankOrControl(trimmed.front()) && !IsBlankOrControl(trimmed.back()),
          "a trimmed text starts and ends with other characters");
  // The number of bytes cut at the front. For blank, tab, "a b", newline it is 2, and the tail
  // starts at 2 + 3 = 5, so just the newline is checked there; the blank inside stays.
  const std::size_t start = static_cast<std::size_t>(trimmed.data() - text.data());
  Require(AllBlankOrControl(text.substr(0, start)) &&
              AllBlankOrControl(text.substr(start + trimmed.size())),
          "trimming cuts blanks and control characters only");
  Require(tallowmere::Trim(trimmed) == trimmed, "trimming twice changes nothing");
}

// Rules that hold in every style, double-byte code pages included.
void CheckPathParts(std::string_view path, const PathStyle& style) {
  const std::string_view extension = tallowmere::ExtensionOf(path, style);
  const std::string_view directory = tallowmere::DirectoryPartOf(path, style);
  if (!extension.empty()) {
    Require(extension.data() + extension.size() == path.data() + path.size() &&
                extension.front() == '.',
            "an extension is an ending of the path that starts with a full stop");
    // One part is a beginning of the path and the other an ending, so they overlap exactly when
    // their lengths add up to more than the path's. In "a.b/c", a directory part "a.b/" and an
    // extension ".b/c" would give 8 against 5.
    Require(directory.size() + extension.size() <= path.size(),
            "the extension lies after the directory part");
  }
  if (!directory.empty()) {
    Require(directory.data() == path.data() && directory.size() <= path.size(),
            "the directory part is a beginning of the path");
    Require(style.delimiters.find(directory.back()) != kNone,
            "the directory part ends in a delimiter");
    Require(tallowmere::EndsAsDirectoryPrefix(directory, style),
            "a directory part takes file names as it is");
  }
  Require(tallowmere::EndsAsDirectoryPrefix(std::string(path) + style.separator, style),
          "a separator at the end makes a directory prefix");
}

// Without double-byte characters the rules come down to the last delimiter and
// the last full stop.
void CheckSingleBytePathParts(std::string_view path, const PathStyle& style) {
  // Searching for delimiters and the full stop together lets the last of them decide. With '/' as
  // a delimiter, "a.b/c" stops at the '/' and has no extension, while "a/b.c.d" stops at the
  // second full stop and gives ".d".
  const std::string stops = std::string(style.delimiters) + '.';
  const std::size_t last_stop = path.find_last_of(stops);
  const bool has_extension = last_stop != kNone && path[last_stop] == '.';
  Require(tallowmere::ExtensionOf(path, style) ==
              (has_extension ? path.substr(last_stop) : std::string_view()),
          "the extension runs from the last full stop when no delimiter follows it");
  const std::size_t last_delimiter = path.find_last_of(style.delimiters);
  Require(tallowmere::DirectoryPartOf(path, style) ==
              (last_delimiter == kNone ? std::string_view() : path.substr(0, last_delimiter + 1)),
          "the directory part runs to the last delimiter");
}

// Every double-byte character replaced by two ordinary bytes: the second byte
// of one never counts, so the path must be cut at the same places.
std::string MaskDoubleByteCharacters(std::string_view path, const std::bitset<256>& lead_bytes) {
  // Goes from the start, since a byte's role depends on the one before it: of 0x81 0x81 0x5C the
  // first two are one character and the backslash is real, giving "AA\". The length never changes,
  // so positions in the masked path are positions in the original.
  std::string masked(path);
  for (std::size_t i = 0; i < masked.size(); ++i) {
    if (lead_bytes[static_cast<unsigned char>(masked[i])]) {
      masked[i] = 'A';
      // Steps over the second byte so that it is not tested as a lead byte itself. A lead byte
      // that ends the path has no second one and is masked alone.
      if (i + 1 < masked.size())
        masked[++i] = 'A';
    }
  }
  return masked;
}

void CheckDoubleBytePathParts(std::string_view path, const PathStyle& style,
                              const PathStyle& single_byte) {
  // Only lengths are compared, as masking changes the bytes. That is enough, because
  // CheckPathParts has already tied the extension to the path's end and the directory part to its
  // start.
  const std::string masked = MaskDoubleByteCharacters(path, style.lead_bytes);
  Require(tallowmere::ExtensionOf(path, style).size() ==
              tallowmere::ExtensionOf(masked, single_byte).size(),
          "the second byte of a double-byte character does not end a path part");
  Require(tallowmere::DirectoryPartOf(path, style).size() ==
              tallowmere::DirectoryPartOf(masked, single_byte).size(),
          "the second byte of a double-byte character is no delimiter");
}

// Lead bytes of the Japanese code page 932, the common double-byte case.
std::bitset<256> LeadBytesOf932() {
  // Both ranges include their ends. The bytes between them, 0xA0 to 0xDF, are single characters in
  // this code page.
  std::bitset<256> lead;
  for (int b = 0x81; b <= 0x9F; ++b)
    lead[static_cast<std::size_t>(b)] = true;
  for (int b = 0xE0; b <= 0xFC; ++b)
    lead[static_cast<std::size_t>(b)] = true;
  return lead;
}

void CheckPath(std::string_view path) {
  static const PathStyle posix = tallowmere::PosixPathStyle();
  static const PathStyle windows = tallowmere::WindowsPathStyle();
  static const PathStyle windows_932 = tallowmere::WindowsPathStyle(LeadBytesOf932());
  for (const PathStyle* style : {&posix, &windows, &windows_932})
    CheckPathParts(path, *style);
  // The 932 style is left out here, since a plain search would take a second byte of 0x5C for a
  // delimiter.
  CheckSingleBytePathParts(path, posix);
  CheckSingleBytePathParts(path, windows);
  CheckDoubleBytePathParts(path, windows_932, windows);
}

// The splitting rules read on UTF-16 code units, as Windows holds the command
// line: what the tool gets by splitting the UTF-8 text must be these
// arguments, each converted.
std::vector<std::u16string> SplitWide(std::u16string_view line) {
  const auto separator = [](char16_t c) { return c >= 1 && c <= 32; };
  const std::u16string_view text = line.substr(0, line.find(u'\0'));
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  for (;;) {
    // A pair of quotes is skipped only here, before an argument begins. At the last unit substr
    // gives one unit, so a lone final quote is not skipped and yields an empty argument.
    while (i < text.size() && (separator(text[i]) || text.substr(i, 2) == u"\"\""))
      i += separator(text[i]) ? 1 : 2;
    if (i == text.size())
      break;
    std::u16string argument;
    bool quoted = false;
    // Inside an argument each quote only toggles the state, so x "a b"c "" gives x and then "a
    // bc", and the closing pair is skipped as standalone. An open quote runs to the end of the
    // text. The first unit is never a separator, so each round consumes something.
    for (; i < text.size() && (quoted || text[i] > 32); ++i) {
      if (text[i] == u'"')
        quoted = !quoted;
      else
        argument += text[i];
    }
    arguments.push_back(argument);
  }
  if (!arguments.empty())
    arguments.erase(arguments.begin());  // the program's name
  return arguments;
}

void CheckWide(std::string_view raw) {
  std::u16string wide;
  // Two bytes make a unit, low byte first, and an odd last byte is dropped. Any value can arise,
  // unpaired surrogates and NUL included, and the round trip below has to keep them all.
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    wide += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                  static_cast<unsigned char>(raw[i + 1]) << 8);
  const std::string utf8 = tallowmere::WideToUtf8(wide);
  Require(tallowmere::Utf8ToWide(utf8) == wide,
          "every UTF-16 text comes back from UTF-8 unchanged");
  Require(tallowmere::CompleteUtf8Prefix(utf8) == utf8.size(),
          "a converted text ends on a whole character");
  // Splits first and converts afterwards, the opposite order to the call checked below. The two
  // can agree because UTF-8 writes characters beyond ASCII with bytes from 0x80 up, which are
  // neither quotes nor separators.
  Arguments expected;
  for (const std::u16string& argument : SplitWide(wide))
    expected.push_back(tallowmere::WideToUtf8(argument));
  Require(tallowmere::SplitCommandLine(utf8) == expected,
          "the UTF-8 text splits as its UTF-16 text does");
  // From here on the raw bytes are read as UTF-8, so malformed sequences are tried too. The first
  // comparison keeps the unsigned subtraction from wrapping.
  const std::size_t complete = tallowmere::CompleteUtf8Prefix(raw);
  Require(complete <= raw.size() && raw.size() - complete <= 3,
          "at most three bytes wait for the rest of their character");
  Require(tallowmere::Utf8ToWide(raw).size() <= raw.size(),
          "no byte gives more than one UTF-16 code unit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CheckSplit(raw);
  CheckTrim(raw);
  CheckPath(raw);
  CheckWide(raw);
  // Arguments reach the checks without their quotes, and quoted ones may keep blanks at their
  // ends, so the paths are checked both as they are and trimmed.
  for (const std::string& argument : tallowmere::SplitCommandLine(raw)) {
    CheckTrim(argument);
    CheckPath(argument);
    CheckPath(tallowmere::Trim(argument));
  }
  return 0;
}
