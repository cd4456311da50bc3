#include "ui/editor/bin_segment_mime.h"

#include <utility>

namespace ui::editor {

BinSegmentMime::BinSegmentMime(core::BinSegment segment, QPoint pressOffset)
    : segment_(std::move(segment)), pressOffset_(pressOffset) {
  // The format only announces the kind; the segment travels in the object itself.
  setData(QString::fromLatin1(kFormat), QByteArray());
}

const BinSegmentMime* BinSegmentMime::of(const QMimeData* data) {
  return dynamic_cast<const BinSegmentMime*>(data);
}

}  // namespace ui::editor
