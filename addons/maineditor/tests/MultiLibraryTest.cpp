// The multi library on a memory API of its own (offline, no main window) that names 128 user multis and
// records the multi changes and undo flushes the panel asks for.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "library/LibraryList.h"
#include "library/LibraryMulti.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "widgets/Captions.h"

namespace MultiLibraryTest
{

// Overrides the calls the tests count or feed and leaves the rest to R7QIMemAPI. Multi changes and
// bulk requests end here as recorded values, so a test can compare exactly what the panel asked
// for.
class MultiMemAPI : public R7QIMemAPI
{
public:
    MultiMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        // The editor object is checked because it may be null; with dialogs switched off no box
        // can stop an unattended run.
        if (R7QQObject* editor = editorObject())
            editor->setShowDialogs(false);
    }
    int MAPI_getMultiList(QMap<unsigned int, QString>& multis) override
    {
        multis.clear();
        // Keys count from 0 and the names are padded to three digits, so key 5 becomes "Multi
        // 005". With count at 0 the loop adds nothing and the map stays empty.
        for (unsigned int n = 0; n < count; ++n)
            multis.insert(n, QStringLiteral("Multi %1").arg(n, 3, 10, QLatin1Char('0')));
        return 0;
    }
    int MAPI_multiChange(unsigned int multi) override
    {
        sent.push_back(multi);
        return 0;
    }
    int MAPI_flushUndoBuffers() override
    {
        ++undoFlushes;
        // Unlike the two overrides that only record, this one still runs the real flush after
        // counting it.
        return R7QIMemAPI::MAPI_flushUndoBuffers();
    }
    using R7QIMemAPI::MAPI_prepareBulk;
    // The using line keeps the base class's other overloads of this name callable, which this
    // override would otherwise hide. The type is stored as a plain int so that it compares with a
    // number.
    int MAPI_prepareBulk(Bulk::BulkType type) override
    {
        bulks.push_back(int(type));
        return 0;
    }
    // The request leaves for no instrument; the test ends the bulk itself.
    int MAPI_requestNextBulk() override
    {
        ++requests;
        return 0;
    }
    // Read anew at each request for the list, so a test can change it between two requests and
    // tell from the size whether the panel asked again.
    unsigned int count = 128;
    std::vector<int> bulks;
    int requests = 0;
    std::vector<unsigned int> sent;
    int undoFlushes = 0;
};

// Handling one event can post another, so three rounds are run; the fixed number also ends when
// something keeps posting.
void settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

class MultiLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new MultiMemAPI();
        // Parameter 220/3 holds the current multi. It is set to 17 before the panel exists, so the
        // first opening already finds its cursor position there.
        api->MAPI_setIndParam(220, 3, 0, 17, api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
        panel = new LibraryMulti(nullptr, nullptr);
        panel->resize(515, 540);
        panel->initialize(api);
    }
    void TearDown() override
    {
        // The panel was initialized with the memory API, so it goes first. Events still queued are
        // then run before the server reference is given back.
        delete panel;
        api->Release();
        settle();
        if (server)
            server->release();
    }
    // An opening as the main window makes it.
    void open()
    {
        panel->createList();
        panel->show();
        settle();
    }
    // Calls programChange by its name through the meta-object; panel and test share a thread, so
    // it has run by the time this returns.
    void commit(int index) { QMetaObject::invokeMethod(panel, "programChange", Q_ARG(int, index)); }
    CLibraryList* list() const { return panel->listView; }

    CAppServer* server = nullptr;
    MultiMemAPI* api = nullptr;
    LibraryMulti* panel = nullptr;
};

TEST_F(MultiLibraryTest, OpeningShowsOneOpenFolderWithTheCursorOnTheCurrentMulti)
{
    open();
    ASSERT_EQ(list()->items().size(), 128);
    ASSERT_EQ(list()->folders().size(), 1);
    EXPECT_EQ(list()->folders()[0].name, QStringLiteral("User"));
    EXPECT_TRUE(list()->folders()[0].open);
    EXPECT_EQ(list()->getCursorItem(), 17);
    // The text shows the number counted from 1, then bank and place in banks of 16: 17 / 16 = 1
    // gives B, 17 % 16 + 1 = 2 gives 02. Index 127 gives 7 and 16, so H-16.
    EXPECT_EQ(list()->item(17)->subTexts, QStringList{QStringLiteral("18  (B-02)")});
    EXPECT_EQ(list()->item(0)->subTexts, QStringList{QStringLiteral("1  (A-01)")});
    EXPECT_EQ(list()->item(16)->subTexts, QStringList{QStringLiteral("17  (B-01)")});
    EXPECT_EQ(list()->item(127)->subTexts, QStringList{QStringLiteral("128  (H-16)")});
    // Placing the cursor on the current multi does not count as a choice by the user.
    EXPECT_FALSE(panel->committed);
    EXPECT_TRUE(api->sent.empty());
}

