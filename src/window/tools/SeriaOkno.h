#pragma once
// The window of "Seria realizacji...": many realisations of the whole chain on the present
// inputs, run on worker threads, and the spread of the results (per-hour percentile band of
// the discharge with the representative realisation, spread of the peak, hour of the peak and
// outflow volume, histogram of the peak), with export to CSV and to a workbook. It never
// writes the computation state of the main window and leaves its chart as it is. It is sized
// to fit the main window's screen from 1024 x 768 up.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "model/Series.h"
#include "window/widgets/JobPanel.h"
#include "window/widgets/Seams.h"
#include "window/tools/ToolHost.h"

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace moravel::window {

// The count, the seed, "Licz", "Przerwij", the progress bar, the status line and whether a job
// runs come from JobPanelAccess.
class SeriesWindow : public QWidget, public JobPanelAccess {
    Q_OBJECT
public:
    // A window of its own, owned by the main window, whose inputs, error box and file
    // dialogs it uses.
    explicit SeriesWindow(ToolHost& owner);
    ~SeriesWindow() override;

    QTableWidget* SpreadTable() const { return table_; }
    QChartView* BandChart() const { return bandChart_; }
    // The line under the band chart saying what the median curve is and is not.
    QLabel* BandNote() const { return bandNote_; }
    QChartView* PeakChart() const { return peakChart_; }
    QPushButton* BandCsvButton() const { return bandCsv_; }
    QPushButton* RealisationsCsvButton() const { return realisationsCsv_; }
    QPushButton* WorkbookButton() const { return workbook_; }
    // "Porównaj z pomiarem..." (window/tools/PomiarOkno.h).
    QPushButton* MeasuredButton() const { return measured_; }
    // The last complete series, if any.
    const std::optional<model::SeriesResult>& Result() const { return result_; }

    // ---- Handlers
    void LiczClick();
    void NoweZiarnoClick();
    void PasmoCsvClick();
    void RealizacjeCsvClick();
    void ExcelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps.
    void SetUpFields();
    void SetUpCharts();
    void SetUpSpreadTable();
    void LayOut();
    void BindHandlers();

    void SetRunning(bool running);
    void ShowResult();
    void ShowBand();
    void ShowSpreadTable();
    void ShowPeakHistogram();
    void ShowStatus();
    // Asks for a file in the given save dialog (a name without the filter's extension gets
    // it) and writes the last series into it.
    void Export(const FileDialogSpec& dialog,
                const std::function<void(const model::SeriesResult&, const QString&)>& write);

    ToolHost& owner_;
    QPushButton* newSeed_;
    QChartView* bandChart_;
    QLabel* bandNote_;
    QTableWidget* table_;
    QChartView* peakChart_;
    QPushButton* bandCsv_;
    QPushButton* realisationsCsv_;
    QPushButton* workbook_;
    QPushButton* measured_;

    std::optional<model::SeriesResult> result_;
};

}  // namespace moravel::window
