/*
 * Checks how a help document is found, opened and reported missing, using temporary folders in
 * place of an installation. The fixture points the installation root at one of them through an
 * environment variable, sets the locale to Japanese and installs a launcher and a dialog seam that
 * only record. A test places empty files, calls a help function and then compares the paths given
 * to the launcher and the texts of the warnings. Launcher, seam and locale are shared settings, so
 * TearDown puts the former ones back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>

#include <vector>

#include "platform/testsupport/Environment.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/Help.h"

namespace help_test
{

namespace
{

using namespace NS_Utilities;

class RecordingLauncher final : public DocumentLauncher
{
public:
    // The path is noted before the outcome is decided, so a document that failed to open is also
    // in the list. The attempt number is the length of the list, so clearing the list starts the
    // count again.
    OSStatus openDocument(const QString& path) override
    {
        opened.push_back(path);
        return opened.size() == failAt ? answerOnFailure : kNoErr;
    }
    std::vector<QString> opened;
    size_t failAt = 0; // 1-based; 0 never fails
    OSStatus answerOnFailure = kLaunchFailedErr;
};

class WarningSeam final : public DialogSeam
{
public:
    // Appends instead of overwriting, so the tests can also tell how many warnings came up.
    int execMessageBox(QMessageBox& box) override
    {
        icons.push_back(box.icon());
        titles.push_back(box.windowTitle());
        texts.push_back(box.text());
        return QMessageBox::Ok;
    }
    std::vector<QMessageBox::Icon> icons;
    std::vector<QString> titles;
    std::vector<QString> texts;
};

class Help : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid() && other.isValid());
        formerLauncher = setDocumentLauncher(&launcher);
        formerSeam = setDialogSeam(&seam);
        // Fixes the user's language, so the choice between Japanese and English does not depend on
        // the machine running the test.
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    }
    void TearDown() override
    {
        QLocale::setDefault(formerLocale);
        setDialogSeam(formerSeam);
        setDocumentLauncher(formerLauncher);
    }

    // Ends in a slash, so a language folder and file name can be added directly.
    QString resources() const { return root.path() + QStringLiteral("/share/korvel-vst/Tarnlow AB/"); }
    // Creates the missing folders and an empty file, which is enough because the tests never read
    // a document. False means that the folder or the file could not be made.
    static bool place(const QString& path)
    {
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
    }

    // Must stay declared above the variable that is initialised with its path.
    QTemporaryDir root;
    QTemporaryDir other;
    TestSupport::ScopedEnvironment rootVariable{"TARNLOW_ROOT", root.path().toStdString()};
    RecordingLauncher launcher;
    WarningSeam seam;
    DocumentLauncher* formerLauncher = nullptr;
    DialogSeam* formerSeam = nullptr;
    // A default-constructed QLocale takes the default of that moment, which is still the one in
    // force before SetUp changes it.
    QLocale formerLocale;
};

TEST_F(Help, OpensTheEnglishDocumentWhenThereIsNoneInTheUsersLanguage)
{
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Manual.pdf")));
    ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("Manual.pdf"), nullptr);
    EXPECT_EQ(launcher.opened, std::vector<QString>{resources() + QStringLiteral("English/Manual.pdf")});
    EXPECT_TRUE(seam.texts.empty());
}

// Both documents exist here, so the path opened shows the order of preference and that only one of
// them is opened.
TEST_F(Help, PrefersTheDocumentInTheUsersLanguage)
{
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Manual.pdf")));
    ASSERT_TRUE(place(resources() + QStringLiteral("Japanese/Manual.pdf")));
    ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("Manual.pdf"), nullptr);
    EXPECT_EQ(launcher.opened, std::vector<QString>{resources() + QStringLiteral("Japanese/Manual.pdf")});
}

// A known identifier leads to the folder registered for it; an unknown one is no error and falls
// back to the main resources. Both searches end at English, as neither place has a Japanese
// document.
TEST_F(Help, SearchesARegisteredBundleAndTheMainResourcesForAnUnknownOne)
{
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Manual.pdf")));
    ASSERT_TRUE(place(other.path() + QStringLiteral("/English/Manual.pdf")));
    ASSERT_TRUE(registerBundle(QStringLiteral("com.example.other"), other.path()));

    QString known = QStringLiteral("com.example.other");
    ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("Manual.pdf"), &known);
    QString unknown = QStringLiteral("com.example.nobody");
    ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("Manual.pdf"), &unknown);
    // Takes the entry out again, as its folder is deleted with the fixture.
    unregisterBundle(known);

    EXPECT_EQ(launcher.opened, (std::vector<QString>{other.path() + QStringLiteral("/English/Manual.pdf"),
                                                     resources() + QStringLiteral("English/Manual.pdf")}));
}

TEST_F(Help, AMissingDocumentIsSaidToBeNotInstalledWithThePlaceItWouldHave)
{
    ShowHelpDocumentation(QStringLiteral("Tarnlow Help"), nullptr, QStringLiteral("Manual.pdf"), nullptr);
    EXPECT_TRUE(launcher.opened.empty());
    ASSERT_EQ(seam.texts.size(), 1u);
    EXPECT_EQ(seam.icons[0], QMessageBox::Warning);
    EXPECT_EQ(seam.titles[0], QStringLiteral("Tarnlow Help"));
    // The place named is the English one, although the user's language is Japanese.
    EXPECT_EQ(seam.texts[0],
              QStringLiteral("No help document \"Manual.pdf\" is installed.\r\nIt would be \"%1\".")
                  .arg(resources() + QStringLiteral("English/Manual.pdf")));

    // Found but not opened: the warning names the path.
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Manual.pdf")));
    // Nothing has reached the launcher so far, so the next attempt is the first and fails.
    launcher.failAt = 1;
    ShowHelpDocumentation(QStringLiteral("Tarnlow Help"), nullptr, QStringLiteral("Manual.pdf"), nullptr);
    ASSERT_EQ(seam.texts.size(), 2u);
    EXPECT_EQ(seam.texts[1],
              QStringLiteral("Failed to load \"%1\" help document.\r\nPlease try re-installing the package.")
                  .arg(resources() + QStringLiteral("English/Manual.pdf")));
}

// The file is looked for before the launcher is asked, so a missing one gives false and leaves the
// list empty.
TEST_F(Help, LaunchHelpSystemOpensOnlyAnExistingFile)
{
    EXPECT_FALSE(LaunchHelpSystem(resources() + QStringLiteral("English/None.pdf"), nullptr));
    EXPECT_TRUE(launcher.opened.empty());
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Guide.pdf")));
    EXPECT_TRUE(LaunchHelpSystem(resources() + QStringLiteral("English/Guide.pdf"), nullptr));
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST_F(Help, FinderLaunchOpensTheFilesInOrderUntilOneFails)
{
    FSRef files[3] = {{QStringLiteral("/a.pdf")}, {QStringLiteral("/b.pdf")}, {QStringLiteral("/c.pdf")}};
    // A count of 0 is refused even with files at hand. A negative count with files is answered
    // with kNoErr but opens nothing, and a null list is refused for any count tried here.
    EXPECT_EQ(FinderLaunch(0, files), kParamErr);
    EXPECT_EQ(FinderLaunch(-1, nullptr), kParamErr);
    EXPECT_EQ(FinderLaunch(-1, files), kNoErr);
    EXPECT_EQ(FinderLaunch(2, nullptr), kParamErr);
    EXPECT_TRUE(launcher.opened.empty());

    EXPECT_EQ(FinderLaunch(3, files), kNoErr);
    EXPECT_EQ(launcher.opened.size(), 3u);

    launcher.opened.clear();
    // The second attempt fails: b.pdf is listed because it was tried, c.pdf is not because the run
    // stops there, and the launcher's own error is returned.
    launcher.failAt = 2;
    EXPECT_EQ(FinderLaunch(3, files), kLaunchFailedErr);
    EXPECT_EQ(launcher.opened, (std::vector<QString>{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));

    launcher.opened.clear();
    launcher.failAt = 0;
    // An entry without a path ends the run with kFileNotFoundErr and never reaches the launcher.
    // The file before it has been opened by then and stays so.
    FSRef withoutPath[2] = {{QStringLiteral("/a.pdf")}, {QString()}};
    EXPECT_EQ(FinderLaunch(2, withoutPath), kFileNotFoundErr);
    EXPECT_EQ(launcher.opened.size(), 1u);
}

// The support folder lies under lib, while the documents lie under share. Passing a string to the
// call does not change the answer.
TEST_F(Help, ModuleLocationIsTheSupportFolder)
{
    EXPECT_EQ(moduleLocation(), root.path() + QStringLiteral("/lib/korvel-vst/Tarnlow AB/"));
    QString unused;
    EXPECT_EQ(moduleLocation(&unused), moduleLocation());
}

TEST_F(Help, SearchFileUrlLooksInOneLocalization)
{
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Manual.pdf")));
    EXPECT_EQ(searchFileURL("English", resources(), QStringLiteral("Manual.pdf")),
              QUrl::fromLocalFile(resources() + QStringLiteral("English/Manual.pdf")));
    // There is no fallback to English at this level: a language without the document gives an
    // empty URL, and the caller has to try the next one.
    EXPECT_TRUE(searchFileURL("Japanese", resources(), QStringLiteral("Manual.pdf")).isEmpty());
    // Placing a file inside creates the folder itself, which must not be taken for a document of
    // that name.
    ASSERT_TRUE(place(resources() + QStringLiteral("English/Folder/inside.pdf")));
    EXPECT_TRUE(searchFileURL("English", resources(), QStringLiteral("Folder")).isEmpty());
}

} // namespace

} // namespace help_test
