#pragma once

#include <filesystem>

#include "host/contract/capture_services.h"
#include "host/desktop/clean_desktop_backdrop.h"
#include "host/desktop/clean_desktop_files.h"

namespace host {

// Clean-desktop mode: while engaged, every screen shows the plain backdrop instead of its
// wallpaper and icons. The restore file marks the engaged state on disk, so a start after
// a crash can restore what the crashed run left. Main thread only; each call takes no
// longer than writing two small files.
class CleanDesktop final : public CleanDesktopService {
 public:
  // `folder` holds the two files (base::configFolder() for the user's).
  explicit CleanDesktop(std::filesystem::path folder) : files_(std::move(folder)) {}

  // In this order, stopping at the first failure (FileError or CaptureError): creates the
  // folder, writes the backdrop picture when missing, marks the mode engaged (an existing
  // mark is kept), then covers every screen with the backdrop.
  void engage() override;
  // Takes the backdrop off every screen, then removes the mark. Never fails, also when
  // nothing was engaged.
  void restore() override;
  // Restores when the mark exists; otherwise does nothing.
  void restoreIfMarked() override;

 private:
  CleanDesktopFiles files_;
  BackdropWindows backdrop_;
};

}  // namespace host
