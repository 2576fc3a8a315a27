#include "_console/std_out.h"

#include <algorithm>
#include <cstring>

namespace console {

void StdOut::WriteLine(std::string_view text) {
  Statement(text, "\r\n");
  Check();
}

void StdOut::WriteText(std::string_view text) {
  Statement(text, {});
  Check();
}

void StdOut::WriteLineUnchecked(std::string_view text) {
  Statement(text, "\r\n");
}

void StdOut::Close() {
  if (open_ && held_ > 0)
    WriteOutBuffer();
  Check();
}

std::uint32_t StdOut::CloseUnchecked() {
  if (open_ && held_ > 0)
    WriteOutBuffer();
  const std::uint32_t number = pending_failure_;
  pending_failure_ = 0;
  return number;
}

void StdOut::Statement(std::string_view text, std::string_view ending) {
  if (!open_) {
    // The stream opens at its first write, so a console allocated at start-up
    // receives everything; an unusable handle is tried again next statement.
    kind_ = device_.Open();
    if (kind_ == OutputKind::kUnusable) {
      pending_failure_ = kNotOpen;
      return;
    }
    open_ = true;
  }
  failed_in_statement_ = false;
  Put(text);
  Put(ending);
  if (kind_ == OutputKind::kCharacter && held_ > 0 && !failed_in_statement_)
    WriteOutBuffer();
}

void StdOut::Put(std::string_view bytes) {
  while (!bytes.empty() && !failed_in_statement_) {
    const std::size_t n = std::min(bytes.size(), kBlockSize - held_);
    std::memcpy(buffer_.data() + held_, bytes.data(), n);
    held_ += n;
    bytes.remove_prefix(n);
    if (held_ == kBlockSize)
      WriteOutBuffer();
  }
}

void StdOut::WriteOutBuffer() {
  const std::uint32_t error = device_.Write(std::string_view(buffer_.data(), held_));
  held_ = 0;
  if (error != 0) {
    // The bytes of the failed write are gone, and the rest of the statement with them.
    pending_failure_ = error;
    failed_in_statement_ = true;
  }
}

void StdOut::Check() {
  if (pending_failure_ == 0)
    return;
  const std::uint32_t number = pending_failure_;
  pending_failure_ = 0;
  on_failure_(static_cast<std::int32_t>(number));
}

}  // namespace console
