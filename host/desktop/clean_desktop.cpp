#include "host/desktop/clean_desktop.h"

#include <QImage>
#include <QString>

namespace host {

void CleanDesktop::engage() {
  files_.createFolder();
  files_.ensureBackdrop();
  files_.markEngaged();
  // A picture that cannot be read back still leaves the screens covered, in the plain
  // backdrop colour.
  backdrop_.show(QImage(QString::fromStdString(files_.backdropPath().string())));
}

void CleanDesktop::restore() {
  backdrop_.hide();
  files_.clearMark();
}

void CleanDesktop::restoreIfMarked() {
  if (files_.engaged()) restore();
}

}  // namespace host
