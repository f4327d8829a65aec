/*
 * Filters the drag events of watched objects and reports an acceptable file by signal. Each drag
 * step and the drop itself run the same droppedFile check, so what the pointer promises is what
 * the drop does.
 */
#include "common/file_drop_filter.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace all {

namespace {

// The one local file of the drag, if that is all it carries and its suffix is known.
QString droppedFile(const QMimeData* mime, const QStringList& suffixes) {
    // An empty path means refusal throughout this code.
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    return suffixes.contains(QFileInfo(path).suffix().toLower()) ? path : QString();
}

} // namespace

FileDropFilter::FileDropFilter(QStringList suffixes, QObject* parent)
    : QObject(parent)
    , m_suffixes(std::move(suffixes)) {}

void FileDropFilter::watch(QObject* target) {
    // A target that is no widget, such as a QWindow, only gets the filter.
    if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData(), m_suffixes).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        // Refused drags stop here too and never reach the target's own handlers.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData(), m_suffixes);
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        // Forcing a copy keeps the drag's source from treating the drop as a move and removing its
        // file.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        emit OnFileDropped(path);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace all
