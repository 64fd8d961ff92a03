// The voice library in the main window, online with the simulated instrument: a click on a voice auditions it
// on the part (the instrument receives the voice change), Cancel brings the part back, a user voice renamed
// on the instrument shows its new name after a bulk and Refresh, voices pasted, dropped, moved or imported
// into a user bank reach the instrument; pictures of both views.
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assistant/Assistant.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/Work.h"
#include "devicelink/SynchronousBulkSender.h"
#include "jobs/JobTools.h"
#include "library/InWindowDrag.h"
#include "library/LibraryList.h"
#include "library/LibraryVoice.h"
#include "library/VoiceRecord.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerPartBarBase.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "r7q/R7QTypes.h"
#include "siminstrument/SimInstrument.h"
#include "support/PageHarness.h"

namespace LibraryVoiceRoadTest
{

using PageKit::Bytes;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// The voice changes the editor asked of the instrument since the last clearSends: parameter change requests
// of a part's voice select (address 37, part, 01 to 03).
std::vector<Bytes> voiceChangeRequests(SimInstrument::Instrument& instrument)
{
    std::vector<Bytes> out;
    for (const Platform::MidiLoopback::Send& send : Platform::MidiLoopback::sends())
        if (send.destination == instrument.destination(4) && send.bytes.size() == 10 &&
            send.bytes[0] == 0xF0 && send.bytes[1] == 0x43 && (send.bytes[2] & 0xF0) == 0x40 &&
            send.bytes[5] == 0x37)
            out.push_back(send.bytes);
    return out;
}

int param(R7QIMemAPI* api, short element, short param, short channel)
{
    return api->MAPI_getIndParam(element, param, channel, false, nullptr);
}

// The voice library opened by the window for a part, shown at its place, in the bank view.
LibraryVoice* openBankView(PageHarness& harness, int part)
{
    MainEditorIEditorExtensions* window = harness.window();
    window->selectMultiPart(part);
    window->voiceLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    LibraryVoice* library = window->getVoiceLibrary();
    if (library)
    {
        library->doBank();
        harness.settle();
    }
    return library;
}

// A left click on an item's row, as the user gives it; false when the row cannot be shown.
bool clickRow(CLibraryList* list, int row)
{
    // A neighbour takes the cursor, so that the row's folder is open; the row is then the first shown.
    list->moveCursor(row > 0 ? row - 1 : row + 1);
    const int line = list->getItemLine(row);
    if (line < 0)
        return false;
    list->setScrollOffset(line);
    const QPoint at(list->getLineRect(line).center().x(), list->getLineRect(line).center().y());
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

// One stored voice's data as a content work holds it; empty when there is none.
Bytes storedVoice(ContSrv::Work& work, unsigned short bank, unsigned char program)
{
    std::string path;
    if (work.getDataFilePath(ContSrv::ContType_Voice, CMA::JobTools::getVoiceContentNumber(bank, program),
                             path) != ContSrv::ContRes_Success)
        return {};
    Bytes voice;
    if (ContSrv::DataFile* file = work.openDataFile(path.c_str(), ContSrv::OpenMode_Read))
    {
        if (ContSrv::Data* data = file->openData())
        {
            voice.assign(data->payloadBytes(), data->payloadBytes() + data->payloadSize());
            (void)file->closeData(data);
        }
        (void)work.closeDataFile(file, ContSrv::ContType_Void);
    }
    return voice;
}

// Renames a stored voice of the instrument as its name edit does: the new name over the start of the name in
// the voice's data, and the name in its catalogue; false when the voice is not there.
bool renameOnInstrument(SimInstrument::Instrument& instrument, unsigned short bank, unsigned char program,
                        const std::string& name)
{
    bool done = false;
    instrument.run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            ContSrv::Work& work = *core.getWork();
            std::string path;
            if (work.getDataFilePath(ContSrv::ContType_Voice,
                                     CMA::JobTools::getVoiceContentNumber(bank, program),
                                     path) != ContSrv::ContRes_Success)
                return;
            Bytes voice = storedVoice(work, bank, program);
            // The name follows the stored voice's four-byte header.
            if (voice.size() < name.size() + 4)
                return;
            std::copy(name.begin(), name.end(), voice.begin() + 4);
            ContSrv::DataFile* file = work.openDataFile(path.c_str(), ContSrv::OpenMode_Write);
            if (!file)
                return;
            if (ContSrv::Data* data = file->openData())
            {
                done = data->write(voice.data(), static_cast<unsigned int>(voice.size())) == voice.size();
                done = file->closeData(data) == ContSrv::ContRes_Success && done;
            }
            done = work.closeDataFile(file, ContSrv::ContType_Voice) == ContSrv::ContRes_Success && done;
            // The instrument's catalogue keeps the name too (its bulk of the voice carries that name); the
            // category code before ":" stays.
            const unsigned int number = CMA::JobTools::getVoiceContentNumber(bank, program);
            std::string listed;
            if (!done ||
                work.getContentName(ContSrv::ContType_Voice, number, listed) != ContSrv::ContRes_Success)
            {
                done = false;
                return;
            }
            const std::size_t colon = listed.rfind(':');
            const std::string code = colon == std::string::npos ? std::string() : listed.substr(0, colon + 1);
            done = work.setContentName(ContSrv::ContType_Voice, number, (code + name).c_str(), true) ==
                   ContSrv::ContRes_Success;
        });
    return done;
}

