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

void SpacemouseNavlib::addAction(QAction* action) {
    if (!model) {
        actions.append(action);
        return;
    }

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

    TDx::SpaceMouse::CCategory category("FileMenu", "File");
    category.push_back(
        TDx::SpaceMouse::CCommand(utf8(action->text()), utf8(action->toolTip()), utf8(action->whatsThis())));
    commandSet.push_back(std::move(category));
    qDebug() << "command set" << QString::fromStdString(commandSet.GetId());

    model->PutCommandSet(commandSet);
    model->PutActiveCommands(commandSet.GetId());
    actions.append(action);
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
