#include "ui/kit/material_icon.h"

#include <cmath>

#include <QFontDatabase>
#include <QPainter>

#include "ui/kit/tokens.h"

namespace ui {
namespace {

constexpr char kFamily[] = "Material Icons";
constexpr char kFontFile[] =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

}  // namespace

QString materialIconFamily() {
  static const QString family = [] {
    // Added even where the system lists the family: it may list the web font's WOFF2 file
    // too, which Qt may pick and which costs a decompression when first drawn; the file
    // added last is the one drawn.
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
    const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
    return loaded.isEmpty() ? QString::fromLatin1(kFamily) : loaded.first();
  }();
  return family;
}

QFont materialIconFont(qreal size) {
  QFont font = fontOf({materialIconFamily()}, size);
  // The glyphs are drawn by code point; no text shaping or substitution may touch them.
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void paintMaterialIcon(QPainter& painter, const QRectF& bounds, MaterialIcon icon, qreal size,
                       const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(materialIconFont(size));
  painter.setPen(colour);
  painter.drawText(bounds, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
  painter.restore();
}

IconGlyph::IconGlyph(MaterialIcon icon, qreal size, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconGlyph::setIcon(MaterialIcon icon) {
  if (icon == icon_) return;
  icon_ = icon;
  update();
}

void IconGlyph::setIconSize(qreal size) {
  if (size == size_) return;
  size_ = size;
  updateGeometry();
  update();
}

void IconGlyph::setColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

QSize IconGlyph::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void IconGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor colour = colour_.isValid() ? colour_ : palette().color(QPalette::WindowText);
  if (!isEnabled()) colour.setAlphaF(colour.alphaF() * 0.38);
  paintMaterialIcon(painter, rect(), icon_, size_, colour);
}

}  // namespace ui