// Receives one voice from the instrument by bulk, as a bulk request of the editor does; true when the bulk
// ended complete.
bool receiveVoice(R7QIMemAPI* api, VoiceBank::Bank bank, int number)
{
    bool ended = false;
    bool complete = false;
    const QMetaObject::Connection end = QObject::connect(api->editorObject(), &R7QQObject::bulkEnd,
                                                         [&](bool whole)
                                                         {
                                                             ended = true;
                                                             complete = whole;
                                                         });
    // A bulk still running (the one that brought the instrument in line after an earlier Cancel) ends first.
    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (!(ready = api->MAPI_trySetSyncReadyFlag()) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!ready)
        return false;
    bool started = api->MAPI_prepareBulk(bank, number) == 0 && api->MAPI_requestNextBulk() == 0;
    clock.restart();
    while (started && !ended && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    (void)api->MAPI_allReceivedBulkProcess();
    QCoreApplication::processEvents();
    (void)api->MAPI_resetSyncReadyFlag();
    QObject::disconnect(end);
    return started && ended && complete;
}

class LibraryVoiceRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OnlineRig::available())
            GTEST_SKIP() << "no loopback MIDI driver";
        api = harness.api();
        // Part 2 plays "Normal Preset 1" voice 10, with an edited voice.
        harness.write(QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"), 2, 0, 63);
        harness.write(QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"), 2, 0, 0);
        harness.write(QStringLiteral("FEkMultiPartVoice/kProgramNumber"), 2, 0, 10);
        api->MAPI_setIndParam(219, 4, 2, 1, api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
        harness.settle();
        waitUntilSendsRest();
    }

    // The editor's send road runs after a write returns: the set-up's changes must have left before a test
    // counts what its own steps send (a loaded machine delivered them after the test's clearSends).
    void waitUntilSendsRest()
    {
        std::size_t seen = OnlineRig::instance().parameterChanges().size();
        QElapsedTimer clock;
        clock.start();
        int quiet = 0;
        while (quiet < 10 && clock.elapsed() < 5000)
        {
            harness.settle();
            QTest::qWait(20);
            const std::size_t now = OnlineRig::instance().parameterChanges().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }

    PageHarness harness;
    R7QIMemAPI* api = nullptr;
};

TEST_F(LibraryVoiceRoadTest, AClickOnAUserVoiceAuditionsItOnThePartAndCancelBringsThePartBack)
{
    LibraryVoice* library = openBankView(harness, 2);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->part, 2);
    const int row = int(library->bankPrograms.indexOf(LibraryVoice::VoiceProgram{8, 5}));
    ASSERT_GE(row, 0);
    EXPECT_EQ(library->bankList->folders().value(library->bankList->item(row)->folder).name,
              QStringLiteral("Normal User 1"));
    OnlineRig::instance().clearSends();

    ASSERT_TRUE(clickRow(library->bankList, row));
    harness.settle();
    EXPECT_TRUE(library->auditioned);
    const std::vector<Bytes> expected = {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x01, 0x3F, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x02, 0x08, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x03, 0x05, 0xF7}};
    EXPECT_EQ(voiceChangeRequests(harness.instrument()), expected);
    // The instrument reports the voice it took over, and the editor's part follows it.
    QElapsedTimer clock;
    clock.start();
    while (param(api, 48, 3, 2) != 5 && clock.elapsed() < 2000)
        harness.settle();
    EXPECT_EQ(param(api, 48, 1, 2), 63);
    EXPECT_EQ(param(api, 48, 2, 2), 8);
    EXPECT_EQ(param(api, 48, 3, 2), 5);
    OnlineRig::instance().clearSends();

    library->cancelClose();
    harness.settle();
    // The saved voice goes back to the instrument first.
    const std::vector<Bytes> back = {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x01, 0x3F, 0xF7},
                                     {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x02, 0x00, 0xF7},
                                     {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x03, 0x0A, 0xF7}};
    EXPECT_EQ(voiceChangeRequests(harness.instrument()), back);
    EXPECT_EQ(param(api, 48, 1, 2), 63);
    EXPECT_EQ(param(api, 48, 2, 2), 0);
    EXPECT_EQ(param(api, 48, 3, 2), 10);
    EXPECT_EQ(param(api, 219, 4, 2), 1) << "the edit flag as it was";
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0) << "the undo history is empty";
    EXPECT_EQ(library->part, -1);
}

