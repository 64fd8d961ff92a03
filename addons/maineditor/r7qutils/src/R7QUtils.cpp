/*
 * Cuts single images out of a vertical strip, removes and copies directory trees by recursion, and
 * shows a widget through an event posted to the application server. Both tree walks take their
 * entries from one listing helper, so they see the same set, and both stop at the first failure,
 * leaving what was already removed or copied as it is. The two public copy overloads only wrap
 * their cancel flag in a callable and share one walk.
 */
#include "r7qutils/R7QUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <functional>

#include "platform/appserver/AppServer.h"

namespace R7Q_Utils
{
namespace Detail
{

// QDir::Hidden is not asked for, so a copy skips hidden entries, and a removal finds the directory
// not empty at its final rmdir.
QFileInfoList entries(const QDir& directory)
{
    return directory.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot,
                                   QDir::Unsorted);
}

void widgetShow_bridge(QObject* target)
{
    if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setVisible(true);
}

bool copyTree(const QDir& source, QDir& destination, const std::function<bool()>& cancelled)
{
    // Listed before the destination is made, so a new destination directly inside the source is
    // not among the entries.
    const QFileInfoList list = entries(source);
    if (!source.exists())
        return false;
    if (!destination.exists() && !QDir().mkpath(destination.absolutePath()))
        return false;
    for (const QFileInfo& entry : list)
    {
        // A cancel answers true like a finished copy; a caller that must tell them apart looks at
        // its own flag.
        if (cancelled())
            return true;
        const QString target = destination.absolutePath() + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink() && entry.isDir())
            continue; // never descended: a link into the tree would copy without end
        if (entry.isDir())
        {
            QDir below(target);
            if (!copyTree(QDir(entry.absoluteFilePath()), below, cancelled))
                return false;
        }
        else if (entry.isFile())
        {
            // QFile::copy refuses an existing target. exists() follows links, so a dangling link
            // is caught only by isSymLink.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                QFile::remove(target);
            if (!QFile::copy(entry.absoluteFilePath(), target))
                return false;
        }
        else
        {
            return false;
        }
    }
    return true;
}

} // namespace Detail

QPixmap extractPixmap(const QPixmap& strip, int index, int count)
{
    if (strip.isNull() || count < 1 || index < 0 || index >= count)
        return QPixmap();
    // Integer division: 62 rows for 3 images give 20 each, and the last two rows are never cut.
    const int height = strip.height() / count;
    return strip.copy(0, index * height, strip.width(), height);
}

bool removeDirRecursive(const QDir& directory)
{
    const QFileInfoList list = Detail::entries(directory);
    for (const QFileInfo& entry : list)
    {
        if (entry.isSymLink())
        {
            // The link itself goes; what it points to (inside or outside the tree) is never entered.
            if (!QFile::remove(entry.absoluteFilePath()) && !QDir().rmdir(entry.absoluteFilePath()))
                return false;
        }
        else if (entry.isDir())
        {
            if (!removeDirRecursive(QDir(entry.absoluteFilePath())))
                return false;
        }
        else if (entry.isFile())
        {
            if (!QFile::remove(entry.absoluteFilePath()))
                return false;
        }
        else
        {
            return false;
        }
    }
    // rmdir takes only an empty directory, so it comes last; for a missing directory the list is
    // empty and this call gives the false.
    return QDir().rmdir(directory.absolutePath());
}

bool copyDirRecursive(const QDir& source, QDir& destination, const std::atomic<bool>* cancel)
{
    // A null flag means the copy cannot be cancelled.
    return Detail::copyTree(source, destination,
                            [cancel] { return cancel && cancel->load(std::memory_order_relaxed); });
}

bool copyDirRecursive(const QDir& source, QDir& destination, const bool* cancel)
{
    return Detail::copyTree(source, destination, [cancel] { return cancel && *cancel; });
}

void widgetShow(QWidget& widget)
{
    CAppServer::postMarshallEvent(new TMarshallEvent(&widget, &Detail::widgetShow_bridge));
}

} // namespace R7Q_Utils
