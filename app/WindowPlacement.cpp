#include "WindowPlacement.h"

#include "Registry.h"
#include "RegistryError.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// The placement moved onto the screen nearest to it when it shows on none.
QRect OnSomeScreen(const QRect& placement) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return placement;
    }
    QRect nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(placement)) {
            return placement;
        }
        const QPoint offset = area.center() - placement.center();
        const qint64 distance = static_cast<qint64>(offset.x()) * offset.x() +
                                static_cast<qint64>(offset.y()) * offset.y();
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = area;
        }
    }
    QRect moved = placement;
    moved.setSize(placement.size().boundedTo(nearest.size()));
    moved.moveLeft(
        std::clamp(placement.left(), nearest.left(), nearest.right() - moved.width() + 1));
    moved.moveTop(
        std::clamp(placement.top(), nearest.top(), nearest.bottom() - moved.height() + 1));
    return moved;
}

} // namespace

void RestoreWindowPlacement(QWidget& window) {
    Registry registry;
    if (!registry.openKey(window.objectName(), false)) {
        return;
    }
    // Applied in this order; a missing or damaged value keeps it and the rest as they were.
    QRect placement = window.geometry();
    try {
        placement.moveLeft(registry.readInteger(QStringLiteral("Left")));
        placement.moveTop(registry.readInteger(QStringLiteral("Top")));
        placement.setWidth(registry.readInteger(QStringLiteral("Width")));
        placement.setHeight(registry.readInteger(QStringLiteral("Height")));
    } catch (const RegistryError&) {
    }
    window.setGeometry(OnSomeScreen(placement));
}

void SaveWindowPlacement(const QWidget& window) {
    Registry registry;
    registry.openKey(window.objectName(), true);
    const QRect placement = window.geometry();
    registry.writeInteger(QStringLiteral("Left"), placement.left());
    registry.writeInteger(QStringLiteral("Top"), placement.top());
    registry.writeInteger(QStringLiteral("Width"), placement.width());
    registry.writeInteger(QStringLiteral("Height"), placement.height());
}
