/*
 * Builds the header once, then refreshes it in sync, which the binding calls on each store change.
 * Labels are reset only when their text differs. The Tighten count is cached against the cue
 * revision and the render plan, so frequent store updates stay cheap. Menu actions call into the
 * store or the screen's callbacks. Preview runs as an async action and falls back to a snack bar
 * when no player opens the file.
 */
#include "ui/editor/header_row.h"

#include <optional>
#include <string>
#include <utility>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include "base/desktop_open.h"
#include "core/editor/storyboard_store.h"
#include "ui/app/snack_bar.h"
#include "ui/editor/hand_off_pill.h"
#include "ui/editor/time_format.h"
#include "ui/editor/underline_action.h"
#include "ui/handoff/handoff_sheet.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/guarded.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {
namespace {

// arrow_back, which the kit's icon list does not name yet.
constexpr auto kArrowBack = static_cast<MaterialIcon>(0xE5C4);
constexpr QMargins kPadding{18, 15, 18, 13};
constexpr qreal kMenuGlyphSize = 19;

// A fixed-width, zero-height spacer. Unlike addSpacing it is a widget, so the gap after Tighten
// can be hidden along with Tighten.
QWidget* gap(int width) {
  auto* spacer = new QWidget;
  spacer->setFixedSize(width, 0);
  return spacer;
}

// Keeps sync from setting labels whose text did not change.
void setText(QLabel& label, const QString& text) {
  if (label.text() != text) label.setText(text);
}

// A menu entry shows its text as it stands: "&" marks no shortcut letter.
QString entryText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Renders the preview and opens it in the video player; where nothing opens it, `window`
// says where it is.
QCoro::Task<void> openPreview(std::shared_ptr<core::StoryboardStore> store,
                              QPointer<QWidget> window) {
  const std::optional<std::string> path = co_await store->previewCut();
  // No path ends the flow quietly, and so does a successful open. Only a file that rendered but
  // did not open gets the snack bar.
  if (!path || co_await base::openWithDefaultApplicationAndWait(*path)) co_return;
  // The window may have closed during the render; the QPointer then reads null.
  if (window) showSnackBar(window, l10n().fileSavedAt(QString::fromStdString(*path)));
}

}  // namespace

