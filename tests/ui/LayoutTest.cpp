// The main window and the About box as their templates lay them out: every control at its
// dialog-unit rectangle converted with the dialog font's base units.
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/AboutDlg.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/ResourceImages.h"
#include "res/Resource.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Compares finished dialogs with rectangles written out in dialog units. ExpectLayout measures the
// dialog's own font with UnitsOf, turns each expected value into pixels with Scale, and checks the
// built controls one by one in template order, so a table row's position matters as much as its
// id. The later tests look at what rectangles can't show: font, texts, styles and the Tab order.
// Controls with id -1 can't be told apart by id, so those tests reach them by index in
// Built().controls.
struct ExpectedControl {
  int id;
  int x, y, cx, cy;
  bool sizedByImage;
};

struct BaseUnits {
  int x, y;
};

// As Windows derives them: the average width of the 52 letters, and the character height.
BaseUnits UnitsOf(const QFont& font) {
  // Integer steps matter here: a total width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7, so
  // an average of 6.5 rounds up.
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(width / 26 + 1) / 2, metrics.height()};
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, hence the divisors 4 and 8. With a base height of 13, y = 174 gives 282.75, which rounds
// to 283.
int Scale(int units, int base, int divisor) {
  return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

void ExpectLayout(const BuiltDialog& built, const std::vector<ExpectedControl>& expected) {
  // The counts must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(built.controls.size(), expected.size());
  const BaseUnits units = UnitsOf(built.font);
  ASSERT_GT(units.x, 0);
  ASSERT_GT(units.y, 0);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedControl& want = expected[i];
    const QWidget* widget = built.controls[i].widget;
    // The index is part of the trace because several rows share id -1.
    SCOPED_TRACE(testing::Message() << "control " << i << " id " << want.id);
    EXPECT_EQ(built.controls[i].source->id, want.id);
    EXPECT_EQ(widget->x(), Scale(want.x, units.x, 4));
    EXPECT_EQ(widget->y(), Scale(want.y, units.y, 8));
    // An image control takes its size from its picture, so the template's cx and cy are not
    // compared; its position still is.
    if (!want.sizedByImage) {
      EXPECT_EQ(widget->width(), Scale(want.cx, units.x, 4));
      EXPECT_EQ(widget->height(), Scale(want.cy, units.y, 8));
    }
  }
}

TEST(Layout, MainDialogControlsSitAtTheirDialogUnitRectangles) {
  COrvel_mfcDlg dialog;
  ExpectLayout(dialog.Built(), {{1002, 12, 174, 60, 18, false},
                                {1005, 78, 174, 48, 18, false},
                                {1001, 168, 174, 32, 18, false},
                                {1003, 6, 6, 198, 156, false},
                                {-1, 6, 168, 198, 30, false},
                                {1006, 220, 42, 140, 153, false},
                                {-1, 210, 2, 1, 198, false},
                                {-1, 216, 6, 13, 13, true}});
  const BaseUnits units = UnitsOf(dialog.font());
  // The template's area and the status line of one dialog-font line below it; the window can
  // grow from there, never shrink.
  const QSize least(Scale(366, units.x, 4), Scale(201, units.y, 8) + Scale(10, units.y, 8));
  EXPECT_EQ(dialog.size(), least);
  EXPECT_EQ(dialog.minimumSize(), least);
  EXPECT_GT(dialog.maximumSize().width(), least.width() * 4) << "the window is resizable";
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << "and maximisable";
}

TEST(Layout, AboutBoxControlsSitAtTheirDialogUnitRectangles) {
  CAboutDlg about;
  ExpectLayout(
      about.Built(),
      {{-1, 42, 14, 126, 8, false}, {1, 121, 42, 50, 14, false}, {-1, 12, 12, 20, 20, true}});
  const BaseUnits units = UnitsOf(about.font());
  EXPECT_EQ(about.size(), QSize(Scale(179, units.x, 4), Scale(63, units.y, 8)));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報 Orvel_mfc"));
  const auto* text = qobject_cast<QLabel*>(about.Built().controls[0].widget);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("Orvel_mfc, Version 0.04"));
  const auto* icon = qobject_cast<QLabel*>(about.Built().controls[2].widget);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->pixmap().isNull());
  // The template gives this icon 20 x 20 units, but the label has the picture's 32 x 32 pixels.
  EXPECT_EQ(icon->size(), QSize(32, 32));
}

// The window and the About box show icon 128 at each of its sizes; it is decoded once and the
// same pixels are shared by every window and every later call.
TEST(Layout, WindowsShareOneDecodedAppIconAtEverySize) {
  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  uitest::OfflineSound sound;
  COrvel_mfcDlg first;
  ASSERT_TRUE(first.OnInitDialog());
  CAboutDlg about;
  const QIcon icon = LoadAppIcon();
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)}));
  for (const QWidget* window : std::initializer_list<const QWidget*>{&first, &about}) {
    EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey())
        << window->metaObject()->className();
  }
  EXPECT_EQ(LoadAppIcon().cacheKey(), icon.cacheKey());
  // The About box's picture is the 32 x 32 one, drawn from the same pixels.
  const auto* picture = qobject_cast<QLabel*>(about.Built().controls[2].widget);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().toImage(), icon.pixmap(32, 32).toImage());
  first.DestroyWindow();
}

