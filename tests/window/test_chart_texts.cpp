// Every chart of every window at 1024 x 768, filled as a user fills it (the example's
// hydrograph, a series of 1000 realisations, the README's design-flood table, eight variants,
// a measured flood with its calibration), shows each of its texts whole: no title, axis
// title, tick label or legend entry shortened with "...", none clipped by its legend. The
// check itself is shown to find a chart drawn too small for its texts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cmath>

#include "ChartTexts.h"
#include "SmallScreen.h"
#include "WindowFixture.h"
#include "ZlewniaSeries.h"
#include "files/DataFiles.h"
#include "import/ExcelImport.h"
#include "model/Series.h"
#include "text/NumText.h"
#include "window/main/ChartExport.h"
#include "window/tools/OpadProjektowyOkno.h"
#include "window/tools/PomiarOkno.h"
#include "window/tools/PorownanieWariantowOkno.h"
#include "window/tools/PrzeplywyProjektoweOkno.h"
#include "window/tools/SeriaOkno.h"
#include "window/widgets/ChartRoom.h"
#include "window/widgets/SeriesCharts.h"
#include "window/widgets/wykres.h"

namespace moravel::window::testing {
namespace {

const QString kExamples = QStringLiteral(MORAVEL_EXAMPLES_DIR);

// Fails with the texts of the chart in `view` that do not show whole, after its layout.
void ExpectWhole(QChartView* view, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(CutChartTexts(*view->chart()), QStringList());
}

// The check on a chart of its own: a title, axis titles, tick labels and a legend of the
// series window's band, in views from a roomy one down to ones too small for them.
TEST(ChartTextsCheck, FindsTextsThatAChartTooSmallShortensOrClips)
{
    App();
    const struct {
        QSize size;
        Qt::Alignment legend;
        const char* cut;  // what the check must report; nothing when empty
    } cases[] = {
        {{700, 450}, Qt::AlignBottom, ""},
        {{700, 450}, Qt::AlignRight, ""},
        {{300, 450}, Qt::AlignBottom, "shortened: \"Re"},                // the legend's entries in one row
        {{700, 190}, Qt::AlignBottom, "shortened: \"Prze"},              // the vertical axis' title
        {{700, 90}, Qt::AlignRight, "out of the legend: \"Realizacja"},  // the view stops at 111 pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        QChartView view;
        QChart* chart = view.chart();
        UseTheWholeView(chart);
        chart->setTitle(QStringLiteral("Hydrogram - rozrzut realizacji"));
        std::vector<QAbstractSeries*> lines;
        for (const char* name : {"5–95 %", "25–75 %", "mediana", "Realizacja reprezentatywna (nr 281)", "pomiar"}) {
            auto* line = new QLineSeries;
            line->setName(QString::fromUtf8(name));
            line->append(0, 1);
            line->append(40, 35);
            line->append(80, 2);
            lines.push_back(line);
        }
        ShowOnDischargeAxes(chart, lines, 80, 35);
        chart->legend()->setAlignment(c.legend);
        view.resize(c.size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        const QStringList cut = CutChartTexts(*chart);
        if (*c.cut == 0)
            EXPECT_EQ(cut, QStringList());
        else
            EXPECT_FALSE(cut.filter(QString::fromUtf8(c.cut)).isEmpty()) << cut.join('\n').toStdString();
    }
}

class ChartTextsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        reader = {QStringLiteral(MORAVEL_READER_PROGRAM), {}, 20000};
        source = &random;
        WindowFixture::SetUp();
        dialogs.answers.push_back(kExamples + QStringLiteral("/zlewnia.kpr"));
        ui().MenuPlikOtworzProjekt->trigger();
        ASSERT_TRUE(dialogs.answers.empty());
        messages.Clear();
    }
    void TearDown() override
    {
        window->SetRangePicker(nullptr);
        WindowFixture::TearDown();
    }
    void ExpectNoMessage() { EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString(); }
    // Shown, active and laid out as on the screen; a tool window filled still fits the screen
    // with every button on it.
    static void Settle(QWidget* w)
    {
        ASSERT_TRUE(w);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        ExpectFitsTheSmallestScreen(w);
    }
    SeriesWindow* RunSeries(int count, const QString& seed)
    {
        window->findChild<QAction*>(QStringLiteral("MenuObliczeniaSeria"))->trigger();
        SeriesWindow* s = window->seriesWindow();
        if (!s)
            return nullptr;
        s->CountBox()->setValue(count);
        s->SeedEdit()->setText(seed);
        QTest::mouseClick(s->ComputeButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([s] { return !s->Running(); }, 60000));
        return s;
    }

