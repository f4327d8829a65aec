#include "common/spacemouse_navlib.h"

#include "common/spacemouse_logging.h"
#include "common/stereo_camera.h"

#include <QAction>
#include <QBuffer>
#include <QDebug>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

constexpr int kCommandIconSize = 30;

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

SpacemouseNavlib::SpacemouseNavlib(all::StereoCamera* camera)
    : Spacemouse(camera)
    , commandSet("Default", "Ribbon") {
    try {
        model.emplace(this, false, false);
    } catch (const TDx::SpaceMouse::Navigation3D::NavlibError& error) {
        // A machine without a SpaceMouse driver runs the viewer as usual.
        qCInfo(lcSpaceMouse).noquote() << error.what() << "SpaceMouse support is off.";
        return;
    }
    onViewChanged();
}

void SpacemouseNavlib::onViewChanged() {
    // Only the model's own reader sees the matrix; the library reads "view.affine" when it needs it.
    if (!model)
        return;
    navlib::matrix matrix;
    model->GetViewAffine(matrix);
}

bool SpacemouseNavlib::addAction(QAction* action) {
    if (!model) {
        remember(action);
        return true;
    }

    // The command goes into a copy; the set changes only once the library has accepted all of it.
    TDx::SpaceMouse::CCommandSet extended = commandSet;
    TDx::SpaceMouse::CCategory category("FileMenu", "File");
    category.push_back(
        TDx::SpaceMouse::CCommand(utf8(action->text()), utf8(action->toolTip()), utf8(action->whatsThis())));
    extended.push_back(std::move(category));
    bool treeWritten = false;
    try {
        const QIcon icon = action->icon();
        if (!icon.isNull()) {
            qDebug() << "Adding icon";
            const QPixmap pixmap = icon.pixmap(kCommandIconSize, kCommandIconSize, QIcon::Normal, QIcon::Off);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            pixmap.toImage().save(&buffer, "PNG");
            model->AddImages({TDx::CImage{utf8(action->text()), png.toStdString(), 0}});
        }
        qDebug() << "command set" << QString::fromStdString(extended.GetId());
        model->PutCommandSet(extended);
        treeWritten = true;
        model->PutActiveCommands(extended.GetId());
    } catch (const TDx::SpaceMouse::Navigation3D::NavlibError& error) {
        qCWarning(lcSpaceMouse).noquote()
            << error.what() << "The SpaceMouse command" << action->text() << "is not available.";
        if (treeWritten) {
            // Take back the tree the library accepted; if it refuses that too, nothing more can be done.
            try {
                model->PutCommandSet(commandSet);
            } catch (const TDx::SpaceMouse::Navigation3D::NavlibError&) {
            }
        }
        return false;
    }
    commandSet = std::move(extended);
    remember(action);
    return true;
}

void SpacemouseNavlib::remember(QAction* action) {
    actions.append(action);
    // An action deleted while registered must not be triggered later.
    connect(action, &QObject::destroyed, this, [this, action] { actions.removeAll(action); });
}

void SpacemouseNavlib::fireCommand(const QString& cmd) {
    if (cmd.isEmpty())
        return;
    for (QAction* action : std::as_const(actions)) {
        if (action->text() == cmd) {
            action->trigger();
            return;
        }
    }
}
