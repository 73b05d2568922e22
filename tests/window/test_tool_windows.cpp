// The tool windows on the smallest screen the program is made for and by keyboard: each fits
// 1024 x 768 with every button on it, Escape and "Zamknij" close it (a running job stops as
// with the title bar's close), and the variants' list and tables keep rows to read.
#include <QAction>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <functional>
#include <set>

#include "SmallScreen.h"
#include "WindowFixture.h"
#include "model/Series.h"
#include "window/tools/OpadProjektowyOkno.h"
#include "window/tools/PomiarOkno.h"
#include "window/tools/PorownanieWariantowOkno.h"
#include "window/tools/PrzeplywyProjektoweOkno.h"
#include "window/tools/SeriaOkno.h"
#include "window/widgets/ToolWindow.h"

namespace moravel::window::testing {
namespace {

const QString kProject = QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.kpr");

struct ToolWindow {
    const char* name;
    std::function<QWidget*(TFormatkaOkno&)> open;
};

QWidget* Triggered(TFormatkaOkno& w, const char* item, QWidget* (*shown)(TFormatkaOkno&))
{
    w.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    return shown(w);
}

const std::vector<ToolWindow>& ToolWindows()
{
    static const std::vector<ToolWindow> windows = {
        {"Seria realizacji",
         [](TFormatkaOkno& w) {
             return Triggered(w, "MenuObliczeniaSeria", [](TFormatkaOkno& o) -> QWidget* { return o.seriesWindow(); });
         }},
        {"Opad projektowy",
         [](TFormatkaOkno& w) -> QWidget* {
             UiOf(w).MenuOpad->actions().back()->trigger();
             return w.designStormWindow();
         }},
        {"Przepływy projektowe",
         [](TFormatkaOkno& w) {
             return Triggered(w, "MenuObliczeniaPrzeplywyProjektowe",
                              [](TFormatkaOkno& o) -> QWidget* { return o.designFloodWindow(); });
         }},
        {"Porównanie wariantów",
         [](TFormatkaOkno& w) {
             return Triggered(w, "MenuObliczeniaWarianty",
                              [](TFormatkaOkno& o) -> QWidget* { return o.variantsWindow(); });
         }},
        {"Porównanie z pomiarem",
         [](TFormatkaOkno& w) -> QWidget* {
             MeasuredFloodWindow& m = MeasuredFloodWindow::Of(w);
             m.show();
             return &m;
         }},
    };
    return windows;
}

class ToolWindowsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        source = &random;
        WindowFixture::SetUp();
        dialogs.answers.push_back(kProject);
        ui().MenuPlikOtworzProjekt->trigger();
        ASSERT_TRUE(dialogs.answers.empty());
        messages.Clear();
    }
    // Opens the window, shown and active, its layout done.
    QWidget* Show(const ToolWindow& t)
    {
        QWidget* w = t.open(*window);
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        return w;
    }
    // Escape typed where the keyboard is in the window.
    static void PressEscape(QWidget* w)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
    }

    FixedSource random{{0.5}};
};

// At 1024 x 768 each window, less than the room of a frame and a panel, holds its least size,
// and every button it shows lies whole on it and on the screen, none hidden behind a scrolled
// part.
TEST_F(ToolWindowsTest, EachFitsTheSmallestScreenWithEveryButtonOnIt)
{
    for (const ToolWindow& t : ToolWindows()) {
        SCOPED_TRACE(t.name);
        QWidget* w = Show(t);
        ASSERT_TRUE(w);
        EXPECT_GE(ExpectFitsTheSmallestScreen(w), 2);
        w->close();
    }
}

// Tab, pressed again and again from the control that has the keyboard, goes round every
// control the window shows and can use (buttons, fields, lists, tables, charts) and comes back
// to where it began: none is left out and none keeps the keyboard for itself. A table's Tab
// moves from cell to cell and leaves it after its last cell.
TEST_F(ToolWindowsTest, TabGoesRoundEveryControl)
{
    for (const ToolWindow& t : ToolWindows()) {
        SCOPED_TRACE(t.name);
        QWidget* w = Show(t);
        ASSERT_TRUE(w);
        const auto focus = [] { return QApplication::focusWidget(); };
        if (!focus() || !w->isAncestorOf(focus()))
            QTest::keyClick(w, Qt::Key_Tab);
        QWidget* const start = focus();
        ASSERT_TRUE(start && w->isAncestorOf(start));
        std::set<QWidget*> visited{start};
        bool round = false;
        for (int key = 0; key < 5000 && !round; ++key) {
            QWidget* before = focus();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(focus() && w->isAncestorOf(focus()));
            visited.insert(focus());
            round = focus() == start && before != start;
        }
        EXPECT_TRUE(round);
        int controls = 0;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
                continue;
            ++controls;
            EXPECT_TRUE(visited.count(c)) << c->metaObject()->className() << " " << c->objectName().toStdString();
        }
        EXPECT_GE(controls, 4);
        w->close();
    }
}