HeaderRow::HeaderRow(std::shared_ptr<core::StoryboardStore> store, BackTarget back,
                     std::function<void()> onToggleLook, std::function<void()> onAiAssist,
                     QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      onToggleLook_(std::move(onToggleLook)),
      onAiAssist_(std::move(onAiAssist)) {
  buildLayout(back);
  sync();
}

void HeaderRow::buildLayout(const BackTarget& back) {
  const AppLocalizations& texts = l10n();

  auto* backButton = new ThemedIconButton(kArrowBack);
  backButton->setToolTip(back.label);
  backButton->setAccessibleName(back.label);
  // leave is copied into the lambda, so the button no longer needs `back` after construction.
  connect(backButton, &QAbstractButton::clicked, this,
          guarded([leave = back.leave](bool) { leave(); }, "leave the editor"));

  title_ = new ElidedLabel;
  followTextStyle(*title_, [] {
    return editorPalette().serif(19, std::nullopt, std::nullopt, std::nullopt, 500);
  });
  meta_ = styledLabel({}, [] { return editorPalette().mono(11.5, editorPalette().inkSoft); });

  tighten_ = new UnderlineAction({});
  tighten_->setGlyph(QStringLiteral("✦"));
  tighten_->setHighlighted(true);
  tighten_->setOnTap([this] { store_->tighten(); });
  tightenGap_ = gap(14);
  look_ = new UnderlineAction(texts.benchLook());
  look_->setOnTap([this] { onToggleLook_(); });
  undo_ = new UnderlineAction(texts.benchUndo());

  menuButton_ = new ThemedIconButton(MaterialIcon::moreHoriz);
  menuButton_->setGlyphSize(kMenuGlyphSize);
  menuButton_->setToolTip(texts.moreActionsTooltip());
  menuButton_->setAccessibleName(texts.moreActionsTooltip());
  buildMenu();

  pill_ = new HandOffPill;
  pill_->setOnTap([this] { showHandoffSheet(pill_, store_); });
  // Over a disabled widget Qt shows the cursor of its nearest enabled ancestor: this holder
  // keeps the click cursor over the pill while it is disabled.
  auto* pillHolder = new QWidget;
  pillHolder->setCursor(Qt::PointingHandCursor);
  auto* holderLayout = new QHBoxLayout(pillHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  holderLayout->addWidget(pill_);

  auto* row = new QHBoxLayout(this);
  // The bottom line lies below the padding, not over it.
  row->setContentsMargins(kPadding + QMargins(0, 0, 0, 1));
  row->setSpacing(0);
  row->addWidget(backButton);
  row->addSpacing(6);
  row->addWidget(title_);
  row->addSpacing(14);
  row->addWidget(meta_);
  row->addStretch(1);
  row->addWidget(tighten_);
  row->addWidget(tightenGap_);
  row->addWidget(look_);
  row->addSpacing(14);
  row->addWidget(undo_);
  row->addSpacing(10);
  row->addWidget(menuButton_);
  row->addSpacing(8);
  row->addWidget(pillHolder);
}

void HeaderRow::buildMenu() {
  menu_ = new QMenu(this);
  // A press on the button while the menu is open only closes it.
  menu_->setNoReplayFor(menuButton_);
  // Transcribe and the deleted-segments entry start without text because their wording depends on
  // the store; sync fills them in.
  transcribe_ = menu_->addAction(QString());
  aiAssist_ = menu_->addAction(entryText(l10n().aiAssistTooltip()));
  preview_ = menu_->addAction(entryText(l10n().previewCutTooltip()));
  deleted_ = menu_->addAction(QString());
  connect(transcribe_, &QAction::triggered, this, guarded([this](bool) {
            runAction(this, store_->transcribe(), "transcribe");
          }, "transcribe"));
  connect(aiAssist_, &QAction::triggered, this, guarded([this](bool) { onAiAssist_(); }, "ai assist"));
  connect(preview_, &QAction::triggered, this, guarded([this](bool) { preview(); }, "preview"));
  connect(deleted_, &QAction::triggered, this,
          guarded([this](bool) { store_->toggleShowDeleted(); }, "show deleted"));
  // The press that opens the menu never sees its release, nor the pointer leaving the
  // button while the menu holds it: the button would keep a grey disc after the menu has
  // gone. It shows again what the pointer does now.
  connect(menu_, &QMenu::aboutToHide, menuButton_, [this] {
    menuButton_->setDown(false);
    const QPoint pointer = menuButton_->mapFromGlobal(QCursor::pos());
    menuButton_->setAttribute(Qt::WA_UnderMouse, menuButton_->rect().contains(pointer));
    menuButton_->update();
  });
  connect(menuButton_, &QAbstractButton::pressed, this, guarded([this] {
            if (menu_->isVisible()) {
              menu_->close();
            } else {
              // Pops up just below the button, level with its left edge.
              menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
            }
          }, "menu"));
}

void HeaderRow::preview() {
  runAction(this, openPreview(store_, window()), "preview");
}

void HeaderRow::sync() {
  const AppLocalizations& texts = l10n();
  const core::StoryboardStore& store = *store_;
  const core::Sidecar& sidecar = store.sidecar();
  const core::Storyboard board = store.storyboard();
  // The clip count is taken from the kept segments; zero disables preview and the pill below.
  const auto clips = static_cast<std::int64_t>(board.kept().size());

  // The AI title when there is one, otherwise the file name.
  setText(*title_, QString::fromStdString(sidecar.aiTitle.value_or(sidecar.file)));
  setText(*meta_, texts.benchMeta(tc(sidecar.durationMs), tc(board.renderedDurationMs()), clips));

  const std::int64_t suggestions = suggestionCount();
  tighten_->setVisible(suggestions > 0);
  tightenGap_->setVisible(suggestions > 0);
  // The label is set only while Tighten is visible, so a hidden Tighten keeps its last text.
  if (suggestions > 0) tighten_->setLabel(texts.benchTighten(suggestions));

  // The tap is swapped only when undo_'s inert state disagrees with canUndo: inert while undo is
  // possible, or live while it is not. Otherwise the stored function is not replaced on every
  // sync.
  if (undo_->inert() == store.canUndo()) {
    undo_->setOnTap(store.canUndo() ? std::function<void()>([this] { store_->undo(); })
                                    : std::function<void()>());
  }

  transcribe_->setText(entryText(sidecar.cues.empty() ? texts.transcribeTooltip()
                                                      : texts.reTranscribeTooltip()));
  transcribe_->setEnabled(!store.transcribing());
  // AI assist stays off both while an assist runs and while a transcription runs.
  aiAssist_->setEnabled(!store.aiBusy() && !store.transcribing());
  preview_->setEnabled(clips > 0 && !store.exporting());
  deleted_->setText(
      entryText(store.showDeleted() ? texts.hideDeletedTooltip() : texts.showDeletedTooltip()));

  // Both the enabled state and the label follow exporting, so during an export the pill shows its
  // exporting text and ignores clicks.
  pill_->setEnabled(clips > 0 && !store.exporting());
  pill_->setLabel(store.exporting() ? texts.exportingEllipsis() : texts.handoffTitle());
}

std::int64_t HeaderRow::suggestionCount() {
  // The plan and sources are copied into the key, so a change in either, or a new cue revision,
  // forces a recount.
  CountedOn now{store_->cuesRevision(), store_->renderPlan(), store_->renderSources()};
  // On the first call countedOn_ is empty and cannot equal now, so the count is taken.
  if (now != countedOn_) {
    suggestions_ = store_->tightenCount();
    countedOn_ = std::move(now);
  }
  return suggestions_;
}

void HeaderRow::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.surface);
  // The one-pixel bottom rule sits in the margin that buildLayout reserves for it.
  painter.fillRect(0, height() - 1, width(), 1, palette.rule);
}

}  // namespace ui::editor::detail
