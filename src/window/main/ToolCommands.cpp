// The main window's side of the tool windows: their menu items, the one window of each kind
// (kept in the session), and the ToolHost doors they use that are more than a forward to a
// method of the window.
#include "window/main/Formatka.h"

#include "model/ComputationInputs.h"
#include "model/DesignFloodCases.h"
#include "model/Series.h"
#include "window/main/FormatkaUi.h"
#include "window/tools/OpadProjektowyOkno.h"
#include "window/tools/PomiarOkno.h"
#include "window/tools/PorownanieWariantowOkno.h"
#include "window/tools/PrzeplywyProjektoweOkno.h"
#include "window/tools/SeriaOkno.h"

using namespace moravel;

void TFormatkaOkno::BindSeriesCommand()
{
    AppendMenuCommand(form_->MenuObliczenia, QStringLiteral("Seria realizacji..."),
                      QStringLiteral("MenuObliczeniaSeria"), &TFormatkaOkno::MenuObliczeniaSeriaClick);
}

void TFormatkaOkno::BindDesignStormCommand()
{
    AppendMenuCommand(form_->MenuOpad, QStringLiteral("Opad projektowy..."), QStringLiteral("MenuOpadOpadProjektowy"),
                      &TFormatkaOkno::MenuOpadOpadProjektowyClick);
}

void TFormatkaOkno::BindDesignFloodCommand()
{
    AppendMenuCommand(form_->MenuObliczenia, QStringLiteral("Przepływy projektowe..."),
                      QStringLiteral("MenuObliczeniaPrzeplywyProjektowe"),
                      &TFormatkaOkno::MenuObliczeniaPrzeplywyProjektoweClick);
}

void TFormatkaOkno::BindVariantsCommand()
{
    AppendMenuCommand(form_->MenuObliczenia, QStringLiteral("Porównanie wariantów..."),
                      QStringLiteral("MenuObliczeniaWarianty"), &TFormatkaOkno::MenuObliczeniaWariantyClick);
}

void TFormatkaOkno::MenuObliczeniaSeriaClick()
{
    ShowOwnWindow(session_.series);
}

void TFormatkaOkno::MenuOpadOpadProjektowyClick()
{
    ShowOwnWindow(session_.designStorm);
}

void TFormatkaOkno::MenuObliczeniaPrzeplywyProjektoweClick()
{
    ShowOwnWindow(session_.designFlood);
}

void TFormatkaOkno::MenuObliczeniaWariantyClick()
{
    ShowOwnWindow(session_.variants);
}

window::SeriesWindow* TFormatkaOkno::seriesWindow() const
{
    return session_.series;
}

window::DesignStormWindow* TFormatkaOkno::designStormWindow() const
{
    return session_.designStorm;
}

window::DesignFloodWindow* TFormatkaOkno::designFloodWindow() const
{
    return session_.designFlood;
}

window::VariantsWindow* TFormatkaOkno::variantsWindow() const
{
    return session_.variants;
}

model::ComputationInputs TFormatkaOkno::ComputationInputsFromControls()
{
    // The land use is worked out on a copy: the window's own land-use state and captions stay.
    model::ComputationInputs in = model::BuildComputationInputs(
        ComputationTextsOfControls(), LandUse(), decimalSeparator_, [this] { WarnInvalidLandUseCell(); });
    model::CheckRealisationRuns(in);
    return in;
}

model::ComputationInputs TFormatkaOkno::ComputationInputsWithRainfall(const std::vector<QString>& rainfall, bool warn)
{
    return model::DesignStormComputationInputs(ComputationTextsOfControls(), rainfall, LandUse(), decimalSeparator_,
                                               [this, warn] {
                                                   if (warn)
                                                       WarnInvalidLandUseCell();
                                               });
}

void TFormatkaOkno::RefreshRainfallTable()
{
    Tabela_OpadClick();
}

window::THydrographChart* TFormatkaOkno::HydrographChart()
{
    return panelsBuilt_ ? ui->Wykres : nullptr;
}
