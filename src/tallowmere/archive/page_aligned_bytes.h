#ifndef TALLOWMERE_ARCHIVE_PAGE_ALIGNED_BYTES_H_
#define TALLOWMERE_ARCHIVE_PAGE_ALIGNED_BYTES_H_

#include <cstddef>
#include <memory>
#include <new>

namespace tallowmere {

/// Bytes that start on a page, so that the system copies whole pages into
/// them when the archive is read.
class PageAlignedBytes {
 public:
  PageAlignedBytes() = default;
  /// Throws std::bad_alloc when the memory cannot be had.
  explicit PageAlignedBytes(std::size_t size)
      : bytes_(static_cast<std::byte*>(::operator new[](size, kPageAlignment))) {}

  /// Empty (false) when the memory cannot be had.
  static PageAlignedBytes TryMake(std::size_t size) {
    PageAlignedBytes made;
    made.bytes_.reset(static_cast<std::byte*>(::operator new[](size, kPageAlignment, std::nothrow)));
    return made;
  }

  std::byte* get() const { return bytes_.get(); }
  explicit operator bool() const { return bytes_ != nullptr; }

 private:
  static constexpr std::align_val_t kPageAlignment{4096};

  struct Delete {
    void operator()(std::byte* bytes) const { ::operator delete[](bytes, kPageAlignment); }
  };

  std::unique_ptr<std::byte[], Delete> bytes_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_ARCHIVE_PAGE_ALIGNED_BYTES_H_
