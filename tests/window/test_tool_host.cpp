// The tool windows built against a fake of the main window (FakeToolHost), with no
// TFormatkaOkno in the process: what each window reads through ToolHost, what it writes back,
// and what the windows share through the session.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "FakeToolHost.h"
#include "TestApplication.h"
#include "ZlewniaSeries.h"
#include "model/DesignStorm.h"
#include "model/Series.h"
#include "model/SeriesStatistics.h"
#include "text/NumText.h"
#include "window/tools/OpadProjektowyOkno.h"
#include "window/tools/PomiarOkno.h"
#include "window/tools/PorownanieWariantowOkno.h"
#include "window/tools/PrzeplywyProjektoweOkno.h"
#include "window/tools/SeriaOkno.h"

namespace moravel::window::testing {
namespace {

const QString kExample = QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.kpr");

class ToolHostTest : public ::testing::Test {
protected:
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    template <typename W>
    void Compute(W* w, int count, const QString& seed)
    {
        w->CountBox()->setValue(count);
        Type(w->SeedEdit(), seed);
        QTest::mouseClick(w->ComputeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->Running(); }, 120000));
        ASSERT_TRUE(host.Recorded().log.empty()) << host.Recorded().log.front().text.toStdString();
    }

    // The application object before any widget.
    struct ApplicationFirst {
        ApplicationFirst() { App(); }
    } application;
    FakeToolHost host{kExample};
    QTemporaryDir dir;
};

TEST_F(ToolHostTest, DesignStormWritesThroughTheHostAndRefreshesOnce)
{
    auto* w = new DesignStormWindow(host);
    EXPECT_EQ(host.session.designStorm, w);
    EXPECT_EQ(w->parentWidget(), &host.widget);
    w->DurationBox()->setValue(6);
    w->SourceBox()->setCurrentIndex(0);
    Type(w->DepthEdit(), QStringLiteral("10"));
    QComboBox* shapes = w->Shape()->ShapeBox();
    shapes->setCurrentIndex(shapes->findData(static_cast<int>(model::StormShape::Block)));
    QTest::mouseClick(w->InsertButton(), Qt::LeftButton);
    ASSERT_TRUE(host.Recorded().log.empty()) << host.Recorded().log.front().text.toStdString();
    EXPECT_EQ(host.opened.texts.hourCount, QStringLiteral("6"));
    QStringList hours;
    for (int h = 1; h <= 6; ++h)
        hours << host.RainfallText(h);
    EXPECT_EQ(hours, (QStringList{"1,7", "1,7", "1,7", "1,7", "1,6", "1,6"}));
    EXPECT_EQ(host.rainfallRefreshes, 1);

    // Typed effective rainfall: refused with its message, nothing written.
    host.opened.texts.effectiveRainTyped = true;
    host.Recorded().Clear();
    QTest::mouseClick(w->InsertButton(), Qt::LeftButton);
    EXPECT_EQ(host.Recorded().Infos(), QStringList{DesignStormTypedModeRefusal()});
    EXPECT_EQ(host.rainfallRefreshes, 1);
}

TEST_F(ToolHostTest, SeriesComputesTheHostsInputsAndTheMeasuredWindowFindsIt)
{
    auto* s = new SeriesWindow(host);
    EXPECT_EQ(host.session.series, s);
    Compute(s, 120, QStringLiteral("777"));
    ASSERT_TRUE(s->Result());
    const model::SeriesResult direct = model::RunSeries(examples::ZlewniaSeriesInputs(), 120, 777, 1);
    EXPECT_EQ(s->Result()->band, direct.band);
    EXPECT_EQ(s->Result()->peak.percentiles, direct.peak.percentiles);

    // A measurement offered to the measured-flood window: accepted into the session, and fitted
    // to the series' median found through the session.
    EXPECT_EQ(MeasuredFloodWindow::Find(host), nullptr);
    MeasuredFloodWindow& m = MeasuredFloodWindow::Of(host);
    EXPECT_EQ(MeasuredFloodWindow::Find(host), &m);
    MeasuredFlood flood;
    flood.source = QStringLiteral("pomiar.csv, Arkusz1!A1:A40");
    for (int h = 1; h <= direct.bandHours; ++h)
        flood.reading.points.push_back({double(h), double(direct.band[std::size_t(h - 1)][model::kMedianSeriesLevel])});
    m.Offer(flood);
    ASSERT_TRUE(host.session.Measured());
    EXPECT_EQ(host.session.Measured()->source, flood.source);
    EXPECT_EQ(m.Measured()->reading.points.size(), flood.reading.points.size());
    // The median against itself: NSE 1 in the series' column; no hydrograph is drawn, so the
    // drawn column stays empty.
    const QTableWidget* fit = m.FitTable();
    EXPECT_EQ(fit->item(0, 1)->text(), text::FormatDecimals(1, 3, QLatin1Char(',')));
    EXPECT_EQ(fit->item(0, 0)->text(), QStringLiteral("—"));
}

