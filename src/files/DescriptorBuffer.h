#ifndef DEPKEEP_FILES_DESCRIPTOR_BUFFER_H_
#define DEPKEEP_FILES_DESCRIPTOR_BUFFER_H_

#include <streambuf>
#include <vector>

namespace depkeep {

// A stream buffer that writes to an open file descriptor, which it owns:
// the standard streams open files only by name, and a report is written
// through a descriptor made first (a new file beside the target).
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int descriptor, std::size_t size);
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  // Closes the descriptor if close() did not; what a failure loses then is
  // the caller's to have checked.
  ~DescriptorBuffer() override;

  int descriptor() const { return descriptor_; }
  // Writes what is buffered and closes the descriptor; false when either
  // failed.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool writeBuffered();

  int descriptor_;
  std::vector<char> buffer_;
};

}  // namespace depkeep

#endif  // DEPKEEP_FILES_DESCRIPTOR_BUFFER_H_