TEST_F(LibraryVoiceRoadTest, CancelWithoutAuditionSendsNothing)
{
    LibraryVoice* library = openBankView(harness, 2);
    ASSERT_NE(library, nullptr);
    OnlineRig::instance().clearSends();
    library->cancelClose();
    harness.settle();
    EXPECT_TRUE(voiceChangeRequests(harness.instrument()).empty());
    std::string listed;
    for (const Bytes& change : OnlineRig::instance().parameterChanges())
    {
        for (const std::uint8_t byte : change)
            listed += QString::asprintf(" %02X", byte).toStdString();
        listed += ";";
    }
    EXPECT_TRUE(listed.empty()) << "sent:" << listed;
    EXPECT_EQ(param(api, 48, 3, 2), 10);
    EXPECT_EQ(param(api, 219, 4, 2), 1);
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0);
}

TEST_F(LibraryVoiceRoadTest, PicturesOfBothViews)
{
    LibraryVoice* library = openBankView(harness, 2);
    ASSERT_NE(library, nullptr);
    library->bankList->moveCursor(int(library->bankPrograms.indexOf(LibraryVoice::VoiceProgram{8, 5})));
    EXPECT_FALSE(harness.render(library, QStringLiteral("voice_library_bank")).isEmpty());
    library->doCategory();
    harness.settle();
    EXPECT_EQ(library->view, 1);
    EXPECT_FALSE(harness.render(library, QStringLiteral("voice_library_category")).isEmpty());
    // The lists draw inside the panel: the list rectangle is not left blank.
    const QImage picture = library->grab().toImage();
    const QRect rows(12 + 3, 31 + 27, 476 - 6, 13 * 5);
    const QRgb first = picture.pixel(rows.topLeft());
    bool varied = false;
    for (int y = rows.top(); y < rows.bottom() && !varied; ++y)
        for (int x = rows.left(); x < rows.right() && !varied; ++x)
            varied = picture.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}

// The pointer as the window system reports it while the left button is down: every event reaches the list
// that was pressed, wherever the pointer is.
void pointer(CLibraryList* list, QEvent::Type type, const QPoint& global)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(list->mapFromGlobal(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &event);
}

