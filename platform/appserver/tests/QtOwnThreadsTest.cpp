#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QObject>
#include <QTemporaryDir>

namespace qt_own_threads_test
{

// Qt's file dialog lists a folder on a thread of Qt's own, which posts its results to the GUI thread while
// the GUI thread posts events to itself. A widget's repaint request is posted at low priority, so the
// listing's results are inserted before the requests already waiting in the same list. The thread sanitizer
// build must see no race in that (its programs leave that Qt thread unchecked), and the listing must arrive
// whole.
TEST(QtOwnThreads, AFolderIsListedWhileTheGuiThreadPostsItsOwnLowPriorityEvents)
{
    constexpr int kFiles = 2000;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int i = 0; i < kFiles; ++i)
    {
        QFile file(folder.filePath(QStringLiteral("patch %1.tarn").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QObject receiver;
    QFileSystemModel model;
    bool loaded = false;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &receiver,
                     [&loaded, &folder](const QString& path) { loaded = loaded || path == folder.path(); });
    model.setRootPath(folder.path());

    const QDeadlineTimer deadline(60'000);
    while (!loaded && !deadline.hasExpired())
    {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User), Qt::LowEventPriority);
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User), Qt::NormalEventPriority);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(loaded) << "the folder was not listed within 60 s";
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(model.index(folder.path())), kFiles);
}

} // namespace qt_own_threads_test
