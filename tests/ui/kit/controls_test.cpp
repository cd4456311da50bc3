/*
 * Tests how the kit's controls draw and size themselves under the installed theme, and how they
 * pass input to their owners. ToggleRow, ToggleSwitch and SegmentedChoice are controlled: a click
 * asks the callback, and the shown value changes only through the owner's setter. A null callback
 * disables a row or switch. Other tests compare the colours and size hints of buttons, icon
 * buttons, combo boxes, fields and key caps with the theme and its density. Several tests grab
 * widgets to images to measure contrast and ink.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"
#include "ui/kit/covering_picture.h"
#include "ui/kit/key_cap.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_combo_box.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/wrap_layout.h"

namespace ui {
namespace {

class ControlsTest : public testing::Test {
 protected:
  // Reinstalls the light theme before each test, since several tests install a dark theme or
  // another density and leave it installed.
  void SetUp() override { installTheme(brevantaTheme(Brightness::light)); }
  // Returns the theme installed at the time of the call, so it follows any installTheme made
  // inside a test.
  const BrevantaTheme& theme() const { return currentTheme(); }
};

TEST_F(ControlsTest, ToggleRowIsControlledAndDisabledWithoutACallback) {
  std::vector<bool> asked;
  ToggleRow row("Camera square", QString("floats on screen"), false,
                [&](bool value) { asked.push_back(value); });
  // A row built with a callback starts with an enabled switch.
  EXPECT_TRUE(row.toggle().isEnabled());
  EXPECT_EQ(row.labelText().palette().color(QPalette::WindowText), theme().scheme.onSurface);
  EXPECT_EQ(row.subtitleText().palette().color(QPalette::WindowText),
            theme().scheme.onSurfaceVariant);
  // Plain text format, so any markup in a label is shown as written.
  EXPECT_EQ(row.labelText().textFormat(), Qt::PlainText);

  QTest::mouseClick(&row.toggle(), Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_FALSE(row.value()) << "the row shows its value until the owner changes it";
  row.setValue(true);
  QTest::mouseClick(&row.toggle(), Qt::LeftButton);
  // With the value set to true, the next click asks for false: each request is the opposite of the
  // value shown.
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));

  // A null callback disables the switch, and a missing subtitle hides the subtitle label; the
  // label then takes the outline colour.
  ToggleRow disabled("Microphone", std::nullopt, true, nullptr);
  EXPECT_FALSE(disabled.toggle().isEnabled());
  EXPECT_TRUE(disabled.subtitleText().isHidden());
  EXPECT_EQ(disabled.labelText().palette().color(QPalette::WindowText), theme().scheme.outline);
  QTest::mouseClick(&disabled.toggle(), Qt::LeftButton);
  // A click on the disabled switch leaves the value at true.
  EXPECT_TRUE(disabled.value());
}

TEST_F(ControlsTest, ToggleRowKeepsItsTextStylesWhenItMovesIntoAScreen) {
  // Enabled only once built, then placed on a page, as a screen does: the application's
  // style sheet polishes the labels anew on the way.
  auto* row = new ToggleRow("Microphone", QString("permission not granted"), false, nullptr);
  // The callback is set only after construction, so the switch is enabled late, as the leading
  // comment describes.
  row->setOnChanged([](bool) {});
  QWidget page;
  (new QVBoxLayout(&page))->addWidget(row);
  page.show();
  EXPECT_EQ(row->labelText().palette().color(QPalette::WindowText), theme().scheme.onSurface);
  // Point size converted to pixels at 96 dpi must give exactly 13.5 px for the label and 11.5 px
  // for the subtitle, even after the style sheet polishes them again.
  EXPECT_EQ(row->labelText().font().pointSizeF() * 96 / 72, 13.5);
  EXPECT_EQ(row->subtitleText().palette().color(QPalette::WindowText),
            theme().scheme.onSurfaceVariant);
  EXPECT_EQ(row->subtitleText().font().pointSizeF() * 96 / 72, 11.5);
  // The switch takes its accessible name from the row's label.
  EXPECT_EQ(row->toggle().accessibleName(), "Microphone");
}

TEST_F(ControlsTest, SwitchTrackFollowsItsValue) {
  ToggleSwitch toggle;
  toggle.setOnChanged([](bool) {});
  EXPECT_EQ(toggle.trackColour(), theme().switchStyle.trackUnselected);
  toggle.setValue(true);
  // When on, the track takes the primary colour and the thumb is white.
  EXPECT_EQ(toggle.trackColour(), theme().scheme.primary);
  EXPECT_EQ(toggle.thumbColour(), QColor(Qt::white));
  EXPECT_EQ(toggle.sizeHint(), QSize(52, 32));
  toggle.setScale(0.78);
  // Scaled by 0.78: 52 × 0.78 = 40.56 and 32 × 0.78 = 24.96, which gives a hint of 41 × 25.
  EXPECT_EQ(toggle.sizeHint(), QSize(41, 25));
}

TEST_F(ControlsTest, ADisabledSwitchStaysLegibleInBothThemes) {
  // The thumb stands out from its track as a person sees them over the window.
  const auto seen = [](const QColor& colour, const QColor& below) {
    return overlay(below, colour, 1);
  };
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    installTheme(brevantaTheme(brightness));
    for (const bool on : {false, true}) {
      ToggleSwitch toggle;
      toggle.setValue(on);
      // No callback was set, so this switch is disabled.
      ASSERT_FALSE(toggle.isEnabled());
      // The track is composited over the window background, then the thumb over that track; their
      // lightness must differ by more than 0.15.
      const QColor track = seen(toggle.trackColour(), theme().scaffoldBackground);
      const QColor thumb = seen(toggle.thumbColour(), track);
      EXPECT_GT(std::abs(thumb.lightnessF() - track.lightnessF()), 0.15)
          << (brightness == Brightness::light ? "light" : "dark") << (on ? " on" : " off");
      ToggleSwitch enabled;
      enabled.setOnChanged([](bool) {});
      enabled.setValue(on);
      // Either colour may differ, but a disabled and an enabled switch must not match in both.
      EXPECT_TRUE(toggle.trackColour() != enabled.trackColour() ||
                  toggle.thumbColour() != enabled.thumbColour())
          << "a disabled switch looks unlike an enabled one";
    }
  }
}

// A switch that is off but can be used must not look greyed out: its thumb stands out from
// the pale track as clearly as a disabled one's does.
TEST_F(ControlsTest, AnEnabledSwitchThatIsOffStandsOutFromItsTrack) {
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    installTheme(brevantaTheme(brightness));
    ToggleSwitch toggle;
    toggle.setOnChanged([](bool) {});
    toggle.setScale(0.78);
    toggle.resize(toggle.sizeHint());
    const QImage picture = toggle.grab().toImage();
    // Starts at the opposite extremes, so the first pixel sets both values; a spread above 0.25
    // means the grab holds clearly light and clearly dark parts.
    qreal darkest = 1;
    qreal lightest = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const qreal lightness = picture.pixelColor(x, y).lightnessF();
        darkest = std::min(darkest, lightness);
        lightest = std::max(lightest, lightness);
      }
    }
    EXPECT_GT(lightest - darkest, 0.25) << (brightness == Brightness::light ? "light" : "dark");
  }
}

TEST_F(ControlsTest, AThumbnailWithoutPictureShowsInBothThemes) {
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    installTheme(brevantaTheme(brightness));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(theme().scaffoldBackground);
    QPainter painter(&image);
    // An empty pixmap leaves only the placeholder, whose centre pixel must differ from the
    // background by more than 0.06 in lightness.
    paintThumbnail(painter, QRectF(0, 0, 8, 8), QPixmap());
    painter.end();
    EXPECT_GT(std::abs(image.pixelColor(4, 4).lightnessF() -
                       theme().scaffoldBackground.lightnessF()),
              0.06)
        << (brightness == Brightness::light ? "light" : "dark");
  }
}

// The rows of a cap's face that carry ink, its border left out.
int inkedRows(KeyCap& cap) {
  // Leaves out 2 px at each edge to skip the border. A row counts once one of its pixels differs
  // in grey from the fill's grey by more than 40, and the inner loop then breaks so the row counts
  // once.
  cap.resize(cap.sizeHint());
  const QImage face = cap.grab().toImage();
  const int fill = qGray(cap.capStyle().fill.rgb());
  int rows = 0;
  for (int y = 2; y < face.height() - 2; ++y) {
    for (int x = 2; x < face.width() - 2; ++x) {
      if (std::abs(qGray(face.pixel(x, y)) - fill) > 40) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// The share of the inked box of a cap's face that carries ink: an outlined sign leaves most
// of its box free, a filled block does not.
double inkShare(KeyCap& cap) {
  cap.resize(cap.sizeHint());
  const QImage face = cap.grab().toImage();
  const int fill = qGray(cap.capStyle().fill.rgb());
  QRect box;
  int inked = 0;
  for (int y = 2; y < face.height() - 2; ++y) {
    for (int x = 2; x < face.width() - 2; ++x) {
      if (std::abs(qGray(face.pixel(x, y)) - fill) > 40) {
        // QRect's union grows the box to take in each inked pixel; joining a null box to a pixel
        // gives that pixel alone.
        box |= QRect(x, y, 1, 1);
        ++inked;
      }
    }
  }
  // Inked pixels over the area of their bounding box, or 0 when nothing is inked; for example, 50
  // inked pixels in a 10 × 10 box give 0.5.
  return box.isEmpty() ? 0 : double(inked) / (box.width() * box.height());
}

TEST_F(ControlsTest, TheBackspaceSignIsAsLegibleAsALetterAndAnOutline) {
  for (const KeyCapKind kind : {KeyCapKind::statusBar, KeyCapKind::settings}) {
    KeyCap letter(QStringLiteral("B"), kind);
    KeyCap backspace(QStringLiteral("⌫"), kind);
    // The sign must ink at least two thirds as many rows as the letter, using integer division; a
    // letter inking 9 rows needs 6.
    EXPECT_GE(inkedRows(backspace), inkedRows(letter) * 2 / 3);
    EXPECT_LT(inkShare(backspace), 0.65) << "a filled block, not the sign";
    KeyCap combination(QStringLiteral("Super+Alt+⌫"), kind);
    KeyCap text(QStringLiteral("Super+Alt+"), kind);
    // The sign must add more than 5 px to the width of the same combination without it.
    EXPECT_GT(combination.sizeHint().width(), text.sizeHint().width() + 5);
  }
}

TEST_F(ControlsTest, ButtonsPaintTheirVariantAndState) {
  ThemedButton filled(ButtonVariant::filled, "Save");
  EXPECT_EQ(filled.containerColour(), theme().scheme.primary);
  EXPECT_EQ(filled.contentColour(), theme().scheme.onPrimary);
  filled.setAttribute(Qt::WA_UnderMouse, true);
  // Under the mouse, the container is primary with the onPrimary layer at hover opacity; pressed,
  // it uses the press opacity instead.
  EXPECT_EQ(filled.containerColour(),
            overlay(theme().scheme.primary, theme().scheme.onPrimary, kHoverLayerOpacity));
  filled.setDown(true);
  EXPECT_EQ(filled.containerColour(),
            overlay(theme().scheme.primary, theme().scheme.onPrimary, kPressLayerOpacity));
  filled.setEnabled(false);
  // Disabled, the content is onSurface at 0.38 opacity and the container onSurface at 0.12,
  // whatever the variant colour.
  EXPECT_EQ(filled.contentColour(), withOpacity(theme().scheme.onSurface, 0.38));
  EXPECT_EQ(filled.containerColour(), withOpacity(theme().scheme.onSurface, 0.12));

  ThemedButton text(ButtonVariant::text, "Reveal");
  EXPECT_EQ(text.containerColour().alpha(), 0);
  EXPECT_EQ(text.contentColour(), theme().scheme.primary);
  ThemedButton tonal(ButtonVariant::tonal, "Cut");
  EXPECT_EQ(tonal.containerColour(), theme().scheme.secondaryContainer);

  // 13 px beside the label; at the compact density nothing above and below it, and 22 px
  // high at least. An icon adds its size and an 8 px gap.
  const QSize plain = text.sizeHint();
  EXPECT_EQ(plain.height(), 22);
  const qreal label =
      QFontMetricsF(fontOf(theme().fontFamilies, 12.5, 500)).horizontalAdvance("Reveal");
  // Label advance at size 12.5 and weight 500, plus 13 px on each side, rounded up; an advance of
  // 40.3 gives ceil(66.3) = 67.
  EXPECT_EQ(plain.width(), static_cast<int>(std::ceil(label + 26)));
  ThemedButton withIcon(ButtonVariant::text, "Reveal");
  withIcon.setLeadingIcon(MaterialIcon::link, 16);
  // A 16 px icon plus its 8 px gap adds 24 px.
  EXPECT_EQ(withIcon.sizeHint().width() - plain.width(), 24);
}

TEST_F(ControlsTest, IconButtonsAreCompactAndShowSelection) {
  ThemedIconButton standard(MaterialIcon::settingsOutlined);
  // A 19 px glyph with 8 px beside it; 40 px high less 8 for the compact density.
  EXPECT_EQ(standard.sizeHint(), QSize(35, 32));
  EXPECT_EQ(standard.contentColour(), theme().muted);
  ThemedIconButton annotate(MaterialIcon::draw, IconButtonVariant::outlined);
  annotate.setCheckable(true);
  annotate.setChecked(true);
  // A checked outlined icon button swaps to the inverse surface and its content colour.
  EXPECT_EQ(annotate.containerColour(), theme().scheme.inverseSurface);
  EXPECT_EQ(annotate.contentColour(), theme().scheme.onInverseSurface);
  annotate.setEnabled(false);
  EXPECT_EQ(annotate.contentColour(), withOpacity(theme().scheme.onSurface, 0.38));
}

// The drop-down is as high as a button, and a text field loses 4 px above and below its text
// at the compact density.
TEST_F(ControlsTest, DropDownsAndFieldsAreCompactToo) {
  ThemedComboBox box;
  box.addItems({"System default", "USB microphone"});
  // The combo box matches the 22 px height of a button.
  EXPECT_EQ(box.sizeHint().height(), 22);

  // Each call installs a theme with the given density and measures a fresh field; the next SetUp
  // replaces that theme.
  const auto fieldHeight = [](VisualDensity density) {
    BrevantaTheme theme = brevantaTheme(Brightness::light);
    theme.density = density;
    installTheme(theme);
    QLineEdit field;
    return field.sizeHint().height();
  };
  // Density {-2, -2} against {0, 0} shortens the field by 8 px, 4 above and 4 below the text.
  EXPECT_EQ(fieldHeight({0, 0}) - fieldHeight({-2, -2}), 8);
}

TEST_F(ControlsTest, SegmentedChoiceAsksForAnotherSegmentOnly) {
  std::vector<int> asked;
  SegmentedChoice choice({"1080p", "4K"}, 0, [&](int index) { asked.push_back(index); });
  choice.resize(choice.sizeHint());
  // Points 4 px in from each end, at mid height, fall in the first and the last segment.
  const QPoint first(4, choice.height() / 2);
  const QPoint second(choice.width() - 4, choice.height() / 2);
  EXPECT_EQ(choice.segmentAt(first), 0);
  EXPECT_EQ(choice.segmentAt(second), 1);
  QTest::mouseClick(&choice, Qt::LeftButton, {}, first);
  // A click on the already selected segment asks nothing.
  EXPECT_TRUE(asked.empty());
  QTest::mouseClick(&choice, Qt::LeftButton, {}, second);
  EXPECT_EQ(asked, std::vector<int>{1});
  // The selection stays at 0 until the owner calls setSelected.
  EXPECT_EQ(choice.selected(), 0);
  // A press on one segment released over another chooses nothing.
  QTest::mousePress(&choice, Qt::LeftButton, {}, first);
  QTest::mouseRelease(&choice, Qt::LeftButton, {}, second);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(choice.sizeHint().height(), 32);
}

TEST_F(ControlsTest, AWrapLayoutKeepsARowOfButtonsWholeWhenNarrow) {
  QWidget row;
  // Both spacings are 12 px, so items on a row and rows themselves sit 12 px apart.
  auto* layout = new WrapLayout(12, 12, &row);
  auto* first = new ThemedButton(ButtonVariant::outlined, "1. Systemeinstellungen öffnen");
  auto* second = new ThemedButton(ButtonVariant::filled, "2. Beenden & neu öffnen");
  layout->addWidget(first);
  layout->addWidget(second);
  const int together = first->sizeHint().width() + 12 + second->sizeHint().width();
  // The minimum width is that of the widest single button, so no button is squeezed below its size
  // hint.
  EXPECT_EQ(layout->minimumSize().width(),
            std::max(first->sizeHint().width(), second->sizeHint().width()));

  // At exactly both widths plus one 12 px gap, the two buttons fit on one row.
  row.resize(together, layout->heightForWidth(together));
  row.show();
  EXPECT_EQ(second->geometry().topLeft(), QPoint(first->sizeHint().width() + 12, 0));

  const int narrow = together - 1;
  // One pixel narrower, the second button wraps to a new row: the height becomes both heights plus
  // the 12 px gap.
  EXPECT_EQ(layout->heightForWidth(narrow),
            first->sizeHint().height() + 12 + second->sizeHint().height());
  row.resize(narrow, layout->heightForWidth(narrow));
  // Delivers the posted resize, and activate then lays out the items at once instead of on a later
  // event-loop pass.
  QCoreApplication::sendPostedEvents();
  layout->activate();
  EXPECT_EQ(second->geometry().topLeft(), QPoint(0, first->sizeHint().height() + 12));
}

TEST_F(ControlsTest, KeyCapsTakeTheirPlacesLook) {
  const KeyCapStyle bar = KeyCap("⌫", KeyCapKind::statusBar).capStyle();
  // A status-bar cap draws with the editor palette's panel, rule and soft ink, at size 11 with
  // radius 4.
  EXPECT_EQ(bar.fill, theme().editor.panel);
  EXPECT_EQ(bar.border, theme().editor.rule);
  EXPECT_EQ(bar.text.color, theme().editor.inkSoft);
  EXPECT_EQ(bar.text.size, 11);
  EXPECT_EQ(bar.radius, 4);
  const KeyCapStyle settings = KeyCap("⌥⌘R", KeyCapKind::settings).capStyle();
  // A settings cap fills with the highest surface container at 0.4 opacity and borders with the
  // divider colour.
  EXPECT_EQ(settings.fill, withOpacity(theme().scheme.surfaceContainerHighest, 0.4));
  EXPECT_EQ(settings.border, theme().divider.color);
  EXPECT_EQ(settings.text.letterSpacing, 1);
  EXPECT_EQ(settings.radius, 5);

  installTheme(brevantaTheme(Brightness::dark));
  EXPECT_EQ(KeyCap("⌫", KeyCapKind::statusBar).capStyle().fill, EditorPalette::dark().panel);
  // editorPalette refers to the current theme's own editor palette, so it follows installTheme;
  // after the dark install it equals the dark palette.
  EXPECT_EQ(&editorPalette(), &currentTheme().editor);
  EXPECT_EQ(editorPalette(), EditorPalette::dark());
}

}  // namespace
}  // namespace ui
