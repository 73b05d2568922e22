#pragma once
// What the tool windows share, kept in one plain object that the main window owns and hands
// them through ToolHost::Session: the one window of each kind (made on first use), the
// hydrograph the main chart shows, and the accepted measured flood. No tool window finds
// another by searching the widget tree, and nothing here is a widget.
#include <QPointer>
#include <QString>
#include <optional>

#include "model/MeasuredHydrograph.h"
#include "window/widgets/HydrographResults.h"

namespace moravel::window {

class SeriesWindow;
class DesignStormWindow;
class DesignFloodWindow;
class VariantsWindow;
class MeasuredFloodWindow;

// A measurement as read, with where it came from ("pomiar.csv, Arkusz1!A1:B40").
struct MeasuredFlood {
    QString source;
    model::MeasuredReading reading;
};

class ToolSession {
public:
    // The one window of each kind: each tool window enters itself here when it is made; null
    // before that (or after it was destroyed).
    QPointer<SeriesWindow> series;
    QPointer<DesignStormWindow> designStorm;
    QPointer<DesignFloodWindow> designFlood;
    QPointer<VariantsWindow> variants;
    QPointer<MeasuredFloodWindow> measuredWindow;

    // The hydrograph on the main chart, with the area it was computed over; empty before the
    // first "Hydrogram".
    const HydrographSnapshot& Drawn() const { return drawn_; }
    void SetDrawn(HydrographSnapshot drawn) { drawn_ = std::move(drawn); }

    // The measured flood the user accepted, if any.
    const std::optional<MeasuredFlood>& Measured() const { return measured_; }
    void SetMeasured(std::optional<MeasuredFlood> measured) { measured_ = std::move(measured); }

private:
    HydrographSnapshot drawn_;
    std::optional<MeasuredFlood> measured_;
};

}  // namespace moravel::window
