#pragma once

#include "base/file_descriptor.h"

// A flag that one thread raises and another waits on with poll().
namespace host {

// Raised at most once; any thread. Its descriptor becomes readable when raised.
class CancelFlag {
 public:
  // Throws std::system_error when no descriptor can be had.
  CancelFlag();
  CancelFlag(const CancelFlag&) = delete;
  CancelFlag& operator=(const CancelFlag&) = delete;

  void raise();
  bool raised() const;
  // For poll(): readable once raised.
  int descriptor() const { return descriptor_.get(); }

 private:
  base::FileDescriptor descriptor_;
};

}  // namespace host
