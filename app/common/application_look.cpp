/*
 * Sets the name and version on an application object and, for one with windows, adds the style,
 * icon and dark colours on top of that same naming step, so console answers and windows report the
 * same program.
 */
#include "common/application_look.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

namespace all {

namespace {

// setColor without a colour group fills the active, inactive and disabled groups alike, so a
// disabled widget gets these same colours.
QPalette darkPalette() {
    const QColor dark(53, 53, 53);
    const QColor accent(42, 130, 218);

    QPalette palette;
    palette.setColor(QPalette::Window, dark);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(25, 25, 25));
    palette.setColor(QPalette::AlternateBase, dark);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, dark);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

} // namespace

void applyApplicationNames(QCoreApplication& application) {
    // No window sets a title, so the main window's title bar shows this name.
    application.setApplicationName(QStringLiteral("Halden Demo - ") + QStringLiteral("v0.0.1 - "));
    application.setApplicationVersion(QStringLiteral("0.1.0"));
}

void applyApplicationLook(QApplication& application) {
    applyApplicationNames(application);
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setWindowIcon(QIcon(QStringLiteral(":/zorvik.ico")));
    // The palette follows the style, because switching styles can reset the application's colours.
    // The application owns the style object set above.
    QApplication::setPalette(darkPalette());
}

} // namespace all