TEST_F(LibraryVoiceRoadTest, APresetVoiceDraggedByTheEditorsOwnWidgetsOntoPartThreeIsATryThatOkKeeps)
{
    LibraryVoice* library = openBankView(harness, 0);
    ASSERT_NE(library, nullptr);
    library->dragRoad = LibraryVoice::DragRoad::editorWidgets;
    CLibraryList* list = library->bankList;
    const int row = int(library->bankPrograms.indexOf(LibraryVoice::VoiceProgram{2, 0}));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->item(row)->name.section(QLatin1Char(':'), -1), QStringLiteral("Pr3 Voice 001"));
    MixerPartBarBase* strip = nullptr;
    for (MixerPartBarBase* bar : dynamic_cast<QWidget*>(harness.window())->findChildren<MixerPartBarBase*>())
        if (bar->part() == 2 && bar->isVisible())
            strip = bar;
    ASSERT_NE(strip, nullptr) << "part 3's strip shows beside the library";

    list->moveCursor(row + 1);
    list->setScrollOffset(list->getItemLine(row));
    list->selectItems({row});
    harness.settle();
    const QPoint from = list->mapToGlobal(list->getLineRect(list->getItemLine(row)).center());
    pointer(list, QEvent::MouseButtonPress, from);
    pointer(list, QEvent::MouseMove, from + QPoint(0, 20));
    auto* drag = qobject_cast<InWindowDrag*>(library->drag.data());
    ASSERT_NE(drag, nullptr);
    // A place of the strip that nothing of the window covers (the page area lies over part of the mixer).
    QPoint onto(-1, -1);
    QWidget* top = strip->window();
    for (int y = 2; y < strip->height() && onto.x() < 0; y += 4)
        for (int x = 2; x < strip->width() && onto.x() < 0; x += 4)
        {
            const QPoint global = strip->mapToGlobal(QPoint(x, y));
            QWidget* under = top->childAt(top->mapFromGlobal(global));
            if (under == strip || strip->isAncestorOf(under))
                onto = global;
        }
    ASSERT_GE(onto.x(), 0) << "part 3's strip shows";
    pointer(list, QEvent::MouseMove, onto);
    EXPECT_EQ(drag->target(), strip);
    EXPECT_FALSE(strip->dropHighlight()->isHidden()) << "the strip shows its drop frame";
    pointer(list, QEvent::MouseButtonRelease, onto);
    harness.settle();
    EXPECT_EQ(library->drag, nullptr);
    EXPECT_TRUE(strip->dropHighlight()->isHidden());

    // A try on part 3: the library follows the part the voice was dropped on.
    EXPECT_EQ(library->part, 2);
    EXPECT_TRUE(library->auditioned);
    QElapsedTimer clock;
    clock.start();
    while ((param(api, 48, 2, 2) != 2 || param(api, 48, 3, 2) != 0) && clock.elapsed() < 2000)
        harness.settle();
    EXPECT_EQ(param(api, 48, 1, 2), 63);
    EXPECT_EQ(param(api, 48, 2, 2), 2);
    EXPECT_EQ(param(api, 48, 3, 2), 0);
    library->decideClose();
    harness.settle();
    EXPECT_EQ(param(api, 48, 1, 2), 63);
    EXPECT_EQ(param(api, 48, 2, 2), 2);
    EXPECT_EQ(param(api, 48, 3, 2), 0);
}

TEST_F(LibraryVoiceRoadTest, AUserVoiceRenamedByABulkFromTheInstrumentShowsItsNewNameAfterRefresh)
{
    LibraryVoice* library = openBankView(harness, 2);
    ASSERT_NE(library, nullptr);
    const int row = int(library->bankPrograms.indexOf(LibraryVoice::VoiceProgram{9, 7}));
    ASSERT_GE(row, 0);
    const QString before = library->bankList->item(row)->name;
    ASSERT_FALSE(before.startsWith(QStringLiteral("Bulk Named")));

    ASSERT_TRUE(renameOnInstrument(harness.instrument(), 9, 7, "Bulk Named"));
    ASSERT_TRUE(receiveVoice(api, VoiceBank::kNormalUser2, 7));
    EXPECT_EQ(library->bankList->item(row)->name, before) << "the list shows what it read until Refresh";

    ASSERT_TRUE(library->buttonRefresh->isVisible()) << "online";
    library->buttonRefresh->click();
    harness.settle();
    ASSERT_EQ(library->bankPrograms.indexOf(LibraryVoice::VoiceProgram{9, 7}), row);
    EXPECT_TRUE(library->bankList->item(row)->name.startsWith(QStringLiteral("Bulk Named")))
        << library->bankList->item(row)->name.toStdString();
}

// --- voices written into a user bank while online ----------------------------------------------------------

