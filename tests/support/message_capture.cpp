#include "support/message_capture.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace testing_support {

namespace {

// One process-wide state: QtMessageHandler is a plain function pointer.
struct CaptureState {
    std::mutex mutex;
    bool active = false;
    bool forward = true;
    QtMessageHandler previous = nullptr;
    QList<CapturedMessage> messages;
};

CaptureState& state() {
    static CaptureState instance;
    return instance;
}

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    CaptureState& s = state();
    QtMessageHandler forwardTo = nullptr;
    {
        const std::lock_guard lock(s.mutex);
        if (s.active)
            s.messages.append(
                CapturedMessage{type, QString::fromLatin1(context.category ? context.category : ""), text});
        if (!s.active || s.forward)
            forwardTo = s.previous;
    }
    // Outside the lock: the previous handler may log or take locks of its own.
    if (forwardTo)
        forwardTo(type, context, text);
}

} // namespace

MessageCapture::MessageCapture(bool forward) {
    CaptureState& s = state();
    // Installing under the lock: a message logged meanwhile waits for `previous`.
    const std::lock_guard lock(s.mutex);
    if (s.active) {
        std::fputs("MessageCapture: only one capture may be alive at a time\n", stderr);
        std::abort();
    }
    s.active = true;
    s.forward = forward;
    s.messages.clear();
    s.previous = qInstallMessageHandler(capture);
}

MessageCapture::~MessageCapture() {
    CaptureState& s = state();
    const std::lock_guard lock(s.mutex);
    s.active = false;
    s.messages.clear();
    // A thread that fetched this handler just before still finds `previous` to forward to.
    qInstallMessageHandler(s.previous);
}

QList<CapturedMessage> MessageCapture::messages() const {
    CaptureState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.messages;
}

QStringList MessageCapture::texts(QtMsgType type) const {
    QStringList result;
    for (const CapturedMessage& message : messages())
        if (message.type == type)
            result << message.text;
    return result;
}

QStringList MessageCapture::textsOf(const QString& category) const {
    QStringList result;
    for (const CapturedMessage& message : messages())
        if (message.category == category)
            result << message.text;
    return result;
}

void MessageCapture::clear() {
    CaptureState& s = state();
    const std::lock_guard lock(s.mutex);
    s.messages.clear();
}

} // namespace testing_support
