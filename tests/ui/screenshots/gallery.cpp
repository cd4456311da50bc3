#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "core/user_message.h"
#include "screenshots/shots.h"
#include "tests/ui/kit/every_material_icon.h"
#include "ui/kit/appearance.h"
#include "ui/kit/global_keys.h"
#include "ui/kit/key_cap.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"

namespace {

using namespace ui;

QLabel* styledLabel(const QString& text, const TextStyle& style, int width = 0) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color);
  label->setPalette(palette);
  if (width > 0) {
    label->setWordWrap(true);
    label->setFixedSize(width, label->heightForWidth(width));
  }
  return label;
}

QLabel* eyebrow(const QString& text) {
  return styledLabel(text.toUpper(), currentTheme().editor.eyebrow());
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* layout = new QHBoxLayout;
  layout->setSpacing(12);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return layout;
}

// A swatch of each editor colour with its name.
class PaletteStrip : public QWidget {
 public:
  PaletteStrip() { setFixedSize(15 * 52, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const EditorPalette& p = currentTheme().editor;
    const std::pair<const char*, QColor> colours[] = {{"paper", p.paper},
                                                      {"surface", p.surface},
                                                      {"panel", p.panel},
                                                      {"ink", p.ink},
                                                      {"inkSoft", p.inkSoft},
                                                      {"inkFaint", p.inkFaint},
                                                      {"rule", p.rule},
                                                      {"accent", p.accent},
                                                      {"accentDeep", p.accentDeep},
                                                      {"ok", p.ok},
                                                      {"thumbBlank", p.thumbBlank},
                                                      {"filmEdge", p.filmEdge},
                                                      {"tabFill", p.tabFill},
                                                      {"wave", p.wave},
                                                      {"tick", p.tick}};
    QPainter painter(this);
    painter.setFont(p.mono(8, p.inkSoft).font());
    int x = 0;
    for (const auto& [name, colour] : colours) {
      painter.fillRect(x, 0, 48, 28, colour);
      painter.setPen(p.rule);
      painter.drawRect(x, 0, 47, 27);
      painter.setPen(p.inkSoft);
      painter.drawText(QRect(x, 30, 50, 14), Qt::AlignLeft, QString::fromLatin1(name));
      x += 52;
    }
  }
};

QWidget* buttons(const AppLocalizations& texts) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* hovered = new ThemedButton(ButtonVariant::filled, texts.permCheckAgain());
  hovered->setAttribute(Qt::WA_UnderMouse, true);
  auto* pressed = new ThemedButton(ButtonVariant::outlined, texts.permOpenSettings());
  pressed->setDown(true);
  auto* disabled = new ThemedButton(ButtonVariant::filled, texts.waitingForBrowser());
  disabled->setEnabled(false);
  auto* withIcon = new ThemedButton(ButtonVariant::filled, texts.newTake());
  withIcon->setLeadingIcon(MaterialIcon::fiberManualRecord);
  auto* region = new ThemedButton(ButtonVariant::outlined, texts.selectRegion());
  region->setLeadingIcon(MaterialIcon::crop);
  layout->addLayout(row({new ThemedButton(ButtonVariant::text, texts.revealButton()),
                         new ThemedButton(ButtonVariant::outlined, texts.reportProblem()),
                         new ThemedButton(ButtonVariant::filled, texts.connectDrive()),
                         new ThemedButton(ButtonVariant::tonal, texts.cutButton())}));
  layout->addLayout(row({withIcon, region}));
  layout->addLayout(row({hovered, pressed, disabled}));

  auto* annotate = new ThemedIconButton(MaterialIcon::draw, IconButtonVariant::outlined);
  annotate->setCheckable(true);
  annotate->setChecked(true);
  auto* scrap = new ThemedIconButton(MaterialIcon::replay10, IconButtonVariant::outlined);
  scrap->setEnabled(false);
  auto* hoveredIcon = new ThemedIconButton(MaterialIcon::moreHoriz);
  hoveredIcon->setAttribute(Qt::WA_UnderMouse, true);
  layout->addLayout(row({new ThemedIconButton(MaterialIcon::videoLibraryOutlined),
                         new ThemedIconButton(MaterialIcon::settingsOutlined), hoveredIcon,
                         new ThemedIconButton(MaterialIcon::pause, IconButtonVariant::outlined),
                         annotate, scrap}));
  return box;
}

QWidget* switches(const AppLocalizations& texts) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* on = new ToggleSwitch;
  on->setOnChanged([](bool) {});
  on->setValue(true);
  auto* off = new ToggleSwitch;
  off->setOnChanged([](bool) {});
  auto* disabledOn = new ToggleSwitch;
  disabledOn->setValue(true);
  auto* quality = new SegmentedChoice({"1080p", "4K"}, 0, [](int) {});
  auto* fps = new SegmentedChoice({"30", "60"}, 1, [](int) {});
  layout->addLayout(row({on, off, disabledOn, new ToggleSwitch, quality, fps}));
  auto* column = new QWidget;
  column->setFixedWidth(420);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(new ToggleRow(texts.cameraLabel(), texts.cameraSubtitle(), true, [](bool) {}));
  rows->addWidget(new ToggleRow(texts.systemAudioLabel(), std::nullopt, false, [](bool) {}));
  rows->addWidget(new ToggleRow(texts.micLabel(), texts.micNotGranted(), false, nullptr));
  // Inside a row, so the width handed to the wrapped subtitles is the column's own.
  layout->addLayout(row({column}));
  return box;
}

