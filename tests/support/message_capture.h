#pragma once

// Collects Qt log messages while alive, for tests that assert on what was
// logged. Qt 3D logs from its pooled job threads while the test thread logs
// too, so the handler may run on several threads at once: everything it
// touches is guarded, and a capture may be read while messages still arrive.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

struct CapturedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

class MessageCapture {
public:
    // Installs the capturing handler. Messages still go on to the handler
    // that was installed before, unless `forward` is false. One capture at a
    // time: a second one while the first is alive aborts the test.
    explicit MessageCapture(bool forward = true);
    // Restores the previous handler; a message that raced the restore is
    // forwarded and not recorded.
    ~MessageCapture();

    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QList<CapturedMessage> messages() const;
    // The texts of all messages of `type`.
    QStringList texts(QtMsgType type) const;
    QStringList warnings() const { return texts(QtWarningMsg); }
    // The texts of all messages logged to the category `category`.
    QStringList textsOf(const QString& category) const;
    void clear();
};

} // namespace testing_support
