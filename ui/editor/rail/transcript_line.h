#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetricsF;

namespace core {
struct TranscriptCue;
}

namespace ui::editor::detail {

// A cue's start within this distance of the playhead, either side, tints its line.
inline constexpr std::int64_t kNearMs = 6000;

// How one transcript line is shown.
struct TranscriptLineState {
  bool cut = false;       // the cue's start is not in the cut: struck through, never tinted
  bool near = false;      // the cue's start plays within kNearMs of the playhead
  bool selected = false;  // the line chosen for cutting; wins over near

  bool operator==(const TranscriptLineState&) const = default;
};

// `outputMs` is where the cue's start plays in the cut, or nothing when it was cut out.
TranscriptLineState transcriptLineState(std::optional<std::int64_t> outputMs,
                                        std::int64_t playheadMs, bool selected);

// Paints the transcript's lines and measures them for the list: the source time of the cue in
// a narrow column, then its text wrapped in the serif, each line with 5 pixels above and
// below, inside the list's 16-pixel side padding (the first line also has the list's
// 14-pixel top padding). The list tells it, per row, the cue and its state.
class TranscriptLineDelegate final : public QStyledItemDelegate {
 public:
  struct Line {
    const core::TranscriptCue* cue;  // null for a row that no longer exists
    TranscriptLineState state;
  };
  using LineAt = std::function<Line(int row)>;

  // Measures for the width of `view`'s viewport, which owns the delegate.
  TranscriptLineDelegate(LineAt lineAt, QAbstractItemView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // The height for the width of the view's viewport.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The width the text wraps at: the same whether or not the scroll bar shows.
  qreal textWidth(const QFontMetricsF& time) const;

  LineAt lineAt_;
  QAbstractItemView* view_;
};

}  // namespace ui::editor::detail
