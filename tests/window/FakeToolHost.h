#pragma once
// A main window made of texts, for testing the tool windows without TFormatkaOkno: it holds
// what a window holds after "Plik → Otwórz Projekt" opened a project (files::OpenProjectTexts),
// builds the computation's inputs from those texts with the same model function the window
// uses, and records what the tool windows write back (rainfall cells, the hour count, the
// parameters, the table refreshes). Messages and file questions go to the usual test doubles.
#include <QWidget>
#include <array>
#include <map>

#include "files/ProjectInputs.h"
#include "import/ExcelImport.h"
#include "model/DesignFlood.h"
#include "model/Series.h"
#include "text/Error.h"
#include "window/tools/ToolHost.h"
#include "window/tools/ToolSession.h"
#include "window/widgets/QtSeams.h"
#include "window/widgets/TestDoubles.h"

namespace moravel::window::testing {

class FakeToolHost : public ToolHost {
public:
    // The project `projectPath` as opened with `separator`, laid out for `screen`.
    FakeToolHost(const QString& projectPath, QChar separator = QLatin1Char(','), QSize screen = QSize(1024, 768))
        : opened(files::OpenProjectTexts(projectPath, separator)), separator_(separator), screen_(screen)
    {
    }

    QWidget& HostWidget() override { return widget; }
    bool Guarded(const std::function<void()>& handler) override
    {
        try {
            handler();
            return true;
        } catch (const Error& e) {
            messages_.Error(WithFullStop(e.text()));
            return false;
        }
    }
    std::optional<QString> AskFile(const FileDialogSpec& dialogSpec, int* filterIndex = nullptr) override
    {
        if (filterIndex)
            *filterIndex = -1;
        return dialogs.Ask(dialogSpec, QString());
    }
    std::optional<QString> AskSaveFile(const FileDialogSpec& dialogSpec) override { return AskFile(dialogSpec); }
    Messages& messages() override { return messages_; }
    QSize ScreenSize() const override { return screen_; }
    QChar DecimalSeparator() const override { return separator_; }
    ToolSession& Session() override { return session; }

    model::ComputationInputs ComputationInputsFromControls() override
    {
        model::ComputationInputs in = model::BuildComputationInputs(opened.texts, opened.landUse, separator_,
                                                                    [this] { WarnInvalidLandUseCell(); });
        model::CheckRealisationRuns(in);
        return in;
    }
    model::ComputationInputs ComputationInputsWithRainfall(const std::vector<QString>& rainfall, bool warn) override
    {
        return model::DesignStormComputationInputs(opened.texts, rainfall, opened.landUse, separator_, [this, warn] {
            if (warn)
                WarnInvalidLandUseCell();
        });
    }
    void WarnInvalidLandUseCell() override { ++landUseWarnings; }

    bool EffectiveRainTyped() const override { return opened.texts.effectiveRainTyped; }
    QString RainfallText(int hour) const override { return opened.texts.RainfallOf(hour); }
    void SetRainfallText(int hour, const QString& text) override
    {
        std::vector<QString>& rain = opened.texts.rainfall;
        if (rain.size() < std::size_t(hour))
            rain.resize(std::size_t(hour));
        rain[std::size_t(hour - 1)] = text;
    }
    void SetRainHourCountText(const QString& text) override { opened.texts.hourCount = text; }
    void RefreshRainfallTable() override { ++rainfallRefreshes; }

    std::array<QString, 7> ParameterTexts() const override
    {
        const model::CatchmentParameterTexts& p = opened.texts.parameters;
        return {p.RB, p.RL, p.RA, p.So, p.Lo, p.b, p.n};
    }
    void SetParameterText(int index, const QString& text) override
    {
        model::CatchmentParameterTexts& p = opened.texts.parameters;
        QString* fields[] = {&p.RB, &p.RL, &p.RA, &p.So, &p.Lo, &p.b, &p.n};
        *fields[index] = text;
        parameterWrites[index] = text;
    }

    const import::ReaderSettings& Reader() const override { return reader; }
    import::RangePicker* rangePicker() override { return picker;
}

    void BuildWorkingPanels() override
{
    ++panelBuilds;
}
THydrographChart* HydrographChart() override
{
    return nullptr;
}

// What a window would hold, and what the tool windows did to it.
files::OpenedTexts opened;
ToolSession session;  // before the widget, which takes the tool windows with it
QWidget widget;
QueueFileDialogs dialogs;
import::ReaderSettings reader;
import::RangePicker* picker = nullptr;
int landUseWarnings = 0;
int rainfallRefreshes = 0;
int panelBuilds = 0;
std::map<int, QString> parameterWrites;

RecordingMessages& Recorded()
{
    return messages_;
}

private:
RecordingMessages messages_;
QChar separator_;
QSize screen_;
};  // namespace moravel::window::testing

}  // namespace moravel::window::testing
