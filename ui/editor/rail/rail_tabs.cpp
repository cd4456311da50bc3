/*
 * Draws and sizes the rail's two tabs itself and keeps the shown tab under the owner's control.
 * `tabSizeHint`, `minimumTabSizeHint` and `paintEvent` share one font from `tabFont()` and the
 * same gap, padding and line constants, so the box a tab asks for is the box it is painted in. A
 * change made by the user is reported through `onTab_` and then set back to whatever
 * `showSuggestions_` holds, with signals blocked. `setShowSuggestions` is the only thing that
 * moves the tab for good.
 */
#include "ui/editor/rail/rail_tabs.h"

#include <cmath>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

// Added to the width of every tab but the last, then trimmed off again when painting, so it stays
// empty space between labels.
constexpr int kGap = 16;
constexpr int kLabelPadding = 8;
constexpr qreal kLine = 1.5;
// These indices follow the order of the addTab calls in the constructor.
constexpr int kTranscript = 0;
constexpr int kSuggestions = 1;

QFont tabFont() { return editorPalette().serif(13, std::nullopt, std::nullopt, std::nullopt, 500).font(); }

}  // namespace

RailTabs::RailTabs(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideRight);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  const AppLocalizations& texts = l10n();
  addTab(texts.benchTranscriptTab());
  addTab(texts.benchSuggestionsTab());
  setCurrentIndex(kTranscript);
  connect(this, &QTabBar::currentChanged, this, guarded([this](int index) {
            const bool suggestions = index == kSuggestions;
            // The owner is asked only when the press changes the tab. Without an `onTab_`, the tab
            // simply goes back to what it was.
            if (suggestions != showSuggestions_ && onTab_) onTab_(suggestions);
            // The owner decides; show what it holds now.
            const QSignalBlocker quiet(this);
            // If `onTab_` called setShowSuggestions synchronously, `showSuggestions_` is already
            // updated, so this keeps the new tab. The blocker stops this call from re-entering the
            // handler.
            setCurrentIndex(showSuggestions_ ? kSuggestions : kTranscript);
          }, "rail tab"));
}

void RailTabs::setTranscriptionNote(const QString& note) {
  const QString label = note.isEmpty() ? l10n().benchTranscriptTab() : note;
  // The comparison skips setTabText when the label is unchanged, so the bar is not laid out again
  // for nothing.
  if (tabText(kTranscript) != label) setTabText(kTranscript, label);
}

void RailTabs::setShowSuggestions(bool showSuggestions) {
  showSuggestions_ = showSuggestions;
  const QSignalBlocker quiet(this);
  setCurrentIndex(showSuggestions ? kSuggestions : kTranscript);
}

QSize RailTabs::tabSizeHint(int index) const {
  const QFontMetricsF metrics(tabFont());
  // For example, a first-tab label 80.3 wide with a second tab after it gives 80.3 + 16 = 96.3,
  // rounded up to 97. The height is the font height plus 8 plus 1.5, rounded up.
  const qreal width = metrics.horizontalAdvance(tabText(index)) + (index + 1 < count() ? kGap : 0);
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(metrics.height() + kLabelPadding + kLine))};
}

QSize RailTabs::minimumTabSizeHint(int index) const {
  const QFontMetricsF metrics(tabFont());
  // The bar can squeeze a tab down to about three ellipsis widths plus its gap; paintEvent then
  // elides the label to whatever width is left.
  const qreal width = metrics.horizontalAdvance(QStringLiteral("…")) * 3 +
                      (index + 1 < count() ? kGap : 0);
  return {static_cast<int>(std::ceil(width)), tabSizeHint(index).height()};
}

void RailTabs::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  const QFont font = tabFont();
  const QFontMetricsF metrics(font);
  QPainter painter(this);
  painter.setFont(font);
  for (int index = 0; index < count(); ++index) {
    const bool active = index == currentIndex();
    QRectF box = tabRect(index);
    // Removes the gap again so the label and its accent line cover only the label's own width.
    if (index + 1 < count()) box.setRight(box.right() - kGap);
    // The text is centred in the part above the padding and the line.
    const QRectF label = box.adjusted(0, 0, 0, -(kLabelPadding + kLine));
    painter.setPen(active ? palette.ink : palette.inkSoft);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(tabText(index), Qt::ElideRight, label.width()));
    if (active) {
      // The accent line sits in the box's bottom 1.5 pixels, inside the height tabSizeHint
      // reserved for it.
      painter.fillRect(QRectF(box.left(), box.bottom() - kLine, box.width(), kLine),
                       palette.accent);
    }
  }
}

}  // namespace ui::editor::detail
