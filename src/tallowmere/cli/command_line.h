#ifndef TALLOWMERE_CLI_COMMAND_LINE_H_
#define TALLOWMERE_CLI_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tallowmere/system/raw_command_line.h"

namespace tallowmere {

/// Splits a raw Windows command line into the arguments after the program's
/// name. Blanks and control characters (codes 1 to 32) separate arguments, and
/// so do pairs of double quotes standing alone, which count for nothing. A double
/// quote opens a stretch, closed by the next one or the end, in which anything
/// belongs to the argument; the quotes themselves do not. A backslash is an
/// ordinary character: it never protects a quote. The text ends at a NUL.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

/// The arguments after the program's name: the unsplit line split as above, or
/// the shell's words, where an empty one counts for nothing, as a standalone ""
/// does on Windows.
std::vector<std::string> ArgumentsOf(const RawCommandLine& command_line);

/// `text` without the bytes of codes 0 to 32 at either end.
std::string_view Trim(std::string_view text);

/// What the arguments ask of the tool. No archive name ends in one of the
/// request's words (they lack the ".ras" ending), so no run is lost to them.
enum class Request {
  kRun,      // the usage screen without arguments, else the extraction
  kHelp,     // --help, -h or -? as the only argument ("/?" too where `slash_help`)
  kVersion,  // --version or -V as the only argument
};
Request RequestOf(const std::vector<std::string>& args, bool slash_help);

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_COMMAND_LINE_H_