// The program has icon 128 decoded on a thread of its own while its window is made: the icon it
// then shows is the same, every size pixel for pixel, whether the window is made before the
// decoding ends or after.
TEST(Layout, AnAppIconDecodedAheadIsTheSameIcon) {
  PrepareAppIcon();
  COrvel_mfcDlg dialog;
  const QIcon icon = LoadAppIcon();
  ASSERT_EQ(icon.availableSizes().size(), 4);
  for (const QSize& size : icon.availableSizes()) {
    const QImage file(QStringLiteral(":/res/icons/orvel-%1.png").arg(size.width()));
    EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(file.format()), file) << size.width();
  }
  PrepareAppIcon();  // already decoded: nothing more is read
  EXPECT_EQ(LoadAppIcon().cacheKey(), icon.cacheKey());
}

// The program's images are read in their own formats: none of Qt's image plugins (and the
// libraries behind them) is loaded to ask whether it can read them.
TEST(Layout, TheWindowsImagesLoadNoImagePlugin) {
  COrvel_mfcDlg dialog;
  CAboutDlg about;
  EXPECT_FALSE(LoadAppIcon().isNull());
  EXPECT_FALSE(LoadBitmapResource(res::IDB_KEYBOARD).isNull());
  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  ASSERT_TRUE(mapped.contains("libQt6Gui")) << "the process's mappings could not be read";
  EXPECT_FALSE(mapped.contains("/imageformats/")) << mapped.constData();
}

TEST(Layout, DialogFontIsAJapaneseFaceAtTenPoints) {
  COrvel_mfcDlg dialog;
  const QFont font = dialog.font();
  // 10 * 96 / 72 is 13.33, kept as 13 whole pixels.
  EXPECT_EQ(font.pixelSize(), 13) << "10 pt at 96 dpi";
  const QFontMetrics metrics(font);
  // Each of these characters is a single UTF-16 unit, so a char16_t can be passed as a full code
  // point.
  for (char16_t c : std::u16string_view(u"演奏停止消去ゴシック")) {
    EXPECT_TRUE(metrics.inFontUcs4(c)) << "missing U+" << std::hex << static_cast<int>(c);
  }
}

TEST(Layout, ControlsHaveTheirTemplateTextsAndStyles) {
  COrvel_mfcDlg dialog;
  auto* play = qobject_cast<QPushButton*>(dialog.Control(1002));
  auto* stop = qobject_cast<QPushButton*>(dialog.Control(1005));
  auto* clear = qobject_cast<QPushButton*>(dialog.Control(1001));
  auto* song = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  auto* panel = qobject_cast<QPlainTextEdit*>(dialog.Control(1006));
  ASSERT_TRUE(play && stop && clear && song && panel);
  EXPECT_EQ(play->text(), QStringLiteral("＞ 演奏♪"));
  EXPECT_EQ(stop->text(), QStringLiteral("□ 停止"));
  EXPECT_EQ(clear->text(), QStringLiteral("消去"));
  EXPECT_TRUE(play->isDefault());
  EXPECT_FALSE(stop->isDefault());
  EXPECT_FALSE(clear->isDefault());

  EXPECT_EQ(song->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Tab must leave the editor instead of typing a tab character; the Tab order test below depends
  // on it.
  EXPECT_TRUE(song->tabChangesFocus());
  EXPECT_FALSE(song->isReadOnly());
  EXPECT_NE(song->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(song->focusPolicy(), Qt::StrongFocus);

  EXPECT_TRUE(panel->isReadOnly());
  EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(panel->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Tests the one flag, so the panel may still take focus by a click.
  EXPECT_FALSE(panel->focusPolicy() & Qt::TabFocus) << "the panel is not a tab stop";

  const auto* keys = qobject_cast<QLabel*>(dialog.Built().controls[7].widget);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->pixmap().size(), QSize(252, 49));
  EXPECT_EQ(keys->size(), QSize(252, 49));
}

TEST(Layout, TabMovesThroughPlayStopClearAndTheEditorOnly) {
  uitest::TempWorkingDir dir;
  COrvel_mfcDlg dialog;
  dialog.show();
  dialog.activateWindow();
  // Qt reports no focus widget until the window is active, and the key clicks below need one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Control(1002)->setFocus();
  // Focus starts on 1002, so the first Tab lands on 1005. The last two entries show that the order
  // wraps round; 1006 never appears.
  const std::vector<int> order{1005, 1001, 1003, 1002, 1005};
  for (int id : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Control(id)) << "expected control " << id;
  }
}

}  // namespace
