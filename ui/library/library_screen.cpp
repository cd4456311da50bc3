/*
 * Builds the library screen's widgets and keeps them in step with the library store. The
 * constructor lays out the app bar, the search row, the empty text and the grid. It then starts
 * one scan and calls sync, so the screen shows whatever the store already holds. After that, the
 * store binding calls sync on each notification. Search edits go straight to the store, and sync
 * hands the store's entries to the grid, or shows the empty text when there are none.
 */
#include "ui/library/library_screen.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/channels/capture_channel.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"
#include "ui/library/card_grid.h"

namespace ui {

namespace {

constexpr int kPadding = 16;
constexpr int kSearchGap = 10;
constexpr int kGridGap = 14;
constexpr qreal kSearchGlyph = 20;
constexpr int kSearchGlyphGap = 8;
constexpr qreal kNewTakeGlyph = 16;

}  // namespace

LibraryScreen::LibraryScreen(std::shared_ptr<core::LibraryStore> store,
                             std::shared_ptr<core::CaptureChannel> capture,
                             LibraryActions actions, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      capture_(std::move(capture)),
      actions_(std::move(actions)) {
  buildLayout();
  // A folder that cannot be listed leaves the library as it was: empty.
  runAction(this, store_->scan(), "scan library");
  // Shows the store's current entries at once rather than waiting for a notification.
  sync();
}

void LibraryScreen::buildLayout() {
  const BrevantaTheme& theme = currentTheme();
  const AppLocalizations& texts = l10n();
  setAutoFillBackground(true);
  appBar_ = new AppBar(texts.libraryTitle(), texts.appTitle(), [this] { actions_.leave(); });

  search_ = new QLineEdit;
  search_->setPlaceholderText(texts.searchHint());
  search_->setAccessibleName(texts.searchHint());
  // The search glyph is drawn inside the field as decoration: an action of the field would
  // be a button of its own, unnamed and pressable, for a screen reader.
  auto* glyph = new IconGlyph(MaterialIcon::search, kSearchGlyph);
  glyph->setColour(theme.muted);
  // The glyph is not styled by the field, so its colour is set once here and again on every theme
  // change.
  followThemeChanges(*glyph, [glyph] { glyph->setColour(currentTheme().muted); });
  // Clicks pass through the glyph to the field beneath it.
  glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* insideSearch = new QHBoxLayout(search_);
  const InputFieldStyle& field = theme.inputField;
  // The glyph starts where the field's own content begins, inside its border. The text margin then
  // moves the typed text past the 20-point glyph and an 8-point gap, 28 points in all.
  insideSearch->setContentsMargins(
      static_cast<int>(field.borderWidth + field.contentPadding.left()), 0, 0, 0);
  insideSearch->addWidget(glyph, 0, Qt::AlignVCenter);
  insideSearch->addStretch(1);
  search_->setTextMargins(static_cast<int>(kSearchGlyph) + kSearchGlyphGap, 0, 0, 0);
  // Focusing the screen puts the cursor in the search field.
  setFocusProxy(search_);
  newTake_ = new ThemedButton(ButtonVariant::filled, texts.newTake());
  newTake_->setLeadingIcon(MaterialIcon::fiberManualRecord, kNewTakeGlyph);
  newTake_->setAccessibleName(texts.newTake());

  auto* searchRow = new QHBoxLayout;
  // The grid below runs on to the window's edge, where its scroll bar lives; this row keeps
  // the padding.
  searchRow->setContentsMargins(0, 0, kPadding, 0);
  searchRow->setSpacing(kSearchGap);
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(newTake_, 0, Qt::AlignVCenter);

  emptyText_ = styledLabel(QString(), [] {
    TextStyle style = currentTheme().textStyle(currentTheme().typeScale.bodyMedium);
    style.color = currentTheme().scheme.outline;
    return style;
  });
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  // The body has no right margin, so the label keeps the right padding itself, like the search
  // row.
  emptyText_->setContentsMargins(0, 0, kPadding, 0);

  grid_ = new library::detail::CardGrid(
      capture_, [this](const core::LibraryEntry& entry) { actions_.open(entry); });
  // The body has no right margin, so the grid's gutter for its scroll bar doubles as the screen's
  // right padding. The assert keeps the two widths equal.
  static_assert(library::detail::CardGrid::kScrollBarGutter == kPadding);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(kPadding, kPadding, 0, kPadding);
  body->setSpacing(0);
  body->addLayout(searchRow);
  body->addSpacing(kGridGap);
  // Both widgets take the stretch, and sync shows at most one of them, so the shown one fills the
  // space below the search row.
  body->addWidget(emptyText_, 1);
  body->addWidget(grid_, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar_);
  column->addLayout(body, 1);

  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            store_->search(text.toStdString());
          }, "search library"));
  connect(newTake_, &QAbstractButton::clicked, this,
          guarded([this](bool) { actions_.leave(); }, "new take"));
}

void LibraryScreen::sync() {
  core::LibraryEntries entries = store_->entries();
  const bool none = entries.empty();
  if (none) {
    const std::string& query = store_->query();
    // With a query, the text names it, so an empty result reads as "no matches" rather than as an
    // empty library.
    const QString text = query.empty() ? l10n().emptyLibrary()
                                       : l10n().noMatches(QString::fromStdString(query));
    // The text is set only when it differs, so repeated notifications leave the label untouched.
    if (emptyText_->text() != text) emptyText_->setText(text);
  }
  // Until the first scan has read the folder, an empty list says nothing about it.
  emptyText_->setVisible(none && store_->scanned());
  grid_->setVisible(!none);
  // The grid still receives an empty list, so it lets go of its cards even while hidden.
  grid_->setEntries(std::move(entries));
}

}  // namespace ui
