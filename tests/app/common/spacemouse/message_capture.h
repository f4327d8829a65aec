#pragma once

// Collects the messages of one logging category while alive. Qt may log from
// its own threads at any time, so the list is guarded.

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class MessageCapture {
public:
    explicit MessageCapture(const char* category = "concord.spcms") {
        QMutexLocker lock(&mutex());
        wanted() = category;
        collected().clear();
        previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // The texts of the captured messages of one type, in order.
    QStringList of(QtMsgType type) const {
        QMutexLocker lock(&mutex());
        QStringList texts;
        for (const auto& [messageType, text] : collected())
            if (messageType == type)
                texts << text;
        return texts;
    }
    QStringList warnings() const { return of(QtWarningMsg); }
    QStringList infos() const { return of(QtInfoMsg); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QMutexLocker lock(&mutex());
        if (context.category && wanted() == context.category)
            collected().push_back({type, text});
    }
    static QMutex& mutex() {
        static QMutex guard;
        return guard;
    }
    static QByteArray& wanted() {
        static QByteArray category;
        return category;
    }
    static QList<std::pair<QtMsgType, QString>>& collected() {
        static QList<std::pair<QtMsgType, QString>> messages;
        return messages;
    }

    QtMessageHandler previous = nullptr;
};
