/*
 * Tests TDocuSaveLoad, the mixin that names, saves and loads a document, from its extension and
 * filter rules up to whole save and load dialogues. TestDocument plays the owner, whose stream
 * hooks write set bytes, read files back and answer with codes chosen by the test. ScriptedDialogs
 * takes the place of the real dialogs: it draws answers from queues and records boxes, file
 * requests and the ends of writes. Tests queue the answers first, call the document, then compare
 * the result, the records, the document's flags and the files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/testsupport/Environment.h"
#include "testuser/OrdinaryUser.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"

namespace docu_save_load_test
{

namespace
{

using NS_Utilities::DialogSeam;
using NS_Utilities::TDocuSaveLoad;

// The mixin's own codes: the first when the user cancels, the second when a save or load cannot be
// carried out. 0 is success, and a failure code from the owner's stream hooks passes through
// unchanged. The top bit is set in both, so they are negative as int.
constexpr int kCancelled = static_cast<int>(0x80000007u);
constexpr int kFailed = static_cast<int>(0x80000008u);

// The form in which filters are offered and chosen: the registered name, a blank and the extension
// in brackets. A test queues one of these as the user's choice, and the mixin has to find the type
// from that text.
const QString kEditorFilter = QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E)");
const QString kMultiFilter = QStringLiteral("Wendle Multi Part Editor Files (*.D7E)");
const QString kAllFilter = QStringLiteral("Tarnlow A / Tarnlow B All Files (*.T5A)");

// Values copied out of a box while it is being shown. The box belongs to the caller and may be
// gone when a test looks, so no pointer to it is kept.
struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
    std::vector<int> fixedWidths; // -1 for a button whose width is not fixed
};

// One call of a file dialog. start is a suggested path when save is true, and the folder to begin
// in when it is false.
struct FileRequest
{
    bool save;
    QString caption;
    QString start;
    QString filter;
    QFileDialog::Options options;
};

struct FileAnswer
{
    QString path;   // empty: the user cancels
    QString filter; // the filter the user chose; null leaves the dialog's as it was
};

// Shows nothing: records every box and file dialog and answers as the test says.
class ScriptedDialogs final : public DialogSeam
{
public:
    // The box is recorded before an answer is looked for, so it is kept even when the queue is
    // empty. An empty queue answers Ok, which suits a box that only informs; a test that needs
    // Yes, No or Cancel has to queue it.
    int execMessageBox(QMessageBox& box) override
    {
        ShownBox shown{box.icon(),
                       box.windowTitle(),
                       box.text(),
                       box.standardButtons(),
                       box.standardButton(box.defaultButton()),
                       box.standardButton(box.escapeButton()),
                       {}};
        // A width counts as fixed when minimum and maximum agree, which is how setFixedWidth
        // leaves a button.
        for (QAbstractButton* button : box.buttons())
            shown.fixedWidths.push_back(
                button->minimumWidth() == button->maximumWidth() ? button->minimumWidth() : -1);
        boxes.push_back(shown);
        if (boxAnswers.empty())
            return QMessageBox::Ok;
        const int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    QString getSaveFileName(const QString& caption, const QString& suggested, const QString& filter,
                            QString* selected, QFileDialog::Options options) override
    {
        return answerFile({true, caption, suggested, filter, options}, selected);
    }
    QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QString* selected, QFileDialog::Options options) override
    {
        return answerFile({false, caption, folder, filter, options}, selected);
    }

    void documentWriteEnded(const QString& path, bool written) override
    {
        writeEnds.push_back({path, written});
    }

    // Answers are used up from the front, one for each dialog, in the order in which the dialogs
    // appear. The three records below only grow, so a test that makes several rounds clears them
    // itself.
    std::deque<int> boxAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::vector<ShownBox> boxes;
    std::vector<FileRequest> fileRequests;
    std::vector<std::pair<QString, bool>> writeEnds;

private:
    // Serves both kinds of dialog. The request is recorded before the queue is checked, so an
    // unexpected dialog can still be seen in fileRequests. Such a dialog fails the test but
    // answers like a cancel, which lets the call under test come to an end.
    QString answerFile(const FileRequest& request, QString* selected)
    {
        fileRequests.push_back(request);
        if (fileAnswers.empty())
        {
            ADD_FAILURE() << "unexpected file dialog " << request.caption.toStdString();
            return QString();
        }
        const FileAnswer answer = fileAnswers.front();
        fileAnswers.pop_front();
        // Only a null filter leaves the dialog's choice alone; an empty one that is not null
        // counts as a choice and is passed on.
        if (selected && !answer.filter.isNull())
            *selected = answer.filter;
        return answer.path;
    }
};

// The owner's side, as the editor's document object implements it.
class TestDocument final : public TDocuSaveLoad
{
public:
    // The order of registration fixes the type numbers: .T5E is 0, the document's own type, .D7E
    // is 1 and .T5A is 2. The numbers expected in the tests and the order of the filters in the
    // prompt both rest on it.
    TestDocument()
    {
        DSL_registerExtension(QStringLiteral(".T5E"), QStringLiteral("Tarnlow A / Tarnlow B Editor Files"));
        DSL_registerExtension(QStringLiteral(".D7E"), QStringLiteral("Wendle Multi Part Editor Files"));
        DSL_registerExtension(QStringLiteral(".T5A"), QStringLiteral("Tarnlow A / Tarnlow B All Files"));
    }

    QString DSL_moduleName() const override { return QStringLiteral("Tarnlow A / Tarnlow B Editor"); }
    int DSL_newSession() override { return 0; }
    int DSL_saveViaStream(QDataStream& stream, int type) override
    {
        savedTypes.push_back(type);
        // A failing writer may have written part of the file already.
        stream.writeRawData(content.constData(), static_cast<int>(content.size()));
        // Runs after the bytes went to the stream and before the mixin completes the file, which
        // is the moment when a test can take the target folder away.
        if (duringSave)
            duringSave();
        return saveAnswer;
    }
    // Takes what is left of the device, so loaded equals the whole file only if the position is
    // back at the start after DSL_loadTest. When it refuses, it leaves its reason in
    // loadFailureReason; an empty reason makes the mixin use words of its own.
    int DSL_loadViaStream(QDataStream& stream, int type) override
    {
        loadedTypes.push_back(type);
        loaded = stream.device()->readAll();
        if (loadAnswer != 0)
            loadFailureReason = loadRefusal;
        return loadAnswer;
    }
    // Reads to the end on purpose, so that a load without a rewind would come out empty. 0 accepts
    // the file; the table of refused loads sets 1 to have it turned away before DSL_loadViaStream.
    int DSL_loadTest(QDataStream& stream, int type) override
    {
        testedTypes.push_back(type);
        stream.device()->readAll(); // the mixin rewinds the file afterwards
        return loadTestAnswer;
    }
    // An empty name makes the document untitled again, so DSL_documentName gives out a new
    // Untitled name when it is next asked.
    void DSL_eraseCurrentDocument(int type) override
    {
        erasedTypes.push_back(type);
        dirty = false;
        saved = false;
        fileKnown = false;
        documentName.clear();
    }
    // The mixin calls this once a file stands for the document. fileKnown is not touched here, yet
    // the save test expects it to be true, so setting it is the mixin's part.
    void DSL_updateDocumentStatus(QString& path) override
    {
        documentName = path;
        dirty = false;
        saved = true;
    }
    const char* DSL_hostAppName() const override { return "Tarnlow Editor"; }

    // Reads the stored name without side effects, unlike DSL_documentName, which gives a name to a
    // document that has none.
    QString name() const { return documentName; }
    void setName(const QString& name) { documentName = name; }

    QByteArray content = "new content";
    std::function<void()> duringSave;
    // Returned by the two stream hooks. 0 is success, and any other value a test sets is expected
    // to come back from the save or load unchanged.
    int saveAnswer = 0;
    int loadAnswer = 0;
    // The reason the owner gives when it refuses a file.
    QString loadRefusal;
    int loadTestAnswer = 0;
    QByteArray loaded;
    // The type passed to each hook, in the order of the calls. An empty list shows that the mixin
    // stopped before it reached that hook.
    std::vector<int> savedTypes;
    std::vector<int> loadedTypes;
    std::vector<int> testedTypes;
    std::vector<int> erasedTypes;
};

// Answers a marker when the file cannot be opened, so that a missing file is not mistaken for an
// empty one and a failed comparison says what is wrong.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed when the QFile goes out of scope, so the bytes are in place before the caller
// goes on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Names and filters of the document, without dialogs.

struct AppendExtCase
{
    const char* name;
    const char* path;
    const char* filter; // null: no filter chosen
    const char* expected;
    // The type DSL_appendExt answers, which is 0 also for a null, empty or unknown filter.
    int type;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const AppendExtCase& c, std::ostream* out)
{
    *out << c.name;
}

class AppendExt : public testing::TestWithParam<AppendExtCase>
{
};

// The filter alone decides the type, even against the name: "x.T5A" with an empty filter is type 0
// and becomes "x.T5A.T5E". The extension is added behind what is there and replaces nothing, so
// "take.old" becomes "take.old.T5E".
TEST_P(AppendExt, AddsTheChosenTypesExtensionOnlyToANameWithoutItInAnyCase)
{
    const AppendExtCase& c = GetParam();
    const TestDocument document;
    QString path = QString::fromUtf8(c.path);
    // A null entry gives a null QString and "" an empty one, so the table covers both ways of
    // having no filter.
    const QString filter = c.filter ? QString::fromUtf8(c.filter) : QString();
    EXPECT_EQ(document.DSL_appendExt(path, filter), c.type);
    EXPECT_EQ(path, QString::fromUtf8(c.expected));
}

// Only the chosen type's own extension counts as one. The dot in "song 0.5" or in the folder name
// "my.folder" therefore does not stop .T5E from being added, while "song.T5e" already has it and
// keeps its spelling.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendExt,
    testing::Values(
        AppendExtCase{"LowerCaseThroughTheFirstFilter", "song.t5e",
                      "Tarnlow A / Tarnlow B Editor Files (*.T5E)", "song.t5e", 0},
        AppendExtCase{"MixedCase", "song.T5e", nullptr, "song.T5e", 0},
        AppendExtCase{"UpperCase", "song.T5E", nullptr, "song.T5E", 0},
        AppendExtCase{"NoExtension", "song", nullptr, "song.T5E", 0},
        AppendExtCase{"ADotInTheName", "song 0.5", nullptr, "song 0.5.T5E", 0},
        AppendExtCase{"OtherExtension", "take.old", nullptr, "take.old.T5E", 0},
        AppendExtCase{"DotInAFolderName", "my.folder/song", nullptr, "my.folder/song.T5E", 0},
        AppendExtCase{"TextFile", "/home/u/report.txt", nullptr, "/home/u/report.txt.T5E", 0},
        AppendExtCase{"SecondFilter", "multi.d7e", "Wendle Multi Part Editor Files (*.D7E)", "multi.d7e", 1},
        AppendExtCase{"ThirdFilterAnyCase", "all", "tarnlow a / tarnlow b all files (*.t5a)", "all.T5A", 2},
        AppendExtCase{"EmptyFilter", "x.T5A", "", "x.T5A.T5E", 0},
        AppendExtCase{"UnknownFilter", "x", "Anything (*.abc)", "x.T5E", 0}),
    [](const auto& info) { return info.param.name; });

TEST(DocuSaveLoad, TheTypeOfAPathIsTheRegisteredExtensionItEndsInInAnyCase)
{
    const TestDocument document;
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a/song.T5E")), 0);
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a/song.t5e")), 0);
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a/multi.d7E")), 1);
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a/all.t5a")), 2);
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a/song 0.5")), -1);
    // The extension has to end the whole path; one at the end of a folder's name gives -1.
    EXPECT_EQ(document.DSL_typeOfPath(QStringLiteral("/a.T5E/song")), -1);
}

TEST(DocuSaveLoad, PromptListsTheRegisteredTypesInOrder)
{
    const TestDocument document;
    EXPECT_EQ(
        document.DSL_prompt(),
        QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E);;Wendle Multi Part Editor Files (*.D7E);;"
                       "Tarnlow A / Tarnlow B All Files (*.T5A)"));
    // The type registered first supplies the default extension.
    EXPECT_EQ(document.DSL_defaultExt(), QStringLiteral(".T5E"));
}

TEST(DocuSaveLoad, ReplaceExtensionChangesOnlyARegisteredType)
{
    TestDocument document;
    // Type 2 gets the new extension and keeps its name. 3 is one past the last type and -1 lies
    // before the first, so both must leave the list as it was.
    document.DSL_replaceExtension(2, QStringLiteral(".T5V"));
    document.DSL_replaceExtension(3, QStringLiteral(".XXX"));
    document.DSL_replaceExtension(-1, QStringLiteral(".XXX"));
    EXPECT_EQ(
        document.DSL_prompt(),
        QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.T5E);;Wendle Multi Part Editor Files (*.D7E);;"
                       "Tarnlow A / Tarnlow B All Files (*.T5V)"));
}

TEST(DocuSaveLoad, UntitledNamesCountUpUntilTheStateIsCleared)
{
    TestDocument document;
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    // Asking again gives the same name, because the first call stored it. The number moves on only
    // after the name was emptied by the erase below.
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    document.DSL_eraseCurrentDocument(0);
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 2"));

    document.dirty = document.saved = document.fileKnown = true;
    document.DSL_setWorkingDirectry(QDir::tempPath());
    // Clears the three flags and starts the Untitled numbers at 1 again, but keeps the registered
    // types, as the default extension shows.
    document.DSL_clearDocuSaveLoadState();
    EXPECT_FALSE(document.dirty || document.saved || document.fileKnown);
    EXPECT_EQ(document.DSL_documentName(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(document.DSL_defaultExt(), QStringLiteral(".T5E"));
}

// One header with a version and a kind to hold against it, and whether each of the two checks
// should pass.
struct HeaderCase
{
    const char* name;
    const char* header;
    float version;
    bool versionPasses;
    const char* kind;
    bool kindPasses;
};

class HeaderCheck : public testing::TestWithParam<HeaderCase>
{
};

// The header is split at the semicolons; the second piece is the version and the fourth the kind.
// "A;1.9;B;Voice" passes for 1.0 and 1.5 and fails for 2.0. The two overloads judge the same
// header separately, so one may pass while the other fails.
TEST_P(HeaderCheck, ComparesTheMajorVersionAndTheKind)
{
    const HeaderCase& c = GetParam();
    const TestDocument document;
    const QVariant header(QString::fromUtf8(c.header));
    EXPECT_EQ(document.DSL_checkFileFormat(c.version, header), c.versionPasses);
    EXPECT_EQ(document.DSL_checkFileFormat(QString::fromUtf8(c.kind), header), c.kindPasses);
}

// An empty piece is dropped before counting, so "A;;1.9;B;Voice" still has its version second.
// With three pieces both checks fail, although the version could be read. A version that is not a
// number fails even against 0.0, the value a failed conversion would give. Kinds are compared with
// their case, so "voice" does not match "Voice".
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCheck,
    testing::Values(HeaderCase{"Version10", "A;1.9;B;Voice", 1.0f, true, "Voice", true},
                    HeaderCase{"Version15", "A;1.9;B;Voice", 1.5f, true, "Multi", false},
                    HeaderCase{"Version20", "A;1.9;B;Voice", 2.0f, false, "voice", false},
                    HeaderCase{"EmptyPieceDropped", "A;;1.9;B;Voice", 1.0f, true, "Voice", true},
                    HeaderCase{"EmptyPieceVersion20", "A;;1.9;B;Voice", 2.0f, false, "Voice", true},
                    HeaderCase{"ThreePieces", "A;1.9;Voice", 1.0f, false, "Voice", false},
                    HeaderCase{"VersionNotANumber", "A;x;B;Voice", 0.0f, false, "Voice", true}),
    [](const auto& info) { return info.param.name; });

TEST(DocuSaveLoad, FilenameByteSizeCountsLocalBytes)
{
    const TestDocument document;
    EXPECT_EQ(document.DSL_getFilenameByteSize(QString()), 0);
    // Eight characters give 8, so no closing zero is counted.
    EXPECT_EQ(document.DSL_getFilenameByteSize(QStringLiteral("song.T5E")), 8);
}

TEST(WorkingFolder, FollowsAbsolutePathsAndFallsBackToDocumentsOrHome)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Both variables are changed before the document is made, so that home and Documents are
    // looked up inside the temporary folder. XDG_CONFIG_HOME matters as well, because Qt reads the
    // user's folder names from a file there, and a real one could point elsewhere.
    const TestSupport::ScopedEnvironment homeVariable("HOME", home.path().toStdString());
    const TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() + "/.config").toStdString());
    TestDocument document;

    // No Documents folder: the home folder.
    document.DSL_setWorkingDirectry(QStringLiteral("relative/song.T5E"));
    // A relative path is not taken as the working folder. The answer ends in a slash, so a file
    // name can be added to it directly.
    EXPECT_EQ(document.DSL_getWorkingDirectry(), home.path() + QLatin1Char('/'));

    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents/songs")));
    // The path is absolute, but its folder does not exist, so the answer falls back; Documents is
    // there by now and goes before home.
    document.DSL_setWorkingDirectry(home.path() + QStringLiteral("/missing/song.T5E"));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), home.path() + QStringLiteral("/Documents/"));

    // song.T5E was never created: only the folder part of the path has to exist.
    document.DSL_setWorkingDirectry(home.path() + QStringLiteral("/Documents/songs/song.T5E"));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), home.path() + QStringLiteral("/Documents/songs/"));
    document.DSL_setWorkingDirectry(home.path() + QStringLiteral("/Documents/"));
    EXPECT_EQ(document.DSL_getWorkingDirectry(), home.path() + QStringLiteral("/Documents/"));

    // A folder removed since is not answered.
    document.DSL_setWorkingDirectry(home.path() + QStringLiteral("/Documents/songs/"));
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/Documents/songs")).removeRecursively());
    // The folder existed when it was set, so this answer shows that its existence is checked again
    // on each request.
    EXPECT_EQ(document.DSL_getWorkingDirectry(), home.path() + QStringLiteral("/Documents/"));

    QString path = QStringLiteral("/a/b");
    TDocuSaveLoad::DSL_pathLastCharacterSlash(path);
    EXPECT_EQ(path, QStringLiteral("/a/b/"));
    // A second call adds no second slash, so a path may go through this more than once.
    TDocuSaveLoad::DSL_pathLastCharacterSlash(path);
    EXPECT_EQ(path, QStringLiteral("/a/b/"));
    QString empty;
    TDocuSaveLoad::DSL_pathLastCharacterSlash(empty);
    EXPECT_EQ(empty, QStringLiteral("/"));
}

// The dialogue, through the seam.

class Dialogue : public testing::Test
{
protected:
    // Keeps the seam that was in place so that TearDown can put it back; a seam left behind would
    // point into a fixture that is already destroyed. The working folder is set so that suggested
    // paths lie in the temporary folder and not in the user's home.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        former = NS_Utilities::setDialogSeam(&dialogs);
        document.DSL_setWorkingDirectry(dir());
    }
    void TearDown() override { NS_Utilities::setDialogSeam(former); }

    QString dir() const { return folder.path() + QLatin1Char('/'); }
    // Hidden files are listed too, so a temporary file left by a save shows up even when its name
    // starts with a dot.
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    DialogSeam* former = nullptr;
    TestDocument document;
};

TEST_F(Dialogue, SaveAsksForAFileAndMakesItTheDocuments)
{
    // The name is typed without an extension; the filter chosen with it is type 0, so the file has
    // to become song.T5E.
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song"), kEditorFilter});
    document.dirty = true;
    EXPECT_EQ(document.DSL_save(nullptr, 0), 0);

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest& request = dialogs.fileRequests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.caption, QStringLiteral("Choose a filename to save under"));
    EXPECT_EQ(request.start, dir() + QStringLiteral("Untitled 1"));
    EXPECT_EQ(request.filter, kEditorFilter);
    // The mixin asks about overwriting itself, once the extension has been added. The dialog's own
    // question would come too early, about "song" when the file at stake is song.T5E.
    EXPECT_TRUE(request.options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialogs.boxes.empty());

    EXPECT_EQ(readFile(dir() + QStringLiteral("song.T5E")), QByteArray("new content"));
    EXPECT_EQ(document.name(), dir() + QStringLiteral("song.T5E"));
    EXPECT_TRUE(document.saved);
    EXPECT_TRUE(document.fileKnown);
    EXPECT_FALSE(document.dirty);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("song.T5E")});
}

TEST_F(Dialogue, SaveOfADocumentWithAFileWritesWithoutADialog)
{
    // The name has no registered extension and must stay as it is: an extension is added to a name
    // from the dialog, not to the file a document already has.
    document.setName(dir() + QStringLiteral("take.old"));
    document.saved = true;
    EXPECT_EQ(document.DSL_save(nullptr, 0), 0);
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_EQ(readFile(dir() + QStringLiteral("take.old")), QByteArray("new content"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("take.old")});
    EXPECT_EQ(document.savedTypes, std::vector<int>{0});
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderContents(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents[name] = readFile(folder + QLatin1Char('/') + name);
    return contents;
}

struct SaveCase
{
    const char* name;
    // The files in the folder before, each with bytes of its own.
    std::vector<const char*> files;
    // The file opened as the document (one of the files); null: an untitled document saved under `named`.
    const char* opened;
    // The name typed into the save dialog of an untitled document.
    const char* named;
    // The one file the save writes.
    const char* written;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

// Dialogue already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SaveTable : public Dialogue, public testing::WithParamInterface<SaveCase>
{
};

// The document's file is the one opened, or named, in whatever case: Ctrl+S, and the save the question
// "Save changes?" leads to when it is answered Yes (as the program's end on a signal answers it), write that
// file and no other; every other file in the folder keeps its bytes; the document, the window's title and
// the question name it. Only a name without the editor file's extension in any case gains it.
TEST_P(SaveTable, WritesTheDocumentsOwnFileAndNoOther)
{
    const SaveCase& c = GetParam();
    // Each row runs twice, once by DSL_save and once by the save-changes question. Folder and
    // document are made anew each time, so the file written in the first round cannot influence
    // the second.
    for (const bool throughTheQuestion : {false, true})
    {
        const std::string how = throughTheQuestion ? "the question answered Yes" : "Save";
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        const QString in = place.path() + QLatin1Char('/');
        // Each file holds its own name in its bytes, so a save that hits the neighbouring file
        // shows up in the comparison.
        for (const char* file : c.files)
            ASSERT_TRUE(writeFile(in + QString::fromUtf8(file), QByteArray("the bytes of ") + file));
        const std::map<QString, QByteArray> before = folderContents(place.path());
        const QString written = in + QString::fromUtf8(c.written);

        TestDocument fresh;
        // The recorder serves both rounds, so what the first one left has to go. fileAnswers needs
        // no clearing, since an answer is queued only for an untitled document and its save takes
        // it.
        dialogs.boxes.clear();
        dialogs.writeEnds.clear();
        dialogs.fileRequests.clear();
        dialogs.boxAnswers.clear();
        fresh.DSL_setWorkingDirectry(in);
        if (c.opened)
        {
            // Loading makes the file the document's own, with the spelling it was opened under, so
            // the save that follows needs no dialog.
            ASSERT_EQ(fresh.DSL_loadFile(nullptr, in + QString::fromUtf8(c.opened), 0, 0), 0) << c.name;
            ASSERT_EQ(fresh.name(), in + QString::fromUtf8(c.opened)) << c.name;
        }
        else
            dialogs.fileAnswers.push_back({in + QString::fromUtf8(c.named), kEditorFilter});
        fresh.dirty = true;
        // Taken before the save, because the question uses the name the document has at that
        // moment; for an untitled one that is "Untitled 1", not the name typed later.
        const QString documentBefore = fresh.DSL_documentName();
        if (throughTheQuestion)
        {
            dialogs.boxAnswers.push_back(QMessageBox::Yes);
            EXPECT_EQ(fresh.DSL_discardCurrentDocument(nullptr, 0), 0) << c.name << ", " << how;
            ASSERT_FALSE(dialogs.boxes.empty()) << c.name;
            EXPECT_EQ(dialogs.boxes.front().text, QStringLiteral("Save changes to %1?").arg(documentBefore))
                << c.name;
            // The question has been checked, and without it the test below for no further box
            // holds for both ways of saving.
            dialogs.boxes.erase(dialogs.boxes.begin());
        }
        else
            EXPECT_EQ(fresh.DSL_save(nullptr, 0), 0) << c.name << ", " << how;

        EXPECT_TRUE(dialogs.boxes.empty())
            << c.name << ", " << how << ": " << dialogs.boxes.front().text.toStdString();
        EXPECT_EQ(dialogs.fileRequests.size(), c.opened ? 0u : 1u) << c.name << ", " << how;
        // Starts from the folder as it was and sets a single entry, so one comparison catches a
        // lost file, a changed neighbour and a leftover temporary file.
        std::map<QString, QByteArray> expected = before;
        expected[QString::fromUtf8(c.written)] = QByteArray("new content");
        EXPECT_EQ(folderContents(place.path()), expected) << c.name << ", " << how;
        EXPECT_EQ(fresh.name(), written) << c.name << ", " << how;
        EXPECT_TRUE(fresh.saved && !fresh.dirty) << c.name << ", " << how;
        ASSERT_EQ(dialogs.writeEnds.size(), 1u) << c.name << ", " << how;
        EXPECT_EQ(dialogs.writeEnds[0], std::make_pair(written, true)) << c.name << ", " << how;
        EXPECT_EQ(fresh.savedTypes, std::vector<int>{0}) << c.name << ", " << how;
    }
}

// The rows with two spellings side by side need a file system that tells upper from lower case, or
// X.t5e and X.T5E would be one file. "song 0.5" appears twice because the way in matters: opened,
// it is written under that very name; typed into the dialog, it becomes "song 0.5.T5E" and the
// file "song 0.5" stays untouched.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveTable,
    testing::Values(
        SaveCase{"OpenedInLowerCase", {"X.t5e"}, "X.t5e", nullptr, "X.t5e"},
        SaveCase{"OpenedInUpperCase", {"X.T5E"}, "X.T5E", nullptr, "X.T5E"},
        SaveCase{"OpenedInMixedCase", {"X.T5e"}, "X.T5e", nullptr, "X.T5e"},
        SaveCase{"OpenedWithoutAnExtension", {"X"}, "X", nullptr, "X"},
        SaveCase{"OpenedInLowerCaseBesideAnotherInUpperCase", {"X.t5e", "X.T5E"}, "X.t5e", nullptr, "X.t5e"},
        SaveCase{"OpenedWithADotInTheName", {"song 0.5"}, "song 0.5", nullptr, "song 0.5"},
        SaveCase{"NamedWithoutAnExtension", {}, nullptr, "X", "X.T5E"},
        SaveCase{"NamedInLowerCaseBesideAnotherInUpperCase", {"X.T5E"}, nullptr, "X.t5e", "X.t5e"},
        SaveCase{"NamedInMixedCase", {}, nullptr, "X.T5e", "X.T5e"},
        SaveCase{"NamedWithADotInTheName", {"song 0.5"}, nullptr, "song 0.5", "song 0.5.T5E"}),
    [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

TEST_F(Dialogue, ExportThroughAnotherTypeLeavesTheDocumentAsItWas)
{
    // Only type 0 is offered by the save dialog, but the chosen filter decides.
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("export"), kAllFilter});
    document.dirty = true;
    EXPECT_EQ(document.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(document.savedTypes, std::vector<int>{2});
    EXPECT_EQ(readFile(dir() + QStringLiteral("export.T5A")), QByteArray("new content"));
    // Type 2 is not the document's own type, so the written file gives it neither a name nor a
    // clean state, and the edits still count as unsaved.
    EXPECT_EQ(document.name(), QStringLiteral("Untitled 1"));
    EXPECT_TRUE(document.dirty);
    EXPECT_FALSE(document.saved);
    EXPECT_FALSE(document.fileKnown);
}

TEST_F(Dialogue, CancelledSaveAsRestoresSavedOnlyWhenTheFileIsKnown)
{
    document.setName(dir() + QStringLiteral("song.T5E"));
    document.saved = true;
    dialogs.fileAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_saveAs(nullptr, 0), kCancelled);
    // saved was true before the call and is false after the cancel, because fileKnown, which would
    // bring it back, is not set.
    EXPECT_FALSE(document.saved);

    // The same call with fileKnown set: now the cancel must give saved back.
    document.saved = true;
    document.fileKnown = true;
    dialogs.fileAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_saveAs(nullptr, 0), kCancelled);
    EXPECT_TRUE(document.saved);
    EXPECT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(Dialogue, NoToOverwritingAsksAgainWithTheSamePath)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("song.T5E"), "old content"));
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song"), kEditorFilter});
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("other.T5E"), kEditorFilter});
    // No leads back to the file dialog and does not end the save. The second answer names a file
    // that does not exist yet, so one box answer is enough.
    dialogs.boxAnswers.push_back(QMessageBox::No);

    EXPECT_EQ(document.DSL_save(nullptr, 0), 0);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    // The second dialog starts from the first suggestion again and not from the name that was just
    // refused.
    EXPECT_EQ(dialogs.fileRequests[1].start, dialogs.fileRequests[0].start);
    EXPECT_EQ(dialogs.fileRequests[1].start, dir() + QStringLiteral("Untitled 1"));

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const ShownBox& question = dialogs.boxes[0];
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.title, QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_EQ(question.text,
              QStringLiteral("A file called %1 already exists.\r\nDo you want to overwrite it?")
                  .arg(dir() + QStringLiteral("song.T5E")));
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
    // Enter means Yes, but Escape or closing the box has to mean No, so that a file is not
    // overwritten by leaving the question.
    EXPECT_EQ(question.escapeButton, QMessageBox::No);
    EXPECT_EQ(question.fixedWidths, (std::vector<int>{100, 100}));

    EXPECT_EQ(readFile(dir() + QStringLiteral("song.T5E")), QByteArray("old content"));
    EXPECT_EQ(readFile(dir() + QStringLiteral("other.T5E")), QByteArray("new content"));
}

TEST_F(Dialogue, YesToOverwritingReplacesTheFile)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("song.T5E"), "old content"));
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song.T5E"), kEditorFilter});
    dialogs.boxAnswers.push_back(QMessageBox::Yes);
    EXPECT_EQ(document.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(readFile(dir() + QStringLiteral("song.T5E")), QByteArray("new content"));
    // The new file took the old one's place, and nothing temporary is left beside it.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("song.T5E")});
}

TEST_F(Dialogue, AFailingStreamOperationKeepsTheOldFileAndReturnsItsCode)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("song.T5E"), "old content"));
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song.T5E"), kEditorFilter});
    dialogs.boxAnswers.push_back(QMessageBox::Yes);
    // TestDocument writes its content before it answers, so the old bytes can survive only if the
    // save goes to a separate file that takes the name after success.
    document.saveAnswer = static_cast<int>(0x80000003u);

    EXPECT_EQ(document.DSL_save(nullptr, 0), static_cast<int>(0x80000003u));
    EXPECT_TRUE(document.dirty);
    EXPECT_FALSE(document.saved);
    EXPECT_EQ(readFile(dir() + QStringLiteral("song.T5E")), QByteArray("old content"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("song.T5E")}); // no temporary file left behind

    // The overwrite question comes first, so the report of the failure is the second box.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.boxes[1].text,
              QStringLiteral("'%1' save operation failed.\n").arg(dir() + QStringLiteral("song.T5E")));
    EXPECT_EQ(document.name(), QStringLiteral("Untitled 1"));
}

TEST_F(Dialogue, AFileThatCannotBeCompletedIsNotReportedAsSaved)
{
    const QString songs = dir() + QStringLiteral("songs/");
    ASSERT_TRUE(QDir().mkpath(songs));
    dialogs.fileAnswers.push_back({songs + QStringLiteral("song"), kEditorFilter});
    // The folder goes away while the document is being written, so the written file cannot take its place.
    document.duringSave = [songs] { QDir(songs).removeRecursively(); };
    // Set to false so that the check below proves that the failed save itself marks the document
    // as changed.
    document.dirty = false;

    EXPECT_EQ(document.DSL_save(nullptr, 0), kFailed);
    EXPECT_TRUE(document.dirty);
    EXPECT_FALSE(document.saved);
    EXPECT_FALSE(document.fileKnown);
    EXPECT_EQ(document.name(), QStringLiteral("Untitled 1"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Document \"%1\" not saved.").arg(songs + QStringLiteral("song.T5E")));
}

TEST_F(Dialogue, AFileThatCannotBeOpenedForWritingIsReported)
{
    const QString path = dir() + QStringLiteral("no such folder/song.T5E");
    dialogs.fileAnswers.push_back({path, kEditorFilter});
    EXPECT_EQ(document.DSL_save(nullptr, 0), kFailed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, QMessageBox::Warning);
    // Only the beginning is compared; the reason after the line break is left open here.
    EXPECT_TRUE(
        dialogs.boxes[0].text.startsWith(QStringLiteral("Could not open '%1' for writing:\r\n").arg(path)));
    // Opening the file comes before the owner's hook, so with no file to write to the document is
    // not asked for its bytes.
    EXPECT_TRUE(document.savedTypes.empty());
}

// The case as an ordinary user, in a death test's child (the test program started afresh, so none of its
// threads is lost): the test's folder becomes that user's, then `body` runs and what it answers goes to
// standard error between two marks, the folder written as "<folder>" and line ends within a line as "|".
// The child then removes the folder (the body gives back any mode it took away) and ends with code 0.
[[noreturn]] void reportAsAnOrdinaryUser(const QString& folder, const std::function<QString()>& body)
{
    // Empty on success. Otherwise the reason itself goes into the report, so the comparison in the
    // parent fails with the cause in sight.
    const std::string why = TestSupport::becomeAnOrdinaryUser(QFile::encodeName(folder).toStdString());
    QString said =
        why.empty() ? body() : QStringLiteral("not an ordinary user: ") + QString::fromStdString(why);
    // The temporary folder has a different name in each run, and the expected texts are fixed, so
    // the name has to be replaced before printing.
    said.replace(folder, QStringLiteral("<folder>")).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    std::fprintf(stderr, "report:\n%s\nend of report\n", said.toLocal8Bit().constData());
    // _Exit runs no destructors and does not promise to flush streams, so the flush and the
    // removal of the folder have to be done by hand before it.
    std::fflush(stderr);
    QDir(folder).removeRecursively();
    std::_Exit(0);
}

// Only a warning is named by its icon, since the reports expect no other kind; a different box
// shows up as a difference.
QString describe(const ShownBox& box)
{
    return (box.icon == QMessageBox::Warning ? QStringLiteral("warning: ") : QStringLiteral("other box: ")) +
           box.text;
}

// Answers the mode as four octal digits, for example 0444, or "missing" when stat fails. The mask
// 07777 drops the file type and keeps the permission bits together with the set-id and sticky
// bits.
QString modeOf(const QString& path)
{
    // The word struct is needed here because stat is also the name of the function called below,
    // which hides the type.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'));
}

// As an ordinary user (in CI the tests run as root, where a mode refuses nothing): Ctrl+S of an edited
// document whose file the user made read-only refuses it, says so, and leaves the file as it was; the
// document keeps its edits.
TEST_F(Dialogue, AFileTheUserMadeReadOnlyIsRefusedAndKeptAsItWas)
{
    // In this style the child starts the test program afresh and runs this test again up to the
    // death test. SetUp therefore makes another folder there, and the parent's path is never seen
    // in the report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = dir() + QStringLiteral("song.T5E");
    // Its body runs only in the child. What happens to the document and the dialogs there cannot
    // be checked from the parent, so the outcome is turned into text.
    const auto save = [&]
    {
        reportAsAnOrdinaryUser(
            folder.path(),
            [&]
            {
                // Done after the change of user, so that the file belongs to that user. The bytes
                // have to go in before the mode is taken down to reading.
                if (!writeFile(path, "old content") ||
                    !QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
                    return QStringLiteral("cannot make the read-only file");
                document.setName(path);
                // With a name and both file flags set, the save goes straight to the document's
                // file and asks nothing.
                document.saved = document.fileKnown = document.dirty = true;
                const int result = document.DSL_save(nullptr, 0);
                // Printed as unsigned in base 16, so kFailed reads 80000008.
                QStringList lines{QStringLiteral("result: %1").arg(static_cast<unsigned>(result), 0, 16)};
                for (const ShownBox& box : dialogs.boxes)
                    lines << describe(box);
                lines << QStringLiteral("file: ") + QString::fromLatin1(readFile(path)) + QLatin1Char(' ') +
                             modeOf(path)
                      << QStringLiteral("folder: ") + filesInFolder().join(QLatin1Char(' '))
                      << QStringLiteral("edits kept: %1").arg(document.dirty ? "yes" : "no");
                for (const auto& [written, inFile] : dialogs.writeEnds)
                    lines << QStringLiteral("write ended: %1 %2")
                                 .arg(written, inFile ? "in the file" : "in none");
                return lines.join(QLatin1Char('\n'));
            });
    };
    // The save has to return kFailed, warn once with the path and the reason, leave the old bytes
    // and mode 0444, put no other file in the folder, keep the document dirty and report a write
    // that ended in no file.
    EXPECT_EXIT(save(), testing::ExitedWithCode(0),
                testing::HasSubstr("report:\n"
                                   "result: 80000008\n"
                                   "warning: Could not open '<folder>/song.T5E' for writing:|"
                                   "Existing file <folder>/song.T5E is not writable.\n"
                                   "file: old content 0444\n"
                                   "folder: song.T5E\n"
                                   "edits kept: yes\n"
                                   "write ended: <folder>/song.T5E in none\n"
                                   "end of report\n"));
}

// As an ordinary user: a drop box (a folder the user may write into but not read) cannot be flushed after
// the new file took its name there. The file is written all the same, so the document counts as saved, with
// a warning.
TEST_F(Dialogue, AFolderThatCannotBeFlushedAfterTheRenameIsAWarningAndTheDocumentIsSaved)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString box = dir() + QStringLiteral("drop box");
    const QString path = box + QStringLiteral("/song.T5E");
    const auto save = [&]
    {
        reportAsAnOrdinaryUser(
            folder.path(),
            [&]
            {
                // Write and search permission without read: files can be created and renamed in
                // the folder, but the folder itself cannot be opened for reading, which flushing
                // it requires.
                if (!QDir().mkpath(box) || !QFile::setPermissions(box, QFile::WriteOwner | QFile::ExeOwner))
                    return QStringLiteral("cannot make the drop box");
                dialogs.fileAnswers.push_back({box + QStringLiteral("/song"), kEditorFilter});
                document.dirty = true;
                const int result = document.DSL_save(nullptr, 0);
                QStringList lines{QStringLiteral("result: %1").arg(result)};
                for (const ShownBox& shown : dialogs.boxes)
                    lines << describe(shown);
                // Reading works in spite of the folder's mode, since opening a file by its full
                // name needs only search permission on the folder.
                lines << QStringLiteral("file: ") + QString::fromLatin1(readFile(path))
                      << QStringLiteral("document: %1, %2, %3")
                             .arg(document.dirty ? "edited" : "not edited",
                                  document.saved ? "saved" : "not saved", document.name());
                for (const auto& [written, inFile] : dialogs.writeEnds)
                    lines << QStringLiteral("write ended: %1 %2")
                                 .arg(written, inFile ? "in the file" : "in none");
                // Gives read permission back, without which the folder could not be listed and so
                // not removed after the report.
                QFile::setPermissions(box, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                return lines.join(QLatin1Char('\n'));
            });
    };
    // The result is 0 and the document is named, saved and not edited in spite of the warning: the
    // new bytes already stood under their name when the flush failed.
    EXPECT_EXIT(
        save(), testing::ExitedWithCode(0),
        testing::HasSubstr("report:\n"
                           "result: 0\n"
                           "warning: Document \"<folder>/drop box/song.T5E\" saved, but its folder could "
                           "not be flushed to the disk:|Permission denied.|A power cut soon may lose the "
                           "new file.\n"
                           "file: new content\n"
                           "document: not edited, saved, <folder>/drop box/song.T5E\n"
                           "write ended: <folder>/drop box/song.T5E in the file\n"
                           "end of report\n"));
}

// Whoever runs the dialogs learns which file a save wrote, or that it wrote none: a program that saves in the
// user's place (on its end) names the file or says that the edits are in none.
TEST_F(Dialogue, TheSeamIsToldWhetherEachWriteEndedInAFile)
{
    // answer is the path as typed, without an extension; result is what DSL_save must return, and
    // written is what the seam must be told.
    struct Case
    {
        const char* name;
        QString answer;
        int saveAnswer;
        bool removeFolderDuringSave;
        int result;
        bool written;
    };
    const QString songs = dir() + QStringLiteral("songs/");
    // Trouble with the file or its folder gives kFailed, while the owner's own code comes back as
    // it is. Only the first row ends in a file.
    const Case cases[] = {
        {"written", dir() + QStringLiteral("song"), 0, false, 0, true},
        {"its folder is missing", dir() + QStringLiteral("no such folder/song"), 0, false, kFailed, false},
        {"the stream operation fails", dir() + QStringLiteral("song"), static_cast<int>(0x80000003u), false,
         static_cast<int>(0x80000003u), false},
        {"its folder goes while it is written", songs + QStringLiteral("song"), 0, true, kFailed, false},
    };
    for (const Case& c : cases)
    {
        // Repeated for each row, since the last one removes this folder while it saves.
        ASSERT_TRUE(QDir().mkpath(songs));
        TestDocument fresh;
        fresh.saveAnswer = c.saveAnswer;
        if (c.removeFolderDuringSave)
            fresh.duringSave = [songs] { QDir(songs).removeRecursively(); };
        dialogs.writeEnds.clear();
        // The third row types the same name as the first and so meets an existing file, which is
        // what the Yes is for. The answers are assigned afresh below, so one that the row before
        // did not use is dropped.
        dialogs.fileAnswers.push_back({c.answer, kEditorFilter});
        // An existing file is overwritten (Yes).
        dialogs.boxAnswers.assign({QMessageBox::Yes});
        EXPECT_EQ(fresh.DSL_save(nullptr, 0), c.result) << c.name;
        ASSERT_EQ(dialogs.writeEnds.size(), 1u) << c.name;
        // The path told to the seam is the final one with its extension, even when no file was
        // written.
        EXPECT_EQ(dialogs.writeEnds[0].first, c.answer + QStringLiteral(".T5E")) << c.name;
        EXPECT_EQ(dialogs.writeEnds[0].second, c.written) << c.name;
    }
}

TEST_F(Dialogue, TheSaveChangesQuestionSavesForgetsOrCancels)
{
    EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), 0); // not dirty: no question
    EXPECT_TRUE(dialogs.boxes.empty());

    document.dirty = true;
    document.saved = true;
    dialogs.boxAnswers.push_back(QMessageBox::Cancel);
    // Cancel keeps the edits and returns kCancelled, by which the caller knows that it must not go
    // on to replace the document.
    EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), kCancelled);
    EXPECT_TRUE(document.dirty);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const ShownBox& question = dialogs.boxes[0];
    EXPECT_EQ(question.text, QStringLiteral("Save changes to Untitled 1?"));
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
    // Leaving the box with Escape has to be the answer that changes nothing.
    EXPECT_EQ(question.escapeButton, QMessageBox::Cancel);
    EXPECT_EQ(question.fixedWidths, (std::vector<int>{100, 100, 100}));

    dialogs.boxAnswers.push_back(QMessageBox::No);
    // No returns 0 as well, so the caller may go on; both flags are cleared because the edits have
    // been given up.
    EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), 0);
    EXPECT_FALSE(document.dirty);
    EXPECT_FALSE(document.saved);

    // saved has been false since the No above, so Yes leads through the file dialog and needs a
    // file answer too.
    document.dirty = true;
    dialogs.boxAnswers.push_back(QMessageBox::Yes);
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("kept"), kEditorFilter});
    EXPECT_EQ(document.DSL_discardCurrentDocument(nullptr, 0), 0);
    EXPECT_EQ(readFile(dir() + QStringLiteral("kept.T5E")), QByteArray("new content"));
    EXPECT_FALSE(document.dirty);
}

TEST_F(Dialogue, LoadReadsTheChosenFileAsTheDocument)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("song.T5E"), "song bytes"));
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song.T5E"), kEditorFilter});
    EXPECT_EQ(document.DSL_load(nullptr, 0), 0);

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest& request = dialogs.fileRequests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.caption, QStringLiteral("Choose a document to load"));
    // The dialog opens in the working folder that SetUp chose. It offers all registered types,
    // whereas the save dialog offers type 0 only.
    EXPECT_EQ(request.start, dir());
    EXPECT_EQ(request.filter, document.DSL_prompt());

    EXPECT_EQ(document.testedTypes, std::vector<int>{0});
    EXPECT_EQ(document.erasedTypes, std::vector<int>{0});
    EXPECT_EQ(document.loaded, QByteArray("song bytes")); // read from the start after the test
    EXPECT_EQ(document.name(), dir() + QStringLiteral("song.T5E"));
    EXPECT_TRUE(document.saved);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(Dialogue, LoadThroughTheSecondFilterImportsWithoutRenamingTheDocument)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("multi.D7E"), "multi bytes"));
    document.setName(dir() + QStringLiteral("mine.T5E"));
    document.saved = true;
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("multi.D7E"), kMultiFilter});
    EXPECT_EQ(document.DSL_load(nullptr, 0), 0);
    // A type other than 0 is brought into the open document, so that document must not be erased.
    EXPECT_TRUE(document.erasedTypes.empty());
    EXPECT_EQ(document.loadedTypes, std::vector<int>{1});
    EXPECT_EQ(document.loaded, QByteArray("multi bytes"));
    // An unnamed document with the imported changes: the import does not name it after the file.
    EXPECT_NE(document.name(), dir() + QStringLiteral("multi.D7E"));
    EXPECT_NE(document.name(), dir() + QStringLiteral("mine.T5E"));
    EXPECT_FALSE(document.saved);
    EXPECT_TRUE(document.dirty);
}

// The kind of a file chosen to load is its name's: a multi-part file typed under the editor files' filter
// (the default) is loaded as one, and so on in either case; a name without an extension of a kind is the
// filter's.
TEST_F(Dialogue, LoadTakesTheKindFromTheNameAndFromTheFilterOnlyForANameWithoutOne)
{
    // Where the name has a kind, it wins: song.T5E under the multi-part filter is 0. The two
    // "noext" rows use the same name, so only the filter makes the difference, and "song 0.5"
    // shows that a dot alone does not give a name a kind.
    const std::tuple<const char*, QString, int> rows[] = {
        {"multi.D7E", kEditorFilter, 1}, {"multi.d7e", kEditorFilter, 1}, {"all.t5a", kEditorFilter, 2},
        {"song.T5E", kMultiFilter, 0},   {"noext", kMultiFilter, 1},      {"noext", kEditorFilter, 0},
        {"song 0.5", kAllFilter, 2}};
    // The rows share one document, and an import leaves it dirty, so a later row may meet the
    // save-changes question. No answer is queued for it; it gets Ok, and the load must still go
    // on.
    for (const auto& [name, filter, type] : rows)
    {
        SCOPED_TRACE(name);
        const QString path = dir() + QString::fromUtf8(name);
        ASSERT_TRUE(writeFile(path, "bytes"));
        document.loadedTypes.clear();
        dialogs.fileAnswers.push_back({path, filter});
        EXPECT_EQ(document.DSL_load(nullptr, 0), 0);
        EXPECT_EQ(document.loadedTypes, std::vector<int>{type});
        EXPECT_EQ(document.loaded, QByteArray("bytes"));
    }
}

TEST_F(Dialogue, LoadOpensAChosenFileWhoseExtensionIsInLowerCase)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("song.t5e"), "lower"));
    dialogs.fileAnswers.push_back({dir() + QStringLiteral("song.t5e"), kEditorFilter});
    EXPECT_EQ(document.DSL_load(nullptr, 0), 0);
    EXPECT_EQ(document.loaded, QByteArray("lower"));
    // The name keeps the spelling of the chosen file, so a later save goes back to song.t5e and
    // creates no song.T5E beside it.
    EXPECT_EQ(document.name(), dir() + QStringLiteral("song.t5e"));
}

TEST_F(Dialogue, CancelledLoadKeepsTheDirtyStateOfAnUnsavedDocument)
{
    document.dirty = true;
    // No gives the changes up only for the sake of the load. When the load is then cancelled, the
    // old document is still open, so dirty has to come back, or the edits could later be lost
    // without a question.
    dialogs.boxAnswers.push_back(QMessageBox::No); // forget the changes
    dialogs.fileAnswers.push_back({QString(), QString()});
    EXPECT_EQ(document.DSL_load(nullptr, 0), kCancelled);
    EXPECT_TRUE(document.dirty);
    EXPECT_TRUE(document.erasedTypes.empty());

    dialogs.boxAnswers.push_back(QMessageBox::Cancel);
    EXPECT_EQ(document.DSL_load(nullptr, 0), kCancelled);
    EXPECT_EQ(dialogs.fileRequests.size(), 1u); // no dialog after Cancel
}

struct RefusedLoad
{
    const char* name;
    const char* file;    // written into the folder; null: the file does not exist
    int loadTestAnswer;  // the owner's DSL_loadTest
    int loadAnswer;      // the owner's DSL_loadViaStream
    const char* refusal; // the owner's reason
    int result;
    const char* reason; // in the box
    bool loaded;        // the owner was asked to load
};

class RefusedLoads : public Dialogue, public testing::WithParamInterface<RefusedLoad>
{
};

TEST_P(RefusedLoads, LeaveTheDocumentAsItWasAndSayWhyInOneBox)
{
    const RefusedLoad& row = GetParam();
    const QString path = dir() + QStringLiteral("song.T5E");
    if (row.file)
        ASSERT_TRUE(writeFile(path, row.file));
    // A named document with a file and new edits, so that the loss of its name or of either flag
    // would show.
    document.setName(dir() + QStringLiteral("mine.T5E"));
    document.saved = true;
    document.dirty = true;
    document.loadTestAnswer = row.loadTestAnswer;
    document.loadAnswer = row.loadAnswer;
    document.loadRefusal = QString::fromUtf8(row.refusal);
    dialogs.boxAnswers.push_back(QMessageBox::No); // the changes are not saved before the load
    dialogs.fileAnswers.push_back({path, kEditorFilter});

    EXPECT_EQ(document.DSL_load(nullptr, 0), row.result);
    // In the rows where this is 1, the owner refuses only after it was handed the file, yet the
    // erase hook is expected not to have run. The mixin therefore erases the old document only
    // after a load that succeeded, and an owner that refuses has to leave its own data alone.
    EXPECT_EQ(document.loadedTypes.size(), row.loaded ? 1u : 0u);
    // Nothing of the document went: its name, its changes and its file.
    EXPECT_TRUE(document.erasedTypes.empty());
    EXPECT_EQ(document.name(), dir() + QStringLiteral("mine.T5E"));
    EXPECT_TRUE(document.dirty);
    EXPECT_TRUE(document.saved);
    // The save-changes question, then one box that names the file and the reason.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    const ShownBox& box = dialogs.boxes[1];
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title, QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_EQ(box.text, QStringLiteral("\"%1\" was not opened: %2.\n\nThe open document is unchanged.")
                            .arg(path, QString::fromUtf8(row.reason)));
    // The reason can still be read after the box has gone, in the same words.
    EXPECT_EQ(document.DSL_loadFailureReason(), QString::fromUtf8(row.reason));
}

// The rows follow a load step by step: no file, a file turned away by DSL_loadTest, then one
// refused by DSL_loadViaStream with a reason and one without. In the last, the empty reason is
// replaced by "the file could not be read", while the owner's code 0x80000003 is still returned
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLoads,
    testing::Values(RefusedLoad{"Missing", nullptr, 0, 0, "", kFailed, "the file does not exist", false},
                    RefusedLoad{"OfAnotherKind", "other kind", 1, 0, "", kFailed,
                                "it holds a different kind of data", false},
                    RefusedLoad{"RefusedByTheOwner", "cut", 0, kFailed, "the file is cut short", kFailed,
                                "the file is cut short", true},
                    RefusedLoad{"TheOwnersOwnCode", "broken", 0, static_cast<int>(0x80000003u), "",
                                static_cast<int>(0x80000003u), "the file could not be read", true}),
    [](const testing::TestParamInfo<RefusedLoad>& info) { return info.param.name; });

TEST_F(Dialogue, AFileThatCannotBeOpenedSaysWhy)
{
    // A folder with an editor file's name is there but cannot be read as a file.
    const QString path = dir() + QStringLiteral("folder.T5E");
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(document.DSL_loadFile(nullptr, path, 0, 0), kFailed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // Only the beginning is compared; what stands in the brackets is left open.
    EXPECT_TRUE(document.DSL_loadFailureReason().startsWith(QStringLiteral("it cannot be read (")))
        << document.DSL_loadFailureReason().toStdString();
    EXPECT_TRUE(document.loadedTypes.empty());
}

TEST(DocuSaveLoad, WithoutRegisteredTypesSaveAndLoadFail)
{
    // Registers no type and does without DSL_loadTest, which shows that an owner need not override
    // that hook.
    class Bare final : public TDocuSaveLoad
    {
    public:
        QString DSL_moduleName() const override { return QString(); }
        int DSL_newSession() override { return 0; }
        int DSL_saveViaStream(QDataStream&, int) override { return 0; }
        int DSL_loadViaStream(QDataStream&, int) override { return 0; }
        void DSL_eraseCurrentDocument(int) override {}
        void DSL_updateDocumentStatus(QString&) override {}
        const char* DSL_hostAppName() const override { return ""; }
    } bare;
    // With no types there is nothing to save or load as. This test installs no scripted dialogs,
    // so both calls have to fail without waiting for a user.
    EXPECT_EQ(bare.DSL_save(nullptr, 0), kFailed);
    EXPECT_EQ(bare.DSL_load(nullptr, 0), kFailed);
    EXPECT_EQ(bare.DSL_defaultExt(), QString());
    EXPECT_EQ(bare.DSL_documentKind(), QString());
}

} // namespace

} // namespace docu_save_load_test
