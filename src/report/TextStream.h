#ifndef DEPKEEP_REPORT_TEXT_STREAM_H_
#define DEPKEEP_REPORT_TEXT_STREAM_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace depkeep {

// Text put together from many short pieces, written through a buffer of its
// own to `out`: a large JSON document has a hundred million pieces, and an
// explanation millions, where a general JSON writer checks each piece's
// place and escapes every key, and an ostream's insertion costs more than
// a short piece. The JSON writers give pieces they know to be valid
// (literal punctuation and keys, integers, values already encoded) to
// raw() and integer(); the explanations use <<. flush() before `out` is
// read.
class TextStream {
 public:
  explicit TextStream(std::ostream& out) : out_(&out), buffer_(kBufferSize) {}
  // Keeps the text in memory, for text().
  TextStream() : buffer_(kBufferSize) {}
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // `text` as it stands.
  void raw(std::string_view text) {
    if (out_ != nullptr && text.size() > kBufferSize) {
      flush();
      out_->write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
    reserve(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void raw(char c) {
    reserve(1);
    buffer_[used_++] = c;
  }
  void integer(std::int64_t value) {
    reserve(kLongestInteger);
    char* const at = buffer_.data() + used_;
    used_ += static_cast<std::size_t>(std::to_chars(at, at + kLongestInteger, value).ptr - at);
  }
  void boolean(bool value) { raw(value ? std::string_view("true") : std::string_view("false")); }

  // As an ostream writes them: text as it stands, integers in decimal.
  TextStream& operator<<(std::string_view text) {
    raw(text);
    return *this;
  }
  TextStream& operator<<(const char* text) { return *this << std::string_view(text); }
  TextStream& operator<<(char c) {
    raw(c);
    return *this;
  }
  template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer> &&
                                                          !std::is_same_v<Integer, char> &&
                                                          !std::is_same_v<Integer, bool>>>
  TextStream& operator<<(Integer value) {
    reserve(kLongestInteger);
    char* const at = buffer_.data() + used_;
    used_ += static_cast<std::size_t>(std::to_chars(at, at + kLongestInteger, value).ptr - at);
    return *this;
  }

  // Hands what is buffered to `out` (nothing, in memory).
  void flush() {
    if (out_ == nullptr) return;
    out_->write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }
  // All the text, in memory.
  std::string_view text() const { return {buffer_.data(), used_}; }
  // Forgets the text but keeps its room, so that a stream written again and
  // again touches no fresh memory.
  void clear() { used_ = 0; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  static constexpr std::size_t kLongestInteger = 20;  // "-9223372036854775808"

  // Room for `count` more characters: a long name may need more than the
  // buffer holds.
  void reserve(std::size_t count) {
    if (used_ + count <= buffer_.size()) return;
    flush();
    if (used_ + count > buffer_.size()) buffer_.resize(std::max(used_ + count, 2 * buffer_.size()));
  }

  std::ostream* const out_ = nullptr;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_TEXT_STREAM_H_
