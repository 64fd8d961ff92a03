// The store dialogs over the editor's own memory API (the core and its factory content behind it): the voice
// store's edit flags and undo history, the mixing store's message to an online instrument, the closing
// offline and on an instrument mode change, and the places of the factory content's voice list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>

#include <mutex>
#include <vector>

#include "ImportStoreTestSupport.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace StoreRealMemAPITest
{
using Bytes = std::vector<unsigned char>;

// The editor's active sensing: a request for the parameter 70 00 06, which the editor sends on its own timer
// while the instrument is online, whatever a dialog does.
bool isActiveSensing(const unsigned char* bytes, int length)
{
    return length == 9 && bytes[2] == 0x30 && bytes[5] == 0x70 && bytes[6] == 0x00 && bytes[7] == 0x06;
}

// The instrument's port: records what the editor writes (but its active sensing, which a slow machine may
// send at any moment) and answers a multi store at once, as an instrument that stored the mixing would.
class InstrumentPort final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        if (!isActiveSensing(bytes, length))
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_written.emplace_back(bytes, bytes + length);
        }
        if (api && length > 7 && bytes[5] == 0x70 && bytes[6] == 0x00 && bytes[7] == 0x09)
            api->receiveMultiStore();
        return true;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    std::vector<Bytes> written() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_written.clear();
    }

    R7QIMemAPI* api = nullptr;

private:
    mutable std::mutex m_mutex; // guards m_written
    std::vector<Bytes> m_written;
};

class StoreOverTheRealMemAPI : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = AddOnTesting::makeProductMemAPI();
        ASSERT_NE(api, nullptr);
        prefs.values[0] = 0; // device number 0
        device.api = api;
        ASSERT_EQ(api->MAPI_associate(&base, &prefs, 0, nullptr), 0);
        ASSERT_EQ(api->MAPI_associate(&device, &prefs, 1, nullptr), 0);
        api->setStoreMultiTimeout(2000);
    }
    void TearDown() override
    {
        ImportStoreTestSupport::flushEvents();
        if (api)
        {
            (void)api->MAPI_associate(nullptr, nullptr, 1, nullptr);
            (void)api->MAPI_associate(nullptr, nullptr, 0, nullptr);
            api->Release();
        }
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }

    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, api->MAPI_dirtyAllFlags(nullptr),
                                        IMemAPI::ePostUpdate),
                  0);
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }

    template <class T> QPointer<ImportStoreIEditorExtensions<T>> open()
    {
        QPointer<ImportStoreIEditorExtensions<T>> window =
            new ImportStoreIEditorExtensions<T>(nullptr, nullptr);
        window->EX_postInitialize(api);
        window->show();
        return window;
    }

    CAppServer* server = nullptr;
    R7QIMemAPI* api = nullptr;
    ImportStoreTestSupport::MapPrefs prefs;
    InstrumentPort base;
    InstrumentPort device;
};

// Multi mode, part 4 selected: the voice is stored with that part's number; afterwards the part is no longer
// marked as edited, the document is, and nothing is left to undo.
TEST_F(StoreOverTheRealMemAPI, AVoiceStoreClearsThePartsEditMarkMarksTheDocumentAndEmptiesUndo)
{
    ASSERT_FALSE(api->MAPI_isVoiceMode());
    set(220, 9, 0, 4);
    set(48, 1, 4, 63); // Normal User 1, place 3
    set(48, 2, 4, 8);
    set(48, 3, 4, 3);
    QPointer<ImportStoreIEditorExtensions<StoreVoice>> window = open<StoreVoice>();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->storePart(), 4);
    ASSERT_EQ(window->bankList()->libraryList()->getCursorItem(), 3);
    // A name typed and committed is an undoable edit of the part's voice.
    window->storeNameEdit->setText(QStringLiteral("Stored Name"));
    set(219, 4, 4, 1);
    set(219, 1, 0, 0);
    ASSERT_EQ(api->MAPI_canUndoRedo(true), 0) << "the name edit can be undone";

    window->btnStore->click();
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(get(219, 4, 4), 0);
    EXPECT_EQ(get(219, 1, 0), 1);
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0) << "nothing is left to undo";
    EXPECT_NE(api->MAPI_canUndoRedo(false), 0) << "nothing is left to redo";
    // The stored voice is selected on its part.
    EXPECT_EQ(get(48, 1, 4), 63);
    EXPECT_EQ(get(48, 2, 4), 8);
    EXPECT_EQ(get(48, 3, 4), 3);
}

TEST_F(StoreOverTheRealMemAPI, TheMixingStoreSendsTheStoreOfMixing5ToAnOnlineInstrument)
{
    // The factory content holds no stored mixing: eight are stored from the edited one.
    R7QAssistant* product = api->MAPI_getR7QAssistant();
    ASSERT_NE(product, nullptr);
    for (int number = 0; number < 8; ++number)
        ASSERT_TRUE(product->copySong(0, number)) << number;
    set(220, 4, 0, 2);
    set(220, 3, 0, 5);
    QPointer<ImportStoreIEditorExtensions<StoreMixing>> window = open<StoreMixing>();
    ASSERT_FALSE(window.isNull());
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(window->bankList()->libraryList()->getCursorItem(), 5)
        << window->bankList()->libraryList()->items().size() << " mixings, current " << get(220, 3, 0);
    device.clear();
    window->btnStore->click();
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(device.written(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x05, 0xF7}}));
}

