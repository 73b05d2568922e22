#pragma once
// What a tool window may ask of the main window. The tool windows (the series, the design
// storm, the design floods, the variants and the measured flood) are built against this
// interface only: the main window implements it, and the tests build each tool window against
// a small fake of it (tests/window/FakeToolHost.h).
#include <QChar>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "import/Workbook.h"
#include "model/ComputationInputs.h"
#include "model/State.h"
#include "window/tools/ToolSession.h"
#include "window/widgets/Seams.h"

class QWidget;

namespace moravel::import {
class RangePicker;
}

// The largest hour count the rainfall table takes: the computation state holds this many hours.
constexpr int kMaxRainfallHours = moravel::model::kStateCapacity;

namespace moravel::window {

class THydrographChart;

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The window the tool windows belong to: their parent, and the parent of their dialogs.
    virtual QWidget& HostWidget() = 0;
    // Runs a user event's handler; an error ends the whole command and is shown in the error
    // box. True when the handler finished without an error.
    virtual bool Guarded(const std::function<void()>& handler) = 0;
    // The file questions: the name chosen last time in the same dialog is offered and the new
    // choice remembered; nothing when the user cancels. AskSaveFile gives a name without one
    // of the filter's extensions the chosen filter's.
    virtual std::optional<QString> AskFile(const FileDialogSpec& dialogSpec, int* filterIndex = nullptr) = 0;
    virtual std::optional<QString> AskSaveFile(const FileDialogSpec& dialogSpec) = 0;
    // The information and error boxes.
    virtual Messages& messages() = 0;
    // The screen the windows are laid out for.
    virtual QSize ScreenSize() const = 0;
    // The user's decimal separator, for every number shown or read.
    virtual QChar DecimalSeparator() const = 0;
    // What the tools work on and share (the session outlives every tool window).
    virtual ToolSession& Session() = 0;

    // ---- The computation's inputs, read and checked with the messages of "Hydrogram";
    // nothing of the main window's state is written.
    virtual model::ComputationInputs ComputationInputsFromControls() = 0;
    // The same with the rainfall replaced by a design storm's hourly texts; `warn` false leaves
    // out the land-use warnings already shown for another storm.
    virtual model::ComputationInputs ComputationInputsWithRainfall(const std::vector<QString>& rainfall, bool warn) = 0;
    // The message about a land-use cell that is not a number.
    virtual void WarnInvalidLandUseCell() = 0;

    // ---- The rainfall panel. Setting the hour count runs its handler; setting a cell runs
    // nothing until RefreshRainfallTable, which runs the table's own refresh.
    virtual bool EffectiveRainTyped() const = 0;
    virtual QString RainfallText(int hour) const = 0;
    virtual void SetRainfallText(int hour, const QString& text) = 0;
    virtual void SetRainHourCountText(const QString& text) = 0;
    virtual void RefreshRainfallTable() = 0;

    // ---- The catchment parameters, in the order RB, RL, RA, So, Lo, b, n; the setter runs the
    // field's handler as the user's typing would.
    virtual std::array<QString, 7> ParameterTexts() const = 0;
    virtual void SetParameterText(int index, const QString& text) = 0;

    // ---- Reading a measurement: how workbooks are read, and the picker the import uses
    // instead of its dialog (null: the dialog).
    virtual const import::ReaderSettings& Reader() const = 0;
    virtual import::RangePicker* rangePicker() = 0;

    // ---- The main chart, where a measured flood is drawn beside the hydrograph: built with
    // the working panels (BuildWorkingPanels), null before.
    virtual void BuildWorkingPanels() = 0;
    virtual THydrographChart* HydrographChart() = 0;
};

}  // namespace moravel::window