Bytes editorVoice(R7QIMemAPI* api, const LibraryVoice::VoiceProgram& place)
{
    (void)api->MAPI_lock(true);
    Bytes voice = storedVoice(*api->MAPI_getR7QAssistant()->work(), static_cast<unsigned short>(place.bank),
                              static_cast<unsigned char>(place.number));
    (void)api->MAPI_lock(false);
    return voice;
}

std::vector<Bytes> instrumentVoices(SimInstrument::Instrument& instrument,
                                    const QList<LibraryVoice::VoiceProgram>& places)
{
    std::vector<Bytes> voices;
    instrument.run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            for (const LibraryVoice::VoiceProgram& place : places)
                voices.push_back(storedVoice(*core.getWork(), static_cast<unsigned short>(place.bank),
                                             static_cast<unsigned char>(place.number)));
        });
    return voices;
}

// The name a stored voice carries after its four-byte header.
std::string nameOf(const Bytes& voice)
{
    std::string name;
    for (std::size_t i = 4; i < voice.size() && i < 24 && voice[i] != 0; ++i)
        name += static_cast<char>(voice[i]);
    return "\"" + name + "\"";
}

int rowOf(const LibraryVoice& library, quint32 bank, quint32 number)
{
    return int(library.bankPrograms.indexOf(LibraryVoice::VoiceProgram{bank, number}));
}

// The record of the rows as a copy or a drag in the library makes it.
std::unique_ptr<QMimeData> recordOf(LibraryVoice& library, const QList<int>& rows)
{
    library.bankList->allOpen();
    library.bankList->selectItems(rows);
    QMimeData* mime = nullptr;
    EXPECT_EQ(library.createMimeData(&mime, nullptr), rows.size());
    return std::unique_ptr<QMimeData>(mime);
}

// A road by which a person writes voices into places of a user bank (Normal User 3, bank 10) while the
// instrument is online.
struct UserBankRoad
{
    const char* name;
    QList<LibraryVoice::VoiceProgram> places;
    std::function<void(LibraryVoice&, R7QIMemAPI*)> run;
};

void PrintTo(const UserBankRoad& road, std::ostream* out)
{
    *out << road.name;
}

class UserBankRoadTest : public LibraryVoiceRoadTest, public ::testing::WithParamInterface<UserBankRoad>
{
protected:
    void TearDown() override
    {
        if (!api)
            return;
        // Whatever the road left running ends before the next test.
        QElapsedTimer clock;
        clock.start();
        while ((!api->isSyncReady() || harness.window()->isBulkWait()) && clock.elapsed() < 30000)
            harness.settle();
        if (CSynchronousBulkSender* sender = api->synchronousBulkSender())
            sender->setWaitLimit(CSynchronousBulkSender::kWaitLimitMs);
        QGuiApplication::clipboard()->clear();
    }
};

