#pragma once
// The smallest screen the program is made for, 1024 x 768, and what a window shown on it must
// keep: every control on the screen and none hidden behind another part of the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRect>
#include <QWidget>

#include "window/widgets/ToolWindow.h"

namespace moravel::window::testing {

inline const QRect kSmallestScreen(0, 0, 1024, 768);

// `w`, a tool window shown on the smallest screen, within the room a frame and a desktop panel
// leave of it, with every button it shows (push buttons, check boxes) whole on the screen and
// on the window, none hidden behind a scrolled part, none squeezed below its least height.
// Returns how many buttons it shows.
inline int ExpectFitsTheSmallestScreen(QWidget* w)
{
    const QSize room = kSmallestScreen.size() - kScreenRoom;
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), room.width());
    EXPECT_LE(least.height(), room.height());
    EXPECT_LE(w->width(), room.width());
    EXPECT_LE(w->height(), room.height());
    EXPECT_TRUE(kSmallestScreen.contains(w->frameGeometry()));
    int shown = 0;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        // A table's corner button is part of the table, not a control of the window.
        if (!b->isVisibleTo(w) || b->focusPolicy() == Qt::NoFocus)
            continue;
        SCOPED_TRACE(std::string(b->metaObject()->className()) + " " + b->objectName().toStdString() + " \"" +
                     b->text().toStdString() + '"');
        ++shown;
        EXPECT_TRUE(kSmallestScreen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
        EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())));
        EXPECT_EQ(b->visibleRegion(), QRegion(b->rect()));
        EXPECT_GE(b->height(), b->minimumSizeHint().height());
    }
    return shown;
}

}  // namespace moravel::window::testing