TEST_F(StoreOverTheRealMemAPI, TheMixingStoreClosesAtOnceOffline)
{
    set(220, 4, 0, 0);
    QPointer<ImportStoreIEditorExtensions<StoreMixing>> window = open<StoreMixing>();
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(device.written().empty());
}

TEST_F(StoreOverTheRealMemAPI, AnInstrumentModeChangeClosesEitherDialog)
{
    set(220, 4, 0, 2);
    QPointer<ImportStoreIEditorExtensions<StoreVoice>> voice = open<StoreVoice>();
    QPointer<ImportStoreIEditorExtensions<StoreMixing>> mixing = open<StoreMixing>();
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(voice.isNull());
    ASSERT_FALSE(mixing.isNull());
    const int mode = get(220, 2, 0);
    set(220, 2, 0, mode == 0 ? 5 : 0);
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(voice.isNull());
    EXPECT_TRUE(mixing.isNull());
}

// The factory content's voice list: a drum voice of "Drum User" lists that bank alone, and its last place
// reads 32 (B-16).
TEST_F(StoreOverTheRealMemAPI, TheLastDrumUserPlaceReads32B16)
{
    set(220, 9, 0, 0);
    set(48, 1, 0, 63);
    set(48, 2, 0, 40);
    set(48, 3, 0, 31);
    StoreVoiceUserBankList list(nullptr, api);
    const CLibraryList& widget = *list.libraryList();
    ASSERT_EQ(widget.items().size(), 32);
    EXPECT_EQ(widget.getCursorItem(), 31);
    EXPECT_EQ(widget.item(31)->subTexts.value(0), QStringLiteral("32  (B-16)"));
    VoiceBank::Bank bank = VoiceBank::kNormalUser1;
    int number = 0;
    ASSERT_TRUE(list.getCurrentVoiceBankNumber(&bank, &number));
    EXPECT_EQ(bank, VoiceBank::kDrumUser);
    EXPECT_EQ(number, 31);
}

// Starts an edit of the name field (as a click into it does) and types the text.
void typeName(StoreSuperClass& dialog, const QString& text)
{
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(dialog.storeNameEdit, &focusIn);
    ASSERT_TRUE(dialog.storeNameEdit->isEditing());
    dialog.storeNameEdit->selectAll();
    dialog.storeNameEdit->insert(text);
}

void trigger(QWidget* dialog, const char* keys)
{
    QAction* action = ImportStoreTestSupport::shortcutAction(dialog, QString::fromLatin1(keys));
    ASSERT_NE(action, nullptr) << keys;
    action->trigger();
}

// The name of the part's voice as a fresh dialog shows it.
QString shownName(R7QIMemAPI* api)
{
    ImportStoreIEditorExtensions<StoreVoice> dialog(nullptr, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.EX_postInitialize(api);
    return dialog.storeNameEdit->text();
}

// The first Return writes the name being typed and stores nothing; the second stores and closes.
TEST_F(StoreOverTheRealMemAPI, ReturnFirstCommitsTheTypedNameThenStores)
{
    set(220, 9, 0, 2);
    set(219, 4, 2, 1);
    QPointer<ImportStoreIEditorExtensions<StoreVoice>> window = open<StoreVoice>();
    window->bankList()->libraryList()->moveCursor(5);
    static_cast<StoreSuperClass*>(window.data())->selectChanged();
    ASSERT_FALSE(window->btnStore->isHidden());
    typeName(*window, QStringLiteral("Typed Name"));
    trigger(window, "Return");
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->storeNameEdit->isEditing());
    EXPECT_EQ(get(219, 4, 2), 1) << "nothing was stored";
    EXPECT_EQ(shownName(api), QStringLiteral("Typed Name"));
    trigger(window, "Return");
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(get(219, 4, 2), 0);
}

// The first Escape discards the name being typed and keeps the dialog; the second closes it.
TEST_F(StoreOverTheRealMemAPI, EscapeFirstDiscardsTheTypedNameThenCloses)
{
    const QString before = shownName(api);
    QPointer<ImportStoreIEditorExtensions<StoreVoice>> window = open<StoreVoice>();
    typeName(*window, QStringLiteral("Discarded"));
    trigger(window, "Escape");
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->storeNameEdit->isEditing());
    EXPECT_EQ(window->storeNameEdit->text(), before);
    trigger(window, "Escape");
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(shownName(api), before);
}

// A mode change on the instrument while a name is typed closes the dialog without writing the name.
TEST_F(StoreOverTheRealMemAPI, AModeChangeDiscardsANameBeingTyped)
{
    const QString before = shownName(api);
    QPointer<ImportStoreIEditorExtensions<StoreVoice>> window = open<StoreVoice>();
    typeName(*window, QStringLiteral("Lost"));
    const int mode = get(220, 2, 0);
    set(220, 2, 0, mode == 0 ? 5 : 0);
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(shownName(api), before);
}

} // namespace StoreRealMemAPITest
