#include "window/widgets/ChartRoom.h"

#include <QChart>
#include <QGraphicsLayout>

namespace moravel::window {

void UseTheWholeView(QChart* chart)
{
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
}

}  // namespace moravel::window
