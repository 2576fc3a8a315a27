#ifndef TALLOWMERE_LIST_JSON_TEXT_H_
#define TALLOWMERE_LIST_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace tallowmere {

/// `text` as a JSON string, quotes included, in ASCII alone: '"' and '\' are
/// escaped, and every control character and every character beyond ASCII is
/// written as \uXXXX (a surrogate pair above U+FFFF), so that the line is the
/// same in any code page. A byte outside any valid UTF-8 sequence becomes
/// U+FFFD: whatever the bytes, the result is valid JSON.
std::string JsonString(std::string_view text);

}  // namespace tallowmere

#endif  // TALLOWMERE_LIST_JSON_TEXT_H_
