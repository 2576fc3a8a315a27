#ifndef TALLOWMERE_TEXT_TEXTS_H_
#define TALLOWMERE_TEXT_TEXTS_H_

#include <string_view>

// Every fixed text the tool prints, in one place, so the output can be read
// here. The lines that carry a value (a path, a size, a count) are each built
// whole by a function of lines.h.
namespace tallowmere::texts {

inline constexpr std::string_view kTitle = "Quillfen";

inline constexpr std::string_view kBanner[] = {
    "Quillfen Utility v1.0",
    "Written by Quillfen Works, 2026",
    "------------ mailto: quillfen@example.org ------------",
};

inline constexpr std::string_view kArchiveExtension = ".ras";

// The headings of the three coded errors; each is followed by its detail line
// (lines.h), which names the argument it concerns.
inline constexpr std::string_view kError01 = "Error (01):";
inline constexpr std::string_view kError02 = "Error (02):";
inline constexpr std::string_view kError03 = "Error (03):";

// The usage screen, row by row.
inline constexpr std::string_view kUsage = "USAGE: tallowmere.exe [ras_file] [directory_for_waves]";
inline constexpr std::string_view kExample =
    "EXAMPLE: tallowmere.exe \"c:\\Games\\Max Payne\\x_music.ras\" c:\\music\\";
inline constexpr std::string_view kErrorCodesHeading =
    "<******************** Error codes *******************>";
inline constexpr std::string_view kErrorCodeLabels[] = {"01: ", "02: ", "03: ", "xx: "};
inline constexpr std::string_view kErrorCodeDescriptions[] = {
    "Specified file was not recognized by extractor as valid RAS file.",
    "File is not found by program.",
    "Directory cannot be created. Disk may be full or write protected.",
    "Other damned Vantro errors.",
};
inline constexpr std::string_view kInformationHeading =
    "<***************** Some information *****************>";
inline constexpr std::string_view kIndent = "   ";
inline constexpr std::string_view kNoSupport =
    "   The author will not make available Technical Support for this Software.";
inline constexpr std::string_view kMayRevise =
    "   The author may, from time to time, revise or update the Software.";
inline constexpr std::string_view kSourceOnDemand = "   Source codes may be sent on demand.";
inline constexpr std::string_view kAuthorName = "   Quillfen Works";
inline constexpr std::string_view kAuthorContact = "   quillfen@example.org";

// What --help adds after the usage screen: the options, which come before
// ras_file.
inline constexpr std::string_view kOptionsHeading =
    "<********************* Options **********************>";
inline constexpr std::string_view kOptionLines[] = {
    "   -l, --list   List the waves a run would write, and write nothing.",
    "   --json       With --list: one JSON object per wave, then one of the totals.",
    "   --only SET   Write (or list) only the waves numbered in SET, such as 3,7-12.",
    "   --           Ends the options, which come before ras_file.",
};

// A command line whose options make no sense: the heading, then one of the
// details (lines.h adds the argument at fault).
inline constexpr std::string_view kUsageError = "Error (usage):";
inline constexpr std::string_view kOnlyMissingDetail =
    "--only needs a set of wave numbers, such as 3,7-12.";
inline constexpr std::string_view kOnlyEmptyDetail = kOnlyMissingDetail;
inline constexpr std::string_view kOnlyMalformedDetail =
    "--only takes wave numbers from 1 and ranges N-M, separated by commas, such as 3,7-12.";
inline constexpr std::string_view kOnlyBackwardsDetail =
    "--only takes a range from its lower number to its higher, such as 7-12.";
inline constexpr std::string_view kOnlyTwiceDetail = "--only is given more than once.";
inline constexpr std::string_view kJsonWithoutListDetail = "--json goes with --list.";
inline constexpr std::string_view kNoArchiveDetail = "No ras_file after the options.";

// After a run or a list whose --only names waves past the archive's last: the
// heading, then the detail line (lines.h) naming them.
inline constexpr std::string_view kLackingWaves = "Error (--only):";

// The list of --list: its column headings, in order.
inline constexpr std::string_view kListColumns[] = {
    "#", "offset", "bytes", "end", "format", "channels", "rate", "bits", "duration", "name",
};
inline constexpr std::string_view kWhole = "whole";
inline constexpr std::string_view kCut = "cut";
// A value the wave does not give.
inline constexpr std::string_view kNoValue = "-";

// Extraction.
inline constexpr std::string_view kScanning =
    "Scanning (this may take up to 5 minutes depending to file size)...";

// Failure messages without a value.
inline constexpr std::string_view kStreamReadError = "Stream read error";
inline constexpr std::string_view kArchiveCutShort =
    "The archive was cut short by another program while in use";
inline constexpr std::string_view kStreamWriteError = "Stream write error";
inline constexpr std::string_view kOutOfMemory = "Out of memory";

// The fatal report's message for the input/output failure numbers it names
// (InOutErrorMessage); any other number is "I/O error N".
inline constexpr std::string_view kFileNotFound = "File not found";                // 2
inline constexpr std::string_view kInvalidFilename = "Invalid filename";           // 3
inline constexpr std::string_view kTooManyOpenFiles = "Too many open files";       // 4
inline constexpr std::string_view kFileAccessDenied = "File access denied";        // 5
inline constexpr std::string_view kReadBeyondEnd = "Read beyond end of file";      // 100
inline constexpr std::string_view kDiskFull = "Disk full";                         // 101
inline constexpr std::string_view kInvalidNumericInput = "Invalid numeric input";  // 106

// The last line of a run whose console window closes with it.
inline constexpr std::string_view kPressAnyKey = "Press any key to close this window.";

// The module the fatal report names when the system cannot tell the
// executable's file name and the tool was started without one.
inline constexpr std::string_view kDefaultModuleName = "tallowmere";

}  // namespace tallowmere::texts

#endif  // TALLOWMERE_TEXT_TEXTS_H_
