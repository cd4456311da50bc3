/*
 * Reads and writes project files as whole files, and derives the related paths by plain string
 * work on "/" and ".".
 */
#include "core/model/sidecar_editor.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"

namespace core {

Sidecar SidecarEditor::read(const std::string& sidecarPath) {
  const std::string bytes = base::readRegularFile(sidecarPath, kMaxSidecarBytes).bytes;
  // Checked before decoding, so the failure text names the file's path.
  if (!base::isValidUtf8(bytes)) {
    throw base::FormatException("Failed to decode data using encoding 'utf-8', path = '" +
                                sidecarPath + "'");
  }
  return Sidecar::decode(bytes);
}

void SidecarEditor::write(const std::string& sidecarPath, const Sidecar& sidecar) {
  // toJson runs before the write starts, so a take with an order fault throws while the old file
  // is untouched.
  base::writeFileAtomically(sidecarPath,
                            base::writeJson(sidecar.toJson(), base::JsonStyle::pretty));
}

std::string SidecarEditor::sidecarPathFor(std::string_view path) {
  if (path.ends_with(kSidecarSuffix)) return std::string(path);
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot counts only after the last slash: "/a/b.c/Take" keeps its whole name and gives
  // "/a/b.c/Take.quorvane.json".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    path = path.substr(0, dot);
  }
  return std::string(path) + std::string(kSidecarSuffix);
}

std::string SidecarEditor::folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A bare name gives "." and a file at the root gives "/"; mediaPathOf then adds its own "/", as
  // in "./Take.mp4".
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string SidecarEditor::mediaPathOf(std::string_view sidecarPath, const Sidecar& sidecar) {
  return folderOf(sidecarPath) + "/" + sidecar.file;
}

std::string SidecarEditor::baseNameOf(std::string_view sidecarPath) {
  const std::size_t slash = sidecarPath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? sidecarPath : sidecarPath.substr(slash + 1);
  // Every project file the library lists ends in the suffix; any other name is kept whole.
  if (name.ends_with(kSidecarSuffix)) name.remove_suffix(kSidecarSuffix.size());
  return std::string(name);
}

}  // namespace core
