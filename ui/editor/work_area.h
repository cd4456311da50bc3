#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

namespace ui::editor::detail {

class DrawerRib;

// The editor's body between header and status bar: the reel bin on the left, the centre
// column, the right rail on the right. A side column stands inline from its width on
// (inclusive); below it, a rib stands in its place and the column opens as a drawer over
// the centre, just inside its rib, without backdrop, until its rib is pressed again. The
// open flags are kept while a column is inline, for the next time the window narrows.
class WorkArea : public QWidget {
 public:
  static constexpr int kBinInlineFrom = 900;
  static constexpr int kRailInlineFrom = 1200;

  // `centre` is taken over; the ribs call `onToggleBin` and `onToggleRail`.
  WorkArea(QWidget* centre, std::function<void()> onToggleBin, std::function<void()> onToggleRail,
           QWidget* parent = nullptr);

  // The side columns, taken over; nothing stands in their place before they are given.
  void setBinColumn(QWidget* bin);
  void setRail(QWidget* rail);
  void setBinOpen(bool open);
  void setRailOpen(bool open);
  // Told how far open drawers lie over the centre's left and right sides each time the
  // area is arranged.
  void setOnCentreCovered(std::function<void(int left, int right)> onCentreCovered);

  DrawerRib& binRib() const { return *binRib_; }
  DrawerRib& railRib() const { return *railRib_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  QWidget* centre_;
  QPointer<QWidget> bin_;
  QPointer<QWidget> rail_;
  DrawerRib* binRib_;
  DrawerRib* railRib_;
  bool binOpen_ = false;
  bool railOpen_ = false;
  std::function<void(int left, int right)> onCentreCovered_;
};

}  // namespace ui::editor::detail