    FixedSource random{{0.5}};
    QTemporaryDir dir;
    std::unique_ptr<import::FixedRangePicker> picker;
};

// The main chart after "Hydrogram" on the whole screen and in what a window manager's title
// bar leaves of it (openbox: 19 pixels).
TEST_F(ChartTextsTest, MainChart)
{
    ui().MenuObliczeniaHydrogram->trigger();
    ExpectNoMessage();
    for (int height : {768, 749}) {
        window->resize(1024, height);
        QApplication::processEvents();
        ExpectWhole(ui().Wykres, "client height " + std::to_string(height));
    }
}

// The band with its representative realisation and the peaks' histogram of 1000 realisations.
TEST_F(ChartTextsTest, SeriesWindow)
{
    SeriesWindow* s = RunSeries(1000, QStringLiteral("20261210"));
    ASSERT_TRUE(s && s->Result());
    Settle(s);
    ExpectWhole(s->BandChart(), "band");
    ExpectWhole(s->PeakChart(), "histogram");
}

// The hyetograph of the README's Euler type II storm of 24 h.
TEST_F(ChartTextsTest, DesignStormWindow)
{
    UiOf(*window).MenuOpad->actions().back()->trigger();
    DesignStormWindow* w = window->designStormWindow();
    ASSERT_TRUE(w);
    w->SourceBox()->setCurrentIndex(1);
    const char* const rows[][2] = {{"1", "36"}, {"2", "43"}, {"3", "48"}, {"6", "57"}, {"12", "69"}, {"24", "83"}};
    QTableWidget* table = w->DepthDurationTable();
    table->setRowCount(int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r)
        for (int c = 0; c < 2; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
    w->Shape()->ShapeBox()->setCurrentIndex(w->Shape()->ShapeBox()->findData(int(model::StormShape::EulerII)));
    w->DurationBox()->setValue(24);
    QTest::mouseClick(w->PreviewButton(), Qt::LeftButton);
    ExpectNoMessage();
    Settle(w);
    ExpectWhole(w->Chart(), "hyetograph");
}

// The README's table of eight probabilities over six durations: one duration, then the
// critical duration of each probability (the legend then names the duration too).
TEST_F(ChartTextsTest, DesignFloodWindow)
{
    window->findChild<QAction*>(QStringLiteral("MenuObliczeniaPrzeplywyProjektowe"))->trigger();
    DesignFloodWindow* w = window->designFloodWindow();
    ASSERT_TRUE(w);
    w->DurationsEdit()->setText(QStringLiteral("1; 2; 3; 6; 12; 24"));
    w->CzasyTrwaniaChange();
    const double p24[] = {38, 49, 57, 64, 75, 83, 92, 104};
    const double share[] = {0.43, 0.52, 0.58, 0.69, 0.83, 1.0};
    const char* const probability[] = {"50", "20", "10", "5", "2", "1", "0,5", "0,2"};
    for (int r = 0; r < 8; ++r) {
        w->DepthTable()->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(probability[r])));
        for (int c = 0; c < 6; ++c)
            w->DepthTable()->setItem(r, c + 1, new QTableWidgetItem(QString::number(std::round(p24[r] * share[c]))));
    }
    w->Shape()->ShapeBox()->setCurrentIndex(w->Shape()->ShapeBox()->findData(int(model::StormShape::EulerII)));
    w->SeedEdit()->setText(QStringLiteral("20261211"));
    for (const bool critical : {false, true}) {
        SCOPED_TRACE(critical ? "critical duration" : "24 h");
        w->CriticalBox()->setChecked(critical);
        w->CountBox()->setValue(critical ? 100 : 1000);
        QTest::mouseClick(w->ComputeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->Running(); }, 60000));
        ExpectNoMessage();
        ASSERT_TRUE(w->Result());
        Settle(w);
        ExpectWhole(w->HydrographChart(), "hydrographs");
        ExpectWhole(w->ProbabilityChart(), "probability");
    }
}

