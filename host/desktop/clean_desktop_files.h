#pragma once

#include <filesystem>
#include <string>

#include <QColor>

// The two files of clean-desktop mode: the plain backdrop picture, and the restore file
// whose presence marks the mode as engaged (it outlives a crash, so the next start can
// undo what this one left). Synchronous; one thread at a time.
namespace host {

// The backdrop's one opaque colour.
QColor backdropColour();

// The backdrop picture as PNG bytes: 64 × 64 pixels of the backdrop colour. Throws
// CaptureError "backdrop render failed" when the picture cannot be encoded.
std::string renderBackdropPng();

class CleanDesktopFiles {
 public:
  inline static const std::string kBackdropName = "clean-backdrop.png";
  inline static const std::string kRestoreName = "clean-desktop-restore.json";

  explicit CleanDesktopFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Creates the folder, for its owner alone, with every missing parent. Throws FileError.
  void createFolder() const;
  // Writes the backdrop picture when there is none; an existing one is reused as it is.
  // Throws CaptureError (render) or FileError (write).
  void ensureBackdrop() const;
  // Writes the restore file, unless one exists: an existing file is left untouched, so a
  // second engage keeps what the first one saved. Written whole or not at all. This
  // desktop never replaces a screen's wallpaper, so no wallpaper needs saving and the
  // record of saved wallpapers is empty. Throws FileError.
  void markEngaged() const;
  // Removes the restore file; a failure, a missing file too, is ignored.
  void clearMark() const noexcept;

  bool engaged() const;
  std::filesystem::path backdropPath() const { return folder_ / kBackdropName; }
  std::filesystem::path restorePath() const { return folder_ / kRestoreName; }

 private:
  std::filesystem::path folder_;
};

}  // namespace host
