#include "ui/ai_key/byo_key_panel.h"

#include <optional>
#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "base/strings.h"
#include "services/ai_key_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"

namespace ui {
namespace {

// The panel speaks of one provider's keys in fixed English, in every language.
const QString kStatusWithKey = QStringLiteral("AI features active (your key)");
const QString kStatusWithoutKey = QStringLiteral("Bring your own Claude key");
const QString kNote = QStringLiteral(
    "Your key stays on this device and is never synced. Leave it unset to use the built-in "
    "deterministic features only.");
const QString kHintWithKey = QStringLiteral("Enter a new key to replace");
const QString kHintWithoutKey = QStringLiteral("sk-ant-…");
const QString kSave = QStringLiteral("Save");
const QString kRemove = QStringLiteral("Remove");

const QColor kKeyActiveGreen = QColor::fromRgba(0xFF388E3C);
constexpr int kPadding = 12;
constexpr qreal kIconSize = 18;

// The theme's card: surface colour, radius 12 and a 1-pixel side of the line colour.
class Card : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const CardStyle& card = currentTheme().card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(card.side, 1));
    painter.setBrush(card.color);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), card.radius,
                            card.radius);
  }
};

}  // namespace

BYOKeyPanel::BYOKeyPanel(services::AiKeyStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
  buildLayout();
  sync();
}

void BYOKeyPanel::buildLayout() {
  card_ = new Card(this);
  card_->setObjectName(QStringLiteral("byokey-panel"));

  icon_ = new IconGlyph(MaterialIcon::keyOffOutlined, kIconSize);
  status_ = styledLabel(kStatusWithoutKey, typeScaleStyle(&TypeScale::titleSmall));
  status_->setObjectName(QStringLiteral("byokey-status"));
  remove_ = new ThemedButton(ButtonVariant::text, kRemove);
  remove_->setObjectName(QStringLiteral("byokey-clear"));
  remove_->setAccessibleName(kRemove);

  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(0);
  statusRow->addWidget(icon_, 0, Qt::AlignVCenter);
  statusRow->addSpacing(8);
  statusRow->addWidget(status_, 0, Qt::AlignVCenter);
  statusRow->addStretch(1);
  statusRow->addWidget(remove_, 0, Qt::AlignVCenter);

  auto* note = styledLabel(kNote, typeScaleStyle(&TypeScale::bodySmall));
  note->setWordWrap(true);

  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("byokey-field"));
  field_->setEchoMode(QLineEdit::Password);
  // U+2022, whatever the style's own mask character is.
  field_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
  save_ = new ThemedButton(ButtonVariant::filled, kSave);
  save_->setObjectName(QStringLiteral("byokey-save"));
  save_->setAccessibleName(kSave);

  auto* fieldRow = new QHBoxLayout;
  fieldRow->setSpacing(8);
  fieldRow->addWidget(field_, 1);
  fieldRow->addWidget(save_);

  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  column->addLayout(statusRow);
  column->addSpacing(4);
  column->addWidget(note);
  column->addSpacing(8);
  column->addLayout(fieldRow);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card_);

  connect(save_, &QAbstractButton::clicked, this, guarded([this](bool) { save(); }, "save key"));
  connect(field_, &QLineEdit::returnPressed, this, guarded([this] { save(); }, "save key"));
  connect(remove_, &QAbstractButton::clicked, this,
          guarded([this](bool) { remove(); }, "remove key"));
}

void BYOKeyPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (readStarted_) return;
  readStarted_ = true;
  auto then = [this](std::optional<std::string> key) {
    hasKey_ = key.has_value() && !key->empty();
    loading_ = false;
    sync();
  };
  runAction(this, store_.read(), then, "read key");
}

void BYOKeyPanel::sync() {
  card_->setVisible(!loading_);
  if (loading_) return;
  const QString status = hasKey_ ? kStatusWithKey : kStatusWithoutKey;
  if (status_->text() != status) status_->setText(status);
  icon_->setIcon(hasKey_ ? MaterialIcon::key : MaterialIcon::keyOffOutlined);
  icon_->setColour(hasKey_ ? kKeyActiveGreen : QColor());
  remove_->setVisible(hasKey_);
  field_->setPlaceholderText(hasKey_ ? kHintWithKey : kHintWithoutKey);
  // The field has no label of its own: the status line above names it.
  field_->setAccessibleName(status);
  field_->setAccessibleDescription(field_->placeholderText());
}

void BYOKeyPanel::save() {
  const std::string key = base::trim(field_->text().toStdString());
  if (key.empty()) return;
  auto then = [this] {
    field_->clear();
    hasKey_ = true;
    sync();
  };
  runAction(this, store_.write(key), then, "save key");
}

void BYOKeyPanel::remove() {
  auto then = [this] {
    hasKey_ = false;
    sync();
  };
  runAction(this, store_.clear(), then, "remove key");
}

}  // namespace ui