// Escape typed into the window, and "Zamknij", close it; the main window stays.
TEST_F(ToolWindowsTest, EscapeAndZamknijCloseEachWindow)
{
    for (const ToolWindow& t : ToolWindows()) {
        SCOPED_TRACE(t.name);
        QWidget* w = Show(t);
        ASSERT_TRUE(w);
        PressEscape(w);
        EXPECT_FALSE(w->isVisible());
        w = Show(t);
        QPushButton* close = w->findChild<QPushButton*>(w->objectName() + QStringLiteral("Zamknij"));
        ASSERT_NE(close, nullptr);
        if (close) {
            EXPECT_EQ(close->text(), QStringLiteral("Zamknij"));
            QTest::mouseClick(close, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        }
        EXPECT_TRUE(window->isVisible());
    }
}

// Escape in an open cell editor drops the edit and leaves the window open; the next Escape
// closes it.
TEST_F(ToolWindowsTest, EscapeInACellEditorDropsTheEditFirst)
{
    auto* f = static_cast<DesignFloodWindow*>(Show(ToolWindows()[2]));
    ASSERT_TRUE(f);
    QTableWidget* depths = f->DepthTable();
    if (!depths->item(0, 1))
        depths->setItem(0, 1, new QTableWidgetItem);
    const QString before = depths->item(0, 1)->text();
    depths->setFocus();
    depths->setCurrentCell(0, 1);
    depths->editItem(depths->item(0, 1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && depths->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("77"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(depths->item(0, 1)->text(), before);
    PressEscape(f);
    EXPECT_FALSE(f->isVisible());
}

// Escape while a series runs closes the window as its title bar's close does: the run stops
// and no result of it is kept.
TEST_F(ToolWindowsTest, EscapeStopsARunningSeriesAsClosingDoes)
{
    SeriesWindow* s = static_cast<SeriesWindow*>(Show(ToolWindows()[0]));
    ASSERT_TRUE(s);
    s->CountBox()->setValue(model::kMaxSeriesCount);
    QTest::mouseClick(s->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(s->Running());
    PressEscape(s);
    EXPECT_FALSE(s->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->Running(); }, 5000));
    EXPECT_FALSE(s->Result());
    EXPECT_LT(s->Progress()->value(), model::kMaxSeriesCount);
}

// At 1024 x 768 the project list and both tables of the comparison show five rows or more; the
// hint to add a project is in sight, gone once one is added (by the button or dropped on the
// window) and back when none is left.
TEST_F(ToolWindowsTest, VariantsShowFiveRowsAndDropTheHintOnceAProjectIsAdded)
{
    auto* v = static_cast<VariantsWindow*>(Show(ToolWindows()[3]));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->Status()->text().startsWith(QStringLiteral("Dodaj co najmniej jeden projekt")));
    // In sight, not under the part of the window that scrolls.
    EXPECT_EQ(v->Status()->visibleRegion(), QRegion(v->Status()->rect()));
    dialogs.answers.push_back(kProject);
    QTest::mouseClick(v->AddButton(), Qt::LeftButton);
    ASSERT_EQ(v->VariantList()->rowCount(), 2);
    EXPECT_FALSE(v->Status()->text().contains(QStringLiteral("Dodaj co najmniej")));
    v->VariantList()->setCurrentCell(1, 0);
    QTest::mouseClick(v->RemoveButton(), Qt::LeftButton);
    ASSERT_EQ(v->VariantList()->rowCount(), 1);
    EXPECT_TRUE(v->Status()->text().startsWith(QStringLiteral("Dodaj co najmniej jeden projekt")));
    // A project dropped on the window takes the hint away as the button does.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(kProject)});
    QDragEnterEvent enter(v->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(v->rect().center()), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &drop);
    ASSERT_EQ(v->VariantList()->rowCount(), 2);
    EXPECT_FALSE(v->Status()->text().contains(QStringLiteral("Dodaj co najmniej")));

    v->CountBox()->setValue(20);
    QTest::mouseClick(v->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([v] { return !v->Running(); }, 60000));
    ASSERT_TRUE(v->Result());
    QApplication::processEvents();
    for (QTableWidget* t : {v->VariantList(), v->SpreadTable(), v->DifferenceTable()}) {
        SCOPED_TRACE(t->objectName().toStdString());
        const int rows = t->viewport()->height() / t->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, 5);
    }
}

}  // namespace
}  // namespace moravel::window::testing