TEST_F(MultiLibraryTest, OkSendsTheCommittedMultiAndDropsTheUndoHistoryCancelSendsNothing)
{
    open();
    commit(5);
    EXPECT_TRUE(api->sent.empty()) << "nothing before OK";
    panel->decideClose();
    EXPECT_EQ(api->sent, std::vector<unsigned int>{5});
    EXPECT_EQ(api->undoFlushes, 1);

    // The records of the first opening are kept, so an unchanged single entry and flush count show
    // that Cancel added nothing.
    open();
    commit(9);
    panel->cancelClose();
    EXPECT_EQ(api->sent, std::vector<unsigned int>{5});
    EXPECT_EQ(api->undoFlushes, 1);
}

TEST_F(MultiLibraryTest, AChoiceDoesNotOutliveItsOpening)
{
    open();
    commit(5);
    panel->cancelClose();
    open();
    EXPECT_FALSE(panel->committed);
    // OK without a choice made in this opening sends no multi and leaves the undo history alone.
    panel->decideClose();
    EXPECT_TRUE(api->sent.empty());
    EXPECT_EQ(api->undoFlushes, 0);
}

TEST_F(MultiLibraryTest, AKeyboardMoveConfirmedWithinTheCommitDelayIsTheMultiSent)
{
    open();
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_FALSE(panel->committed) << "the commit waits for its delay";
    // No events are run between the key and OK, so the delayed commit cannot have fired;
    // decideClose must itself take the cursor's new place, 17 + 1 = 18.
    panel->decideClose();
    EXPECT_EQ(api->sent, std::vector<unsigned int>{18});
}

TEST_F(MultiLibraryTest, TheSearchB0ShowsMultis16To24)
{
    open();
    panel->searchWord->setText(QStringLiteral("B-0"));
    std::vector<int> shown;
    const QList<CLibraryList::Item>& items = list()->items();
    // Items the search rejects stay in the list with visible cleared, so the indices still equal
    // the multi numbers.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].visible)
            shown.push_back(i);
    // B-01 to B-09 are indices 16 to 24; index 25 reads B-10 and no longer contains "B-0". The
    // extra parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(shown, (std::vector<int>{16, 17, 18, 19, 20, 21, 22, 23, 24}));
}

// The multi library hides the view and favourites switches, and their words with them; the search field
// keeps its caption.
TEST_F(MultiLibraryTest, OnlyTheSearchFieldIsCaptioned)
{
    open();
    const NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::of(panel);
    ASSERT_NE(layer, nullptr);
    QStringList shown;
    for (const NS_Widgets::CCaptionLayer::Placed& caption : layer->placed())
        if (NS_Widgets::CCaptionLayer::isShown(caption, panel))
            shown << caption.text;
    EXPECT_EQ(shown, QStringList{QStringLiteral("SEARCH")});
}

TEST_F(MultiLibraryTest, GoingOfflineClosesTheOpenPanelWithoutAChange)
{
    open();
    commit(9);
    // The value 2 stands for online and 0 for offline. Going online first, with the panel still
    // visible, shows that it is the drop to 0 that closes it.
    api->MAPI_setIndParam(220, 4, 0, 2, api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    settle();
    ASSERT_TRUE(panel->isVisible());
    api->MAPI_setIndParam(220, 4, 0, 0, api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(api->sent.empty());
}

TEST_F(MultiLibraryTest, WithoutMultisTheListIsEmptyAndOkSendsNothing)
{
    api->count = 0;
    open();
    EXPECT_TRUE(list()->items().isEmpty());
    EXPECT_EQ(list()->getCursorItem(), -1);
    // Index 0 lies outside the empty list, so even a commit followed by OK must not send a multi.
    commit(0);
    panel->decideClose();
    EXPECT_TRUE(api->sent.empty());
}

TEST_F(MultiLibraryTest, RefreshAsksForTheMultiNamesAndRebuildsOnceWhenItsBulkEnds)
{
    open();
    panel->searchWord->setText(QStringLiteral("B-0"));
    panel->buttonRefresh->click();
    EXPECT_TRUE(panel->buttonRefresh->isHidden());
    EXPECT_EQ(api->bulks, std::vector<int>{14});
    EXPECT_EQ(api->requests, 1);
    // The list shrinks before the bulk ends, so 20 entries prove a rebuild after bulkEnd. Multi 17
    // still exists among them, so the cursor can stay.
    api->count = 20;
    emit api->editorObject()->bulkEnd(false);
    settle();
    EXPECT_EQ(panel->multiNumbers.size(), 20);
    EXPECT_EQ(list()->getCursorItem(), 17);
    EXPECT_EQ(list()->searchWord(), QStringLiteral("B-0")) << "the search stays";
    EXPECT_FALSE(panel->buttonRefresh->isHidden());
    // A later bulk of another part of the editor leaves the list alone.
    api->count = 5;
    emit api->editorObject()->bulkEnd(true);
    settle();
    EXPECT_EQ(panel->multiNumbers.size(), 20);
}

} // namespace MultiLibraryTest
