#include <ostream>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QSet>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "tests/ui/kit/every_material_icon.h"
#include "ui/kit/appearance.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/theme.h"

// Sizes and margins as people read them, in failure messages.
void PrintTo(const QSizeF& size, std::ostream* out) {
  *out << size.width() << " × " << size.height();
}
void PrintTo(const QMarginsF& margins, std::ostream* out) {
  *out << "left " << margins.left() << ", top " << margins.top() << ", right " << margins.right()
       << ", bottom " << margins.bottom();
}

namespace ui {
namespace {

QRgb argbOf(const QColor& colour) { return colour.rgba(); }

TEST(ThemeTest, BrandColoursReplaceTheSeededScheme) {
  const BrevantaTheme light = brevantaTheme(Brightness::light);
  const BrevantaTheme dark = brevantaTheme(Brightness::dark);
  EXPECT_EQ(argbOf(light.scheme.primary), 0xFFC13A2Au);
  // The seeded dark scheme has a pale primary of its own; the brand's red replaces it.
  EXPECT_NE(argbOf(ZunTheme::dark().scheme.primary), 0xFFE25848u);
  EXPECT_EQ(argbOf(dark.scheme.primary), 0xFFE25848u);
  for (const BrevantaTheme* theme : {&light, &dark}) {
    EXPECT_EQ(argbOf(theme->scheme.onPrimary), 0xFFFFFFFFu);
    EXPECT_EQ(theme->line, withOpacity(theme->scheme.outlineVariant, 0.7));
    EXPECT_EQ(theme->muted, theme->scheme.onSurfaceVariant);
    EXPECT_EQ(theme->switchStyle.trackSelected, theme->scheme.primary);
    EXPECT_EQ(theme->switchStyle.trackUnselected, withOpacity(theme->scheme.outlineVariant, 0.5));
    EXPECT_EQ(theme->tooltip.background, withOpacity(theme->scheme.onSurface, 0.92));
    EXPECT_EQ(theme->snackBar.text.color, theme->scheme.surface);
  }
  EXPECT_EQ(argbOf(light.scaffoldBackground), 0xFFF7F6F3u);
  EXPECT_EQ(argbOf(dark.scaffoldBackground), 0xFF15181Bu);
  EXPECT_EQ(light.editor, EditorPalette::light());
  EXPECT_EQ(dark.editor, EditorPalette::dark());
}

TEST(ThemeTest, ComponentMetrics) {
  const BrevantaTheme theme = brevantaTheme(Brightness::light);
  EXPECT_EQ(theme.textButton.textSize, 12.5);
  EXPECT_EQ(theme.textButton.weight, 500);
  EXPECT_EQ(theme.filledButton.weight, 600);
  EXPECT_FALSE(theme.textButton.outlined);
  EXPECT_TRUE(theme.outlinedButton.outlined);
  EXPECT_EQ(theme.textButton.padding, QMarginsF(13, 7, 13, 7));
  EXPECT_EQ(theme.textButton.radius, 8);
  EXPECT_EQ(theme.textButton.minimumHeight, 30);
  EXPECT_EQ(theme.density.horizontal, -2);
  EXPECT_EQ(theme.density.vertical, -2);
  EXPECT_EQ(theme.appBar.toolbarHeight, 46);
  EXPECT_EQ(theme.appBar.title.size, 15);
  EXPECT_EQ(theme.appBar.title.weight, 600);
  EXPECT_EQ(theme.card.radius, 12);
  EXPECT_EQ(theme.dialog.radius, 14);
  EXPECT_EQ(theme.inputField.contentPadding, QMarginsF(12, 9, 12, 9));
  EXPECT_EQ(theme.inputField.label.size, 13);
  EXPECT_EQ(theme.segmentedButton.padding, QMarginsF(12, 0, 12, 0));
  EXPECT_EQ(theme.iconButton.iconSize, 19);
}

TEST(ThemeTest, EditorPalettesAndTextStyles) {
  const EditorPalette& light = EditorPalette::light();
  const EditorPalette& dark = EditorPalette::dark();
  EXPECT_EQ(argbOf(light.paper), 0xFFF7F6F3u);
  EXPECT_EQ(argbOf(light.accent), 0xFFC13A2Au);
  EXPECT_EQ(argbOf(light.wave), 0xFF8C9AA3u);
  EXPECT_EQ(argbOf(dark.surface), 0xFF1D2227u);
  EXPECT_EQ(argbOf(dark.ok), 0xFF5FBF87u);
  EXPECT_EQ(dark.thumbBlank, dark.filmEdge);
  EXPECT_EQ(argbOf(dark.filmEdge), 0xFF332E27u);
  // Outside any installed theme the light palette is the one in force.
  EXPECT_EQ(&editorPaletteOf(nullptr), &light);

  const TextStyle mono = dark.mono(11);
  EXPECT_EQ(mono.color, dark.ink);
  EXPECT_EQ(mono.weight, 400);
  EXPECT_EQ(mono.letterSpacing, 0);
  EXPECT_TRUE(mono.tabularFigures);
  EXPECT_EQ(mono.families.first(), "Menlo");
  EXPECT_TRUE(QFontInfo(mono.font()).fixedPitch());

  const TextStyle serif = light.serif(20);
  EXPECT_EQ(serif.color, light.ink);
  EXPECT_FALSE(serif.height.has_value());
  EXPECT_FALSE(serif.fontStyle.has_value());
  EXPECT_EQ(light.serif(20, light.accent, 1.3, QFont::StyleItalic, 600).font().style(),
            QFont::StyleItalic);

  const TextStyle eyebrow = light.eyebrow();
  EXPECT_EQ(eyebrow.color, light.inkSoft);
  EXPECT_EQ(eyebrow.size, 9.5);
  EXPECT_EQ(eyebrow.weight, 600);
  EXPECT_EQ(eyebrow.letterSpacing, 1.33);
}

// The screens' texts are set in Inter, which has a face for each weight the design asks
// for, rather than regular standing in for medium and bold for semi-bold.
TEST(ThemeTest, TextStylesGetAFaceForEachWeight) {
  const BrevantaTheme theme = brevantaTheme(Brightness::light);
  QSet<QString> faces;
  for (const int weight : {400, 500, 600}) {
    const QFontInfo face(theme.textStyle(12.5, weight, theme.scheme.onSurface).font());
    EXPECT_EQ(face.family(), "Inter");
    faces << face.styleName();
  }
  EXPECT_EQ(faces.size(), 3) << faces.values().join(", ").toStdString();
}

TEST(ThemeTest, DesktopPreferenceDecidesTheBrightness) {
  const struct {
    QColor window;
    const char* gtkTheme;
    Brightness expected;
  } cases[] = {
      {QColor(0xEF, 0xEF, 0xEF), "", Brightness::light},
      {QColor(0x2A, 0x2A, 0x2A), "", Brightness::dark},
      {QColor(0xEF, 0xEF, 0xEF), "Adwaita:dark", Brightness::dark},
      {QColor(0xEF, 0xEF, 0xEF), "Adwaita-dark", Brightness::dark},
      {QColor(0x2A, 0x2A, 0x2A), "Adwaita", Brightness::dark},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktopBrightness(c.window, c.gtkTheme), c.expected) << c.gtkTheme;
  }
}

// A step of density moves a button's minimum size by 4 px and its padding above and below
// by as much on each side, never below nothing, and only ever widens the padding at its
// sides; a text field's padding moves by half as much above and below.
TEST(ThemeTest, DensityAdjustsMinimumsAndPadding) {
  const QSizeF content(40, 25);
  const QMarginsF padding(13, 7, 13, 7);
  const QSizeF minimum(0, 30);
  const struct {
    VisualDensity density;
    QSizeF button;
    QMarginsF field;
  } cases[] = {
      {{0, 0}, {66, 39}, {12, 9, 12, 9}},
      // The padding above and below is gone, not negative: the content alone is 25 high.
      {{-2, -2}, {66, 25}, {12, 5, 12, 5}},
      {{1, 1}, {74, 47}, {12, 11, 12, 11}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.density.buttonSize(content, padding, minimum), c.button) << c.density.vertical;
    EXPECT_EQ(c.density.fieldPadding({12, 9, 12, 9}), c.field) << c.density.vertical;
  }
  // A short label keeps the minimum, less 8 px at the compact density.
  EXPECT_EQ((VisualDensity{-2, -2}).buttonSize({40, 15}, padding, minimum), QSizeF(66, 22));
}

TEST(ThemeTest, StateLayersBlendTheForegroundOverTheContainer) {
  const QColor onTransparent = overlay(Qt::transparent, Qt::black, kHoverLayerOpacity);
  EXPECT_NEAR(onTransparent.alphaF(), 0.08, 0.005);
  EXPECT_EQ(onTransparent.red(), 0);
  const QColor onWhite = overlay(Qt::white, Qt::black, kPressLayerOpacity);
  EXPECT_EQ(onWhite.alpha(), 255);
  EXPECT_NEAR(onWhite.red(), 229.5, 1);
  EXPECT_EQ(overlay(Qt::red, Qt::white, 0), QColor(Qt::red));
}

// Renders a glyph black on white and returns how many pixels it inked.
int inkedPixels(MaterialIcon icon, QImage* image) {
  *image = QImage(64, 64, QImage::Format_ARGB32);
  image->fill(Qt::white);
  QPainter painter(image);
  paintMaterialIcon(painter, QRectF(0, 0, 64, 64), icon, 48, Qt::black);
  painter.end();
  int inked = 0;
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) inked += qGray(image->pixel(x, y)) < 128 ? 1 : 0;
  }
  return inked;
}

TEST(MaterialIconTest, GlyphsComeFromTheIconFont) {
  const QFont font = materialIconFont(48);
  EXPECT_EQ(QFontInfo(font).family(), "Material Icons");
  const QFontMetricsF metrics(font);
  for (const MaterialIcon icon : kEveryMaterialIcon) {
    EXPECT_TRUE(metrics.inFontUcs4(static_cast<uint>(icon))) << std::hex << static_cast<int>(icon);
  }

  // A filled record dot covers most of its circle; a pause glyph is two bars; both are
  // centred in the box they are drawn into.
  QImage dot;
  QImage pause;
  const int dotInk = inkedPixels(MaterialIcon::fiberManualRecord, &dot);
  EXPECT_GT(dotInk, 600);
  EXPECT_LT(dotInk, 64 * 64 / 2);
  EXPECT_EQ(qGray(dot.pixel(32, 32)), 0);
  EXPECT_EQ(qGray(dot.pixel(2, 2)), 255);
  inkedPixels(MaterialIcon::pause, &pause);
  EXPECT_EQ(qGray(pause.pixel(32, 32)), 255) << "the gap between the bars";
  EXPECT_NE(dot, pause);
}

}  // namespace
}  // namespace ui
