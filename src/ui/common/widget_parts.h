// Small pieces the desktop windows build their widgets from: the object name
// given in passing, and the two-panel status bar (panels 0 and 1) of the
// download and tool windows.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

namespace flowtile::ui {

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

struct StatusPanels {
    QStatusBar* bar = nullptr;  // object name "sBar"
    QLabel* panel0 = nullptr;
    QLabel* panel1 = nullptr;  // takes the rest of the width
};

// panel0Width: panel 0's minimum width, or its fixed width when fixedPanel0.
inline StatusPanels makeStatusPanels(QWidget* parent, bool sizeGrip, int panel0Width,
                                     bool fixedPanel0 = false) {
    StatusPanels s;
    s.bar = named(new QStatusBar(parent), QStringLiteral("sBar"));
    s.bar->setSizeGripEnabled(sizeGrip);
    s.panel0 = new QLabel(s.bar);
    if (fixedPanel0) {
        s.panel0->setFixedWidth(panel0Width);
    } else {
        s.panel0->setMinimumWidth(panel0Width);
    }
    s.panel1 = new QLabel(s.bar);
    s.bar->addWidget(s.panel0);
    s.bar->addWidget(s.panel1, 1);
    return s;
}

}  // namespace flowtile::ui
