#pragma once
// How the program's charts use the room of their views.
class QChart;

namespace moravel::window {

// Gives `chart` the whole of its view: its background fills the view with square corners
// (no band of the style's layout margins around it) and the texts and the plot keep 4 pixels
// from its edges. On a small screen the room this saves is what the axis titles and the
// legend need to show whole.
void UseTheWholeView(QChart* chart);

}  // namespace moravel::window
