#pragma once

#include <QObject>
#include <QStringList>

namespace all {

// Lets files be dropped onto the windows it watches (the main window and the
// 3D view, which as a window of its own gets its drag events directly). A drag
// of exactly one local file whose suffix is one of `suffixes` is accepted; its
// drop emits OnFileDropped. Other drags are refused, so the pointer shows that
// they cannot be dropped.
class FileDropFilter : public QObject {
    Q_OBJECT

public:
    explicit FileDropFilter(QStringList suffixes, QObject* parent = nullptr);

    // Watches `target` and lets it take drops (QWidget::setAcceptDrops for a widget).
    void watch(QObject* target);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void OnFileDropped(const QString& path);

private:
    QStringList m_suffixes;
};

} // namespace all
