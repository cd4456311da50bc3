#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// Icons drawn from Debian's Material Icons font (fonts-material-design-icons-iconfont), by
// the font's own code points. Where an outlined glyph is wanted that the font lacks, the
// closest filled one stands in (noted below).
namespace ui {

enum class MaterialIcon : char16_t {
  addToDrive = 0xE65C,
  arrowBack = 0xE5C4,
  arrowDropDown = 0xE5C5,
  checkCircle = 0xE86C,
  checkCircleOutline = 0xE92D,
  crop = 0xE3BE,
  desktopMac = 0xE30B,
  errorOutline = 0xE001,
  fiberManualRecord = 0xE061,
  link = 0xE157,
  moreHoriz = 0xE5D3,
  pause = 0xE034,
  playArrow = 0xE037,
  replay10 = 0xE059,
  search = 0xE8B6,
  webAsset = 0xE069,
  cloudOutlined = 0xE2C2,  // cloud_queue, a hollow cloud
  draw = 0xE746,
  key = 0xE73C,
  keyOffOutlined = 0xEB84,
  insertDriveFileOutlined = 0xE24D,  // filled insert_drive_file
  settingsOutlined = 0xE8B8,         // filled settings
  videoLibraryOutlined = 0xE04A,     // filled video_library
};

// The icon font's family, loaded from its file when fontconfig does not list it.
QString materialIconFamily();

// The icon font with glyphs `size` logical pixels tall.
QFont materialIconFont(qreal size);

// Draws `icon` centred in `bounds` at `size` logical pixels in `colour`.
void paintMaterialIcon(QPainter& painter, const QRectF& bounds, MaterialIcon icon, qreal size,
                       const QColor& colour);

// A widget showing one glyph; its colour defaults to the text colour of its palette.
class IconGlyph : public QWidget {
 public:
  explicit IconGlyph(MaterialIcon icon, qreal size = 19, QWidget* parent = nullptr);

  void setIcon(MaterialIcon icon);
  void setIconSize(qreal size);
  // An invalid colour means the palette's window text colour.
  void setColour(const QColor& colour);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MaterialIcon icon_;
  qreal size_;
  QColor colour_;
};

}  // namespace ui
