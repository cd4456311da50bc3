/*
 * Keeps two files in one folder: a PNG backdrop that is rendered in memory and written only when
 * missing, and a restore file whose existence alone is the engaged flag.
 */
#include "host/desktop/clean_desktop_files.h"

#include <system_error>

#include <QBuffer>
#include <QImage>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {

namespace {

constexpr int kBackdropSide = 64;  // pixels

}  // namespace

QColor backdropColour() { return QColor::fromRgbF(0.13f, 0.15f, 0.17f, 1.0f); }

std::string renderBackdropPng() {
  // RGB32 has no alpha, so the fill is fully opaque; the picture can stay small because each
  // backdrop window stretches it over its screen.
  QImage picture(kBackdropSide, kBackdropSide, QImage::Format_RGB32);
  picture.fill(backdropColour());
  QByteArray png;
  QBuffer buffer(&png);
  // A null image, a buffer that will not open and a failed PNG encode each end in the same
  // CaptureError; on success the bytes reach png through the buffer.
  if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
    throw CaptureError(std::string(messages::kBackdropRenderFailed));
  }
  return png.toStdString();
}

void CleanDesktopFiles::createFolder() const { base::createPrivateFolder(folder_); }

void CleanDesktopFiles::ensureBackdrop() const {
  if (base::fileExists(backdropPath())) return;
  base::writeFileAtomically(backdropPath(), renderBackdropPng());
}

void CleanDesktopFiles::markEngaged() const {
  if (engaged()) return;
  // The record is written compact and whole; existence, not content, is what engaged checks.
  const base::Json record = {{"wallpapers", base::Json::object()}};
  base::writeFileAtomically(restorePath(), base::writeJson(record, base::JsonStyle::compact));
}

void CleanDesktopFiles::clearMark() const noexcept {
  // Nothing to undo when it is already gone; a file that cannot be removed is restored
  // again at the next start, which does no harm.
  std::error_code ignored;
  std::filesystem::remove(restorePath(), ignored);
}

bool CleanDesktopFiles::engaged() const { return base::fileExists(restorePath()); }

}  // namespace host