// The voices reach the instrument in one bulk while the main window shows its wait overlay, and the road
// returns once the instrument has taken them, well before the sender's limit: the overlay takes no sync token
// that the bulk sender waits for. The token is free and the overlay down afterwards.
TEST_P(UserBankRoadTest, ReachesTheInstrumentWithoutWaitingOutTheLink)
{
    // Well under the sender's 120 s; a bulk of a few voices takes a fraction of it.
    constexpr int kLimitMs = 20000;
    ASSERT_TRUE(OnlineRig::instance().isOnline());
    CSynchronousBulkSender* sender = api->synchronousBulkSender();
    ASSERT_NE(sender, nullptr);
    sender->setWaitLimit(kLimitMs);
    LibraryVoice* library = openBankView(harness, 2);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(api->isSyncReady());

    const QList<LibraryVoice::VoiceProgram>& places = GetParam().places;
    const std::vector<Bytes> before = instrumentVoices(harness.instrument(), places);

    QElapsedTimer clock;
    clock.start();
    GetParam().run(*library, api);
    const qint64 took = clock.elapsed();
    EXPECT_LT(took, kLimitMs) << "the road waited out the sender's limit";
    // The overlay comes down and the token goes back when the bulk's end has reached the GUI thread.
    clock.restart();
    while ((!api->isSyncReady() || harness.window()->isBulkWait()) && clock.elapsed() < 10000)
        harness.settle();
    EXPECT_TRUE(api->isSyncReady()) << "the sync token is still taken";
    EXPECT_FALSE(harness.window()->isBulkWait()) << "the wait overlay is still up";
    std::vector<Bytes> edited;
    for (const LibraryVoice::VoiceProgram& place : places)
        edited.push_back(editorVoice(api, place));
    ASSERT_NE(edited, before) << "the road wrote nothing the instrument did not hold already";
    const std::vector<Bytes> after = instrumentVoices(harness.instrument(), places);
    for (qsizetype i = 0; i < places.size(); ++i)
        EXPECT_TRUE(after[size_t(i)] == edited[size_t(i)])
            << "the instrument's voice at " << places[i].bank << "/" << places[i].number << " is "
            << nameOf(after[size_t(i)]) << ", the editor's " << nameOf(edited[size_t(i)]);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, UserBankRoadTest,
    ::testing::Values(
        // Ctrl+C on the folder of Normal Preset 2, Ctrl+V on the folder of Normal User 3: 128 voices.
        UserBankRoad{"AWholeBankPasted",
                     []
                     {
                         QList<LibraryVoice::VoiceProgram> all;
                         for (quint32 number = 0; number < 128; ++number)
                             all.append({10, number});
                         return all;
                     }(),
                     [](LibraryVoice& library, R7QIMemAPI*)
                     {
                         library.bankList->clearSelect();
                         library.bankList->selectFolder(rowOf(library, 1, 0));
                         QMimeData* mime = nullptr;
                         EXPECT_EQ(library.createMimeData(&mime, nullptr), 128);
                         QGuiApplication::clipboard()->setMimeData(mime);
                         library.bankList->selectFolder(rowOf(library, 10, 0));
                         EXPECT_TRUE(library.canPaste());
                         library.doPaste();
                     }},
        // Ctrl+C on a preset voice, Ctrl+V on a user place.
        UserBankRoad{"APaste",
                     {{10, 9}},
                     [](LibraryVoice& library, R7QIMemAPI*)
                     {
                         const auto mime = recordOf(library, {rowOf(library, 0, 3)});
                         auto* copy = new QMimeData;
                         copy->setData(VoiceRecord::mimeType(), mime->data(VoiceRecord::mimeType()));
                         QGuiApplication::clipboard()->setMimeData(copy);
                         library.bankList->moveCursor(rowOf(library, 10, 9));
                         EXPECT_TRUE(library.canPaste());
                         library.doPaste();
                     }},
        // Two preset voices dragged from another editor's library onto a user place.
        UserBankRoad{"ADropFromAnotherEditor",
                     {{10, 20}, {10, 21}},
                     [](LibraryVoice& library, R7QIMemAPI*)
                     {
                         const auto mime = recordOf(library, {rowOf(library, 0, 4), rowOf(library, 0, 5)});
                         std::optional<VoiceRecord::Record> record = VoiceRecord::read(mime.get());
                         ASSERT_TRUE(record.has_value());
                         record->windowId ^= 0x5A5A5A5A5A5A5A5Aull;
                         const std::unique_ptr<QMimeData> foreign(VoiceRecord::toMimeData(*record));
                         library.doItemDrop(rowOf(library, 10, 20), foreign.get());
                     }},
        // A user voice dragged three places on within its bank: the voices between shift.
        UserBankRoad{"AMoveWithinTheBank",
                     {{10, 1}, {10, 2}, {10, 3}, {10, 4}},
                     [](LibraryVoice& library, R7QIMemAPI*)
                     {
                         const auto mime = recordOf(library, {rowOf(library, 10, 1)});
                         library.doItemDrop(rowOf(library, 10, 4), mime.get());
                     }},
        // The import dialog's calls: the voice written into the place, then the send started.
        UserBankRoad{"AnImport",
                     {{10, 30}},
                     [](LibraryVoice&, R7QIMemAPI* api)
                     {
                         QByteArray voice;
                         EXPECT_EQ(api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalPreset2, 7), 0);
                         EXPECT_EQ(
                             api->MAPI_setBankVoiceParam("Imported", voice, VoiceBank::kNormalUser3, 30), 0);
                         (void)api->MAPI_synchronousBulkSendStart();
                     }}),
    [](const ::testing::TestParamInfo<UserBankRoad>& info) { return std::string(info.param.name); });

} // namespace LibraryVoiceRoadTest