// Eight variants, the most the window takes: the present data and seven projects, each with
// more of the catchment sealed, under the names their files give them.
TEST_F(ChartTextsTest, VariantsWindowWithEightVariants)
{
    const QString names[] = {QStringLiteral("uszczelnienie 5%"),           QStringLiteral("uszczelnienie 10%"),
                             QStringLiteral("uszczelnienie 15%"),          QStringLiteral("uszczelnienie 20%"),
                             QString::fromUtf8("osiedle Zielone Wzgórze"), QStringLiteral("osiedle i zbiornik"),
                             QStringLiteral("stan docelowy 2040")};
    window->findChild<QAction*>(QStringLiteral("MenuObliczeniaWarianty"))->trigger();
    VariantsWindow* v = window->variantsWindow();
    ASSERT_TRUE(v);
    for (int k = 0; k < 7; ++k) {
        const QString scs = dir.filePath(QStringLiteral("uszczelnienie%1.kws").arg(k));
        files::WriteScsFile(scs, examples::ZlewniaSealedLandUse(0.05 * (k + 1)));
        const QString project = dir.filePath(names[k] + QStringLiteral(".kpr"));
        files::WriteProjectFile(
            project, {kExamples + QStringLiteral("/zlewnia.kwp"), scs, kExamples + QStringLiteral("/zlewnia.kwx")});
        dialogs.answers.push_back(project);
        QTest::mouseClick(v->AddButton(), Qt::LeftButton);
    }
    ExpectNoMessage();
    ASSERT_EQ(v->VariantList()->rowCount(), model::kMaxVariants);
    v->CountBox()->setValue(200);
    v->SeedEdit()->setText(QStringLiteral("20261211"));
    QTest::mouseClick(v->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([v] { return !v->Running(); }, 60000));
    ExpectNoMessage();
    ASSERT_TRUE(v->Result());
    Settle(v);
    ExpectWhole(v->BandChart(), "bands");
}

// A measured flood over the example's series, with CN, n and b calibrated: the criterion's
// charts in its window, and the measurement on the main chart, the band and the variants'
// chart, each of which then names it in its legend.
TEST_F(ChartTextsTest, MeasuredFloodWindow)
{
    ui().MenuObliczeniaHydrogram->trigger();
    SeriesWindow* series = RunSeries(200, QStringLiteral("5"));
    ASSERT_TRUE(series && series->Result());
    window->findChild<QAction*>(QStringLiteral("MenuObliczeniaWarianty"))->trigger();
    VariantsWindow* variants = window->variantsWindow();
    ASSERT_TRUE(variants);
    dialogs.answers.push_back(kExamples + QStringLiteral("/zlewnia.kpr"));
    QTest::mouseClick(variants->AddButton(), Qt::LeftButton);
    variants->CountBox()->setValue(100);
    QTest::mouseClick(variants->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([variants] { return !variants->Running(); }, 60000));

    // The flood: the median of 100 realisations of the example with n = 0,055, hour and
    // discharge in two columns.
    model::ComputationInputs truth = examples::ZlewniaSeriesInputs();
    truth.parameters.n = 0.055;
    const model::SeriesResult made = model::RunSeries(truth, 100, 5, 2);
    const QString csv = dir.filePath(QStringLiteral("pomiar.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int h = 1; h <= made.bandHours; ++h)
        file.write(QStringLiteral("%1;%2\n")
                       .arg(h)
                       .arg(text::FormatDecimals(made.band[std::size_t(h - 1)][model::kMedianSeriesLevel], 2,
                                                 QLatin1Char(',')))
                       .toUtf8());
    file.close();
    dialogs.answers.push_back(csv);
    picker = std::make_unique<import::FixedRangePicker>(import::CellBlock{0, 0, 0, made.bandHours - 1, 1});
    window->SetRangePicker(picker.get());
    window->chartExport().Menu()->findChild<QAction*>(QStringLiteral("MenuWykresPomiar"))->trigger();
    MeasuredFloodWindow* m = MeasuredFloodWindow::Find(*window);
    ASSERT_TRUE(m && m->Measured());
    m->FitCurveNumber()->setChecked(true);
    m->FitWidth()->setChecked(true);
    m->CountBox()->setValue(10);
    m->SeedEdit()->setText(QStringLiteral("5"));
    QTest::mouseClick(m->CalibrateButton(), Qt::LeftButton);
    ExpectNoMessage();
    ASSERT_TRUE(m->Calibration());
    Settle(m);
    const QList<QChartView*> profiles = m->ProfileCharts();
    EXPECT_EQ(profiles.size(), 3);
    for (QChartView* profile : profiles) {
        m->ProfileTabs()->setCurrentWidget(profile);
        ExpectWhole(profile, profile->chart()->title().toStdString());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{series, variants})
        Settle(w);
    ExpectWhole(series->BandChart(), "band with the measurement");
    ExpectWhole(variants->BandChart(), "variants with the measurement");
    QApplication::setActiveWindow(window.get());
    ExpectWhole(ui().Wykres, "main chart with the measurement");
}

}  // namespace
}  // namespace moravel::window::testing
