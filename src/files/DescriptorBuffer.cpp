/*
 * Collects characters in a fixed buffer and hands them to the descriptor when the buffer fills, on
 * sync() or at close(), each time through writeBuffered().
 */
#include "files/DescriptorBuffer.h"

#include <unistd.h>

#include <cerrno>

namespace depkeep {

DescriptorBuffer::DescriptorBuffer(int descriptor, std::size_t size)
    : descriptor_(descriptor), buffer_(size) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool DescriptorBuffer::writeBuffered() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // write() may take less than asked: of 100 bytes with 60 taken, the next round sends 40.
    next += written;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (descriptor_ < 0 || !writeBuffered()) return traits_type::eof();
  // An eof argument asks only for a flush, so success must return something other than eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorBuffer::sync() { return descriptor_ >= 0 && writeBuffered() ? 0 : -1; }

bool DescriptorBuffer::close() {
  if (descriptor_ < 0) return false;
  // A failed write does not skip the close below, so the descriptor is released either way.
  const bool written = writeBuffered();
  const bool closed = ::close(descriptor_) == 0;
  descriptor_ = -1;
  return written && closed;
}

}  // namespace depkeep
