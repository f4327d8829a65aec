// The message capture records what every thread logs, and restores the handler.
#include "support/message_capture.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using testing_support::MessageCapture;

namespace {
Q_LOGGING_CATEGORY(lcCaptureTest, "duoscope.capture.test")
} // namespace

// Qt 3D's job threads warn at the same time; a handler without a lock lost
// messages or corrupted the heap here (AddressSanitizer: double free).
TEST(MessageCapture, RecordsEveryMessageLoggedFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kMessagesPerThread = 500;
    MessageCapture capture(/*forward=*/false);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kMessagesPerThread; ++i)
                qWarning("thread %d message %d", t, i);
        });
    // Reading while others still write must be safe as well.
    while (capture.warnings().size() < kThreads * kMessagesPerThread / 2)
        std::this_thread::yield();
    for (std::thread& thread : threads)
        thread.join();

    const QStringList warnings = capture.warnings();
    ASSERT_EQ(warnings.size(), kThreads * kMessagesPerThread);
    EXPECT_EQ(warnings.filter("thread 3 message ").size(), kMessagesPerThread);
}

TEST(MessageCapture, SortsByTypeAndCategoryAndRestoresThePreviousHandler) {
    static QStringList seenByPrevious;
    seenByPrevious.clear();
    const QtMessageHandler original = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { seenByPrevious << text; });
    {
        MessageCapture capture;
        qWarning("a warning");
        qInfo("some information");
        qCWarning(lcCaptureTest, "categorised");
        EXPECT_EQ(capture.warnings(), (QStringList{"a warning", "categorised"}));
        EXPECT_EQ(capture.texts(QtInfoMsg), QStringList{"some information"});
        EXPECT_EQ(capture.textsOf("duoscope.capture.test"), QStringList{"categorised"});
        capture.clear();
        EXPECT_TRUE(capture.messages().isEmpty());
    }
    qWarning("after the capture");
    qInstallMessageHandler(original);
    EXPECT_EQ(seenByPrevious,
              (QStringList{"a warning", "some information", "categorised", "after the capture"}));
}
