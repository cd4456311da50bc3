#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace ui {

class FocusRingOverlay;

// Shows which control has the keyboard focus: a ring in the theme's primary colour around
// the focused control, apart from it by a band of the surface colour, drawn over its window,
// so no control paints focus of its own and a control filled with the primary colour still
// shows it. Where the focus is on a part of a control, the ring goes round that part: the
// current row of a list, the focused item of painted items (a tab, a segment).
//
// The ring shows once the focus was moved by the keyboard (Tab, Backtab, a shortcut) and
// goes with the next press of a mouse button, since a click shows where it landed; it
// follows the control while it moves, is clipped where the control is scrolled out of
// sight (a list's rows by the list), and leaves pop-up menus, which mark their own entry.
// A widget that Tab does not reach is no control and gets no ring. Installs itself on the
// application while it lives. Main thread only.
class FocusRing final : public QObject {
 public:
  explicit FocusRing(QObject* parent = nullptr);
  ~FocusRing() override;

  // Where the ring is drawn, in its window's coordinates; empty while none shows.
  QRect ring() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Places the ring in the next turn of the event loop, once however often asked.
  void schedulePlace();
  void place();
  bool follows(QObject* watched) const;

  bool keyboard_ = false;
  bool placePending_ = false;
  QPointer<QWidget> target_;
  QPointer<FocusRingOverlay> overlay_;
};

}  // namespace ui