QWidget* keysAndIcons(const AppLocalizations& texts) {
  const BrevantaTheme& theme = currentTheme();
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(
      row({new KeyCap("space", KeyCapKind::statusBar),
           styledLabel(texts.benchKeyPlay(), theme.textStyle(11, 400, theme.editor.inkSoft)),
           new KeyCap("⌫", KeyCapKind::statusBar),
           styledLabel(texts.benchKeyLift(), theme.textStyle(11, 400, theme.editor.inkSoft)),
           new KeyCap(kRecordStopKeys, KeyCapKind::settings),
           styledLabel(texts.hotkeyRecordStop(), theme.textStyle(13, 400, theme.scheme.onSurface)),
           new KeyCap(kScrapLastKeys, KeyCapKind::settings)}));
  auto* icons = new QHBoxLayout;
  icons->setSpacing(6);
  for (MaterialIcon icon : kEveryMaterialIcon) {
    auto* glyph = new IconGlyph(icon, 20);
    glyph->setColour(icon == MaterialIcon::fiberManualRecord ? theme.editor.accent : theme.muted);
    icons->addWidget(glyph);
  }
  icons->addStretch(1);
  layout->addLayout(icons);
  auto* field = new QLineEdit;
  field->setPlaceholderText(texts.searchHint());
  field->setFixedWidth(320);
  layout->addWidget(field);
  return box;
}

QWidget* typeSamples(const AppLocalizations& texts) {
  const BrevantaTheme& theme = currentTheme();
  const EditorPalette& palette = theme.editor;
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(styledLabel(texts.pickerTitle(), theme.textStyle(theme.typeScale.titleMedium)));
  layout->addWidget(styledLabel(texts.benchTheReel(),
                                palette.serif(22, std::nullopt, std::nullopt, QFont::StyleItalic)));
  layout->addWidget(
      styledLabel(texts.benchMeta("4:12", "2:47", 9), palette.mono(11, palette.inkSoft)));
  layout->addWidget(styledLabel(texts.segmentCount(0) + " · " + texts.segmentCount(1) + " · " +
                                    texts.segmentCount(5) + " · " + texts.segmentCount(22),
                                theme.textStyle(theme.typeScale.bodyMedium)));
  layout->addWidget(styledLabel(
      ui::localize(core::UserMessage(core::UserMessageCode::scrapped), texts) + "  |  " +
          ui::localize(core::UserMessage(core::UserMessageCode::scrapped, 1234), texts),
      theme.textStyle(12.5, 400, theme.scheme.onSurface)));
  layout->addWidget(
      styledLabel(texts.noMatches("demo") + "  " + texts.hoursAgo(3) + "  " + texts.minutesAgo(12),
                  theme.textStyle(theme.typeScale.bodySmall)));
  layout->addWidget(styledLabel(texts.benchAutosaved(), theme.textStyle(11, 400, palette.ok)));
  layout->addWidget(
      styledLabel(texts.permScreenSteps(), theme.textStyle(theme.typeScale.bodySmall), 640));
  layout->addWidget(styledLabel(texts.emptyLibrary(), theme.textStyle(13, 400, theme.muted), 640));
  return box;
}

// Every shared control and a sample of the catalogue's texts, for people to look at.
std::unique_ptr<QWidget> buildGallery(const AppLocalizations& texts) {
  auto page = std::make_unique<QWidget>();
  page->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(page.get());
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(10);
  const BrevantaTheme& theme = currentTheme();
  auto* title = styledLabel(texts.appTitle() + " — " + texts.localeName() + " · " +
                                (theme.brightness == Brightness::light ? "light" : "dark"),
                            theme.appBar.title);
  layout->addWidget(title);
  layout->addWidget(eyebrow(texts.benchLook()));
  layout->addWidget(new PaletteStrip);
  layout->addWidget(eyebrow(texts.groupRecording()));
  layout->addWidget(buttons(texts));
  layout->addWidget(switches(texts));
  layout->addWidget(eyebrow(texts.groupHotkeys()));
  layout->addWidget(keysAndIcons(texts));
  layout->addWidget(eyebrow(texts.benchTranscriptTab()));
  layout->addWidget(typeSamples(texts));
  layout->addStretch(1);
  return page;
}

const screenshots::ShotRegistration kGallery("gallery", [](const AppLocalizations& texts) {
  std::vector<screenshots::Shot> shots;
  shots.push_back({"gallery", buildGallery(texts), QSize(860, 0)});
  return shots;
});

}  // namespace
