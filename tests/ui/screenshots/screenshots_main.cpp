// Renders the shared controls and a sample of texts in light and dark, in English, German and
// Japanese, to PNG files: ui_screenshots [output folder, default "ui-screenshots"].
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>

#include "screenshots/gallery.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const QString folder =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ui-screenshots");
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
    return 1;
  }
  for (const ui::Brightness brightness : {ui::Brightness::light, ui::Brightness::dark}) {
    ui::installTheme(ui::brevantaTheme(brightness));
    for (const char* language : {"en", "de", "ja"}) {
      const ui::AppLocalizations texts = ui::lookupAppLocalizations(QString::fromLatin1(language));
      const std::unique_ptr<QWidget> gallery = buildGallery(texts);
      // Polishing may change fonts, so it comes before sizing. The height is the one the
      // layout needs at the width (adjustSize would cap it to the screen).
      for (QWidget* child : gallery->findChildren<QWidget*>()) child->ensurePolished();
      constexpr int kWidth = 860;
      gallery->resize(kWidth, gallery->layout()->totalHeightForWidth(kWidth));
      const QString path = QStringLiteral("%1/gallery-%2-%3.png")
                               .arg(folder, QString::fromLatin1(language),
                                    brightness == ui::Brightness::light ? "light" : "dark");
      if (!gallery->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
      }
      std::printf("%s\n", qPrintable(path));
    }
  }
  return 0;
}
