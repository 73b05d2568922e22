#include "window/widgets/ToolWindow.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace moravel::window {

void FitToolWindow(QWidget& window, QSize preferred, QSize screen)
{
    const QSize size = preferred.boundedTo(screen - kScreenRoom).expandedTo(window.minimumSizeHint());
    window.resize(size);
    window.move(std::max(0, (screen.width() - size.width()) / 2),
                std::max(0, (screen.height() - kScreenRoom.height() - size.height()) / 2));
}

namespace {

// Closes its window on an Escape that no control of the window took for itself (an open
// cell editor takes it to drop the edit).
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget& window) : QObject(&window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                window_.close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget& window_;
};

// Shows and hides an area with the label inside it.
class FollowsLabel : public QObject {
public:
    FollowsLabel(QLabel& label, QWidget& area) : QObject(&area), label_(label), area_(area) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &label_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
            area_.setVisible(event->type() == QEvent::ShowToParent);
        return false;
    }

private:
    QLabel& label_;
    QWidget& area_;
};

}  // namespace

void CloseOnEscape(QWidget& window)
{
    window.installEventFilter(new EscapeCloses(window));
}

void TabThroughTables(QWidget& window)
{
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        view->setTabKeyNavigation(false);
}

QPushButton* NewCloseButton(QWidget& window)
{
    auto* close = new QPushButton(QStringLiteral("Zamknij"), &window);
    close->setObjectName(window.objectName() + QStringLiteral("Zamknij"));
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    return close;
}

void ShowRows(QTableView& table, int rows)
{
    table.setMinimumHeight(table.horizontalHeader()->sizeHint().height() +
                           rows * table.verticalHeader()->defaultSectionSize() +
                           table.horizontalScrollBar()->sizeHint().height() + 2 * table.frameWidth());
}

QWidget* AtMostLines(QLabel& label, int lines)
{
    const bool shown = !label.isHidden();
    auto* area = new QScrollArea;
    area->setObjectName(label.objectName() + QStringLiteral("Przewijanie"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    label.setWordWrap(true);
    area->setWidget(&label);
    area->setMaximumHeight(lines * label.fontMetrics().lineSpacing() + 2 * label.margin() + 2);
    label.installEventFilter(new FollowsLabel(label, *area));
    area->setVisible(shown);
    label.setVisible(shown);
    return area;
}

}  // namespace moravel::window