TEST_F(ToolHostTest, DesignFloodRunsEachStormThroughTheHost)
{
    auto* w = new DesignFloodWindow(host);
    Type(w->DurationsEdit(), QStringLiteral("24"));
    QTest::keyClick(w->DurationsEdit(), Qt::Key_Return);
    QTableWidget* t = w->DepthTable();
    t->clearContents();
    t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("95,5")));
    QComboBox* shapes = w->Shape()->ShapeBox();
    shapes->setCurrentIndex(shapes->findData(static_cast<int>(model::StormShape::Dvwk)));
    Compute(w, 80, QStringLiteral("2024"));
    ASSERT_TRUE(w->Result());
    ASSERT_EQ(w->Result()->rows.size(), 1u);
    EXPECT_EQ(host.landUseWarnings, 0);

    // The storm the window built, through the host's inputs: the same series as run directly.
    model::DesignStormInputs design;
    design.hours = 24;
    design.shape = model::StormShape::Dvwk;
    design.totalDepth = 95.5;
    const model::ComputationInputs inputs = model::DesignStormComputationInputs(
        examples::ZlewniaComputationTexts(),
        model::HyetographTexts(model::DesignStormHyetograph(design), 1, QLatin1Char(',')),
        examples::ZlewniaLandUseState(), QLatin1Char(','), [] {});
    const model::SeriesResult series = model::RunSeries(inputs, 80, 2024, 1);
    EXPECT_EQ(w->Result()->rows[0].peak.percentiles, series.peak.percentiles);
}

TEST_F(ToolHostTest, VariantsOfTheSameProjectDifferByNothing)
{
    auto* v = new VariantsWindow(host);
    EXPECT_EQ(host.session.variants, v);
    host.dialogs.answers.push_back(kExample);
    QTest::mouseClick(v->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(host.Recorded().log.empty()) << host.Recorded().log.front().text.toStdString();
    ASSERT_EQ(v->VariantList()->rowCount(), 2);
    Compute(v, 50, QStringLiteral("77"));
    ASSERT_TRUE(v->Result());
    const report::VariantsComparison& c = *v->Result();
    ASSERT_EQ(c.results.size(), 2u);
    EXPECT_EQ(c.results[0].peak.percentiles, c.results[1].peak.percentiles);
    EXPECT_EQ(c.differences[1].peakChange.max, 0);
    EXPECT_EQ(c.differences[1].peakChange.min, 0);
}

TEST_F(ToolHostTest, AnErrorInAToolWindowGoesThroughTheHostsGuard)
{
    // A parameter the inputs can't read: the series refuses before it runs, through the guard.
    host.opened.texts.parameters.n = QStringLiteral("abc");
    auto* s = new SeriesWindow(host);
    s->CountBox()->setValue(10);
    QTest::mouseClick(s->ComputeButton(), Qt::LeftButton);
    ASSERT_EQ(host.Recorded().Errors().size(), 1);
    EXPECT_EQ(host.Recorded().Errors().front(), QStringLiteral("'abc' is not a valid floating point value."));
    EXPECT_FALSE(s->Running());
    EXPECT_FALSE(s->Result());
}

}  // namespace
}  // namespace moravel::window::testing
