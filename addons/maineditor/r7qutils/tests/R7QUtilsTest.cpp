// The shared utilities: image strips, removing and copying directory trees (hidden entries, links, the cancel
// flag) and showing a widget from another thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <thread>

#include "platform/appserver/AppServer.h"
#include "r7qutils/R7QUtils.h"

namespace R7QUtilsTest
{

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A strip whose row y is painted in the grey level y, so every cut shows which rows it took.
QPixmap rowStrip(int width, int height)
{
    // The row number is the grey level, so a strip may have at most 256 rows before levels repeat;
    // the tallest one here has 62.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(y, y, y));
    return QPixmap::fromImage(image);
}

// One cut and its expected result. For height 62, count 3, index 1 the image height is 62 / 3 =
// 20, so the cut starts at row 20 and has 20 rows.
struct StripCase
{
    int height;
    int count;
    int index;
    int firstRow; // grey level of the cut's first row
    int rows;
};

class ExtractPixmap : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(ExtractPixmap, CutsTheIndexedImageOfEqualHeight)
{
    const StripCase& c = GetParam();
    const QPixmap cut = R7Q_Utils::extractPixmap(rowStrip(7, c.height), c.index, c.count);
    ASSERT_EQ(cut.width(), 7);
    ASSERT_EQ(cut.height(), c.rows);
    const QImage image = cut.toImage();
    // The first and the last row pin both ends of the cut: for 60 rows, count 2, index 1 they must
    // read 30 and 59. The column does not matter, as a row has one colour.
    EXPECT_EQ(qRed(image.pixel(3, 0)), c.firstRow);
    EXPECT_EQ(qRed(image.pixel(3, c.rows - 1)), c.firstRow + c.rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Strips, ExtractPixmap,
                         ::testing::Values(StripCase{60, 2, 0, 0, 30}, StripCase{60, 2, 1, 30, 30},
                                           StripCase{62, 3, 0, 0, 20}, StripCase{62, 3, 1, 20, 20},
                                           // The last two rows of a 62-row strip of 3 belong to no image.
                                           StripCase{62, 3, 2, 40, 20}, StripCase{5, 1, 0, 0, 5}));

TEST(ExtractPixmapOutside, AnIndexOrCountOutsideTheStripGivesANullPixmap)
{
    // An index equal to the count is the first one outside, and a count of 0 must be refused
    // before it is used as a divisor.
    const QPixmap strip = rowStrip(4, 60);
    EXPECT_TRUE(R7Q_Utils::extractPixmap(strip, 2, 2).isNull());
    EXPECT_TRUE(R7Q_Utils::extractPixmap(strip, -1, 2).isNull());
    EXPECT_TRUE(R7Q_Utils::extractPixmap(strip, 0, 0).isNull());
    EXPECT_TRUE(R7Q_Utils::extractPixmap(QPixmap(), 0, 1).isNull());
}

// Gives each test its own temporary directory, which QTemporaryDir deletes with the fixture, so
// tests cannot see each other's files.
class DirectoryTrees : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    QTemporaryDir root;
};

TEST_F(DirectoryTrees, RemoveTakesAWholeTreeAndAnEmptyDirectory)
{
    ASSERT_TRUE(QDir().mkpath(path("tree/a/b")));
    ASSERT_TRUE(QDir().mkpath(path("empty")));
    writeFile(path("tree/one"), "1");
    writeFile(path("tree/a/two"), "2");
    writeFile(path("tree/a/b/three"), "3");
    EXPECT_TRUE(R7Q_Utils::removeDirRecursive(QDir(path("tree"))));
    EXPECT_FALSE(exists("tree"));
    EXPECT_TRUE(R7Q_Utils::removeDirRecursive(QDir(path("empty"))));
    EXPECT_FALSE(exists("empty"));
}

TEST_F(DirectoryTrees, RemoveOfAMissingDirectoryAnswersFalse)
{
    // Nothing is listed for the missing path, so the false comes from the final rmdir.
    EXPECT_FALSE(R7Q_Utils::removeDirRecursive(QDir(path("nothing"))));
}

TEST_F(DirectoryTrees, AHiddenFileKeepsItsDirectoryAndTheAnswerIsFalse)
{
    ASSERT_TRUE(QDir().mkpath(path("tree/sub")));
    writeFile(path("tree/.hidden"), "h");
    writeFile(path("tree/plain"), "p");
    writeFile(path("tree/sub/file"), "f");
    // The hidden file is not listed, so the walk removes everything else first and fails only when
    // rmdir meets a directory that still holds .hidden.
    EXPECT_FALSE(R7Q_Utils::removeDirRecursive(QDir(path("tree"))));
    EXPECT_TRUE(exists("tree/.hidden"));
    EXPECT_FALSE(exists("tree/plain"));
    EXPECT_FALSE(exists("tree/sub"));
}

TEST_F(DirectoryTrees, RemoveNeverFollowsALinkOutOfTheTree)
{
    ASSERT_TRUE(QDir().mkpath(path("outside/deep")));
    writeFile(path("outside/keep"), "k");
    writeFile(path("outside/deep/keep"), "k");
    ASSERT_TRUE(QDir().mkpath(path("tree")));
    // One link to a directory and one to a file, as both must be removed as links before the
    // directory test could enter the first.
    ASSERT_TRUE(QFile::link(path("outside"), path("tree/dirlink")));
    ASSERT_TRUE(QFile::link(path("outside/keep"), path("tree/filelink")));
    EXPECT_TRUE(R7Q_Utils::removeDirRecursive(QDir(path("tree"))));
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(readFile(path("outside/keep")), "k");
    EXPECT_EQ(readFile(path("outside/deep/keep")), "k");
}

TEST_F(DirectoryTrees, CopyMakesTheDestinationWithItsParentsAndReplacesSameNamedFiles)
{
    ASSERT_TRUE(QDir().mkpath(path("src/sub")));
    writeFile(path("src/a"), "new a");
    writeFile(path("src/sub/b"), "b");
    writeFile(path("src/.hidden"), "h");
    ASSERT_TRUE(QDir().mkpath(path("dst")));
    // One file that must be replaced and one without a counterpart in the source: the copy merges
    // into the destination and does not clear it.
    writeFile(path("dst/a"), "old a");
    writeFile(path("dst/other"), "other");

    QDir destination(path("dst"));
    // The cast picks the overload; a bare nullptr would fit both pointer types and be ambiguous.
    EXPECT_TRUE(
        R7Q_Utils::copyDirRecursive(QDir(path("src")), destination, static_cast<const bool*>(nullptr)));
    EXPECT_EQ(readFile(path("dst/a")), "new a");
    EXPECT_EQ(readFile(path("dst/sub/b")), "b");
    EXPECT_EQ(readFile(path("dst/other")), "other");
    EXPECT_FALSE(exists("dst/.hidden"));

    // With no entries to copy, the destination must still appear, together with its missing
    // parents x and x/y.
    ASSERT_TRUE(QDir().mkpath(path("empty")));
    QDir nested(path("x/y/z"));
    EXPECT_TRUE(R7Q_Utils::copyDirRecursive(QDir(path("empty")), nested, static_cast<const bool*>(nullptr)));
    EXPECT_TRUE(exists("x/y/z"));
}

TEST_F(DirectoryTrees, CopyOfAMissingSourceAnswersFalseAndMakesNothing)
{
    QDir destination(path("dst"));
    EXPECT_FALSE(
        R7Q_Utils::copyDirRecursive(QDir(path("nothing")), destination, static_cast<const bool*>(nullptr)));
    // The source is checked before the destination is made, so a failed call leaves no empty
    // directory behind.
    EXPECT_FALSE(exists("dst"));
}

TEST_F(DirectoryTrees, CopyWithTheCancelFlagSetMakesTheDestinationAndCopiesNothing)
{
    ASSERT_TRUE(QDir().mkpath(path("src/sub")));
    writeFile(path("src/a"), "a");
    writeFile(path("src/sub/b"), "b");
    // The flag is set before the call, so the walk makes the destination and stops ahead of its
    // first entry, still answering true.
    const bool cancel = true;
    QDir destination(path("dst"));
    EXPECT_TRUE(R7Q_Utils::copyDirRecursive(QDir(path("src")), destination, &cancel));
    EXPECT_TRUE(exists("dst"));
    EXPECT_TRUE(
        QDir(path("dst")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // The same through the atomic overload, which shares the walk but reads its flag differently.
    std::atomic<bool> atomicCancel{true};
    QDir second(path("dst2"));
    EXPECT_TRUE(R7Q_Utils::copyDirRecursive(QDir(path("src")), second, &atomicCancel));
    EXPECT_TRUE(QDir(path("dst2")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DirectoryTrees, CopyNeverDescendsALinkBackIntoItsOwnTree)
{
    ASSERT_TRUE(QDir().mkpath(path("src/sub")));
    writeFile(path("src/sub/file"), "f");
    // Following this link would yield sub/loop/sub/loop and so on; the copy has to leave it out
    // and still succeed.
    ASSERT_TRUE(QFile::link(path("src"), path("src/sub/loop")));
    QDir destination(path("dst"));
    EXPECT_TRUE(
        R7Q_Utils::copyDirRecursive(QDir(path("src")), destination, static_cast<const bool*>(nullptr)));
    EXPECT_EQ(readFile(path("dst/sub/file")), "f");
    EXPECT_FALSE(exists("dst/sub/loop"));
}

TEST_F(DirectoryTrees, ADirectoryWhereTheSourceHasAFileFailsTheCopy)
{
    ASSERT_TRUE(QDir().mkpath(path("src")));
    writeFile(path("src/a"), "a");
    // QFile::remove cannot take away a directory, so dst/a stays and QFile::copy then fails on the
    // existing target.
    ASSERT_TRUE(QDir().mkpath(path("dst/a")));
    QDir destination(path("dst"));
    EXPECT_FALSE(
        R7Q_Utils::copyDirRecursive(QDir(path("src")), destination, static_cast<const bool*>(nullptr)));
}

TEST(WidgetShow, ShowsTheWidgetOnlyOnceTheGuiThreadHandlesThePost)
{
    // The instance must exist before the other thread posts; release at the end of the test gives
    // it back.
    CAppServer* server = CAppServer::Instance();
    QWidget widget;
    std::thread other([&widget] { R7Q_Utils::widgetShow(widget); });
    // After the join the post has surely been made, yet the widget must stay hidden until this
    // thread runs its events.
    other.join();
    EXPECT_FALSE(widget.isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.isVisible());

    // A widget gone before the post is handled is left alone.
    auto* gone = new QWidget;
    R7Q_Utils::widgetShow(*gone);
    delete gone;
    // No expectation follows: the test passes if handling the events does not touch the deleted
    // widget.
    QCoreApplication::sendPostedEvents();
    server->release();
}

} // namespace R7QUtilsTest
