#include "host/linux/cancel_flag.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

CancelFlag::CancelFlag() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (descriptor_.get() < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void CancelFlag::raise() {
  // The counter is never read, so it stays readable; a full counter (it cannot get
  // there from one raise per owner) would only mean it is raised already.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(descriptor_.get(), &one, sizeof one);
}

bool CancelFlag::raised() const {
  pollfd probe{descriptor_.get(), POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0;
}

}  // namespace host
