// Renders every screen and the shared controls in light and dark, in English, German and
// Japanese, to PNG files: ui_screenshots [output folder, default "ui-screenshots"]
// [group...] (default: every group).
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QVariantAnimation>

#include "screenshots/shots.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

namespace {

// The widget at its shot's size: the width given, and the height its layout needs at that
// width (adjustSize would cap it to the screen); its own size hint when no size is given.
void layOut(screenshots::Shot& shot) {
  QWidget& widget = *shot.widget;
  // Polishing may change fonts, so it comes before sizing.
  widget.ensurePolished();
  for (QWidget* child : widget.findChildren<QWidget*>()) child->ensurePolished();
  QSize size = shot.size;
  if (size.width() <= 0) size.setWidth(widget.sizeHint().width());
  if (size.height() <= 0) {
    size.setHeight(widget.layout() != nullptr && widget.layout()->hasHeightForWidth()
                       ? widget.layout()->totalHeightForWidth(size.width())
                       : widget.sizeHint().height());
  }
  widget.resize(size);
  // A shown widget lays out again, and shows or hides its scroll bars, on a posted request;
  // only those requests are run, as the window manager may still answer the first show
  // with the window's old size.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// An endless animation (a spinner) at a quarter of its cycle, as a person sees it turning;
// its first frame is a mere dot.
void catchMidTurn(QWidget& widget) {
  for (auto* animation : widget.findChildren<QVariantAnimation*>()) {
    if (animation->loopCount() < 0 && animation->state() == QAbstractAnimation::Running) {
      animation->setCurrentTime(animation->duration() / 4);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // The pointer rests in a corner that no picture's window covers, so no control is pictured
  // under the pointer.
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  const QString folder =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ui-screenshots");
  QStringList groups;
  for (int i = 2; i < argc; ++i) groups << QString::fromLocal8Bit(argv[i]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
    return 1;
  }
  for (const ui::Brightness brightness : {ui::Brightness::light, ui::Brightness::dark}) {
    ui::installTheme(ui::brevantaTheme(brightness));
    for (const char* language : {"en", "de", "ja"}) {
      const ui::AppLocalizations texts = ui::lookupAppLocalizations(QString::fromLatin1(language));
      ui::installAppLocalizations(texts);
      for (const screenshots::RegisteredShots& registered : screenshots::registeredShots()) {
        if (!groups.isEmpty() && !groups.contains(registered.group)) continue;
        for (screenshots::Shot& shot : registered.make(texts)) {
          layOut(shot);
          catchMidTurn(*shot.widget);
          // Focus comes with the window manager's activation, sooner or later; no picture
          // depends on it.
          if (QWidget* focused = shot.widget->focusWidget()) focused->clearFocus();
          const QString path = QStringLiteral("%1/%2-%3-%4.png")
                                   .arg(folder, shot.name, QString::fromLatin1(language),
                                        brightness == ui::Brightness::light ? "light" : "dark");
          if (!shot.widget->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
          }
          std::printf("%s\n", qPrintable(path));
        }
      }
    }
  }
  return 0;
}
