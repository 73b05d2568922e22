#pragma once
// The texts a chart draws, read back from its scene. Qt Charts shortens a text that does not
// fit the room it is given to a beginning and "..." (the title, an axis title, a tick label,
// a legend entry), and a legend with more entries than room clips those past its edge; both
// are found here, so that a test can ask that every text of a chart shows whole.
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QStringList>

namespace moravel::window::testing {

// A text as Qt Charts leaves it when it shortens it ("..."), or as a text shortened by hand
// would read ("…").
inline bool LooksShortened(const QString& text)
{
    return text.contains(QChar(0x2026)) || text.contains(QLatin1String("..."));
}

// Every text `chart` draws that does not show whole, each with what is wrong with it: a
// shortened text, a tick label shortened to nothing and so left out by its axis, a legend
// entry lying (partly) outside its legend or not drawn as its marker's label reads, or another
// text reaching out of the chart's own rectangle. Whatever lies under a hidden item (a hidden
// legend or axis) draws nothing and is passed over. The chart's layout must be done (events
// processed after the last change).
inline QStringList CutChartTexts(const QChart& chart)
{
    QStringList cut;
    // A pixel of slack either way: the items' rectangles are fractional.
    const auto inside = [](const QRectF& room, const QRectF& text) {
        return room.adjusted(-1, -1, 1, 1).contains(text);
    };
    const QRectF whole = chart.mapRectToScene(chart.rect());
    const QLegend* legend = chart.legend();
    const bool legendShown = legend && legend->isVisible();
    const QRectF legendRoom = legendShown ? legend->mapRectToScene(legend->rect()) : QRectF();
    QStringList legendTexts;  // drawn whole in the legend
    const auto walk = [&](const auto& self, const QGraphicsItem* item, bool inLegend) -> void {
        QString text;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        if (!item->isVisible()) {
            if (LooksShortened(text))
                cut << QStringLiteral("left out: \"%1\"").arg(text);
            return;
        }
        inLegend = inLegend || item == legend;
        if (!text.trimmed().isEmpty()) {
            const QRectF drawn = item->sceneBoundingRect();
            if (LooksShortened(text))
                cut << QStringLiteral("shortened: \"%1\"").arg(text);
            else if (inLegend && !inside(legendRoom, drawn))
                cut << QStringLiteral("out of the legend: \"%1\"").arg(text);
            else if (inLegend)
                legendTexts << text;
            else if (!inside(whole, drawn))
                cut << QStringLiteral("out of the chart: \"%1\"").arg(text);
        }
        for (const QGraphicsItem* child : item->childItems())
            self(self, child, inLegend);
    };
    walk(walk, &chart, false);
    // Each entry the legend shows, by its marker's own label.
    if (legendShown)
        for (const QLegendMarker* marker : legend->markers())
            if (marker->isVisible() && !marker->label().isEmpty() && !legendTexts.contains(marker->label()))
                cut << QStringLiteral("legend entry not drawn whole: \"%1\"").arg(marker->label());
    return cut;
}

}  // namespace moravel::window::testing
