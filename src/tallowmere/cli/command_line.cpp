/*
 * Turns the raw command line into arguments and recognises a lone request for help or version.
 * SplitCommandLine alternates SkipToArgument and TakeArgument over one shared index that only
 * moves forward.
 */
#include "tallowmere/cli/command_line.h"

namespace tallowmere {
namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

bool IsBlankOrControl(char c) {
  // Without the cast, bytes above 127 would be negative where char is signed and would count as
  // blanks.
  return static_cast<unsigned char>(c) <= 32;
}

// Skips what stands between arguments; returns false at the end of the text.
bool SkipToArgument(std::string_view text, std::size_t& i) {
  for (;;) {
    if (i < text.size() && IsSeparator(text[i])) {
      ++i;
    } else if (i + 1 < text.size() && text[i] == '"' && text[i + 1] == '"') {
      i += 2;
    } else {
      return i < text.size();
    }
  }
}

// Quotes may open and close in mid-argument: `a"b c"d` gives `ab cd`. The separator that ends the
// argument is left for SkipToArgument.
std::string TakeArgument(std::string_view text, std::size_t& i) {
  std::string argument;
  bool quoted = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && IsBlankOrControl(c))
      break;
    else
      argument += c;
  }
  return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  // The cut also keeps the loop below moving: SkipToArgument does not skip a NUL, yet TakeArgument
  // stops at one without advancing.
  const std::string_view text = command_line.substr(0, command_line.find('\0'));
  std::vector<std::string> arguments;
  std::size_t i = 0;
  bool program_name = true;
  while (SkipToArgument(text, i)) {
    std::string argument = TakeArgument(text, i);
    if (!program_name)
      arguments.push_back(std::move(argument));
    program_name = false;
  }
  return arguments;
}

std::vector<std::string> ArgumentsOf(const RawCommandLine& command_line) {
  if (command_line.unsplit)
    return SplitCommandLine(*command_line.unsplit);
  std::vector<std::string> arguments;
  for (const std::string& word : command_line.words) {
    if (!word.empty())
      arguments.push_back(word);
  }
  return arguments;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back()))
    text.remove_suffix(1);
  return text;
}

// With two or more arguments nothing is a request, so `--help x.ras` is a run.
Request RequestOf(const std::vector<std::string>& args, bool slash_help) {
  if (args.size() != 1)
    return Request::kRun;
  const std::string_view only = Trim(args[0]);
  if (only == "--help" || only == "-h" || only == "-?" || (slash_help && only == "/?"))
    return Request::kHelp;
  if (only == "--version" || only == "-V")
    return Request::kVersion;
  return Request::kRun;
}

}  // namespace tallowmere
