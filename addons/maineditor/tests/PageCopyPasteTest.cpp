// Page copy and paste through the part tree: what a copy puts on the clipboard (its type, header words and
// keys), which payloads a selection accepts, where a paste writes, the mode-dependent keys it leaves alone,
// the undo history, the correction switch of a drum key, hand-made bad payloads, the flash, and a paste
// while online (no parameter change per value, then the solo and mute settings and one bulk).

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "memapi/ParamInfo.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "widgets/WidgetSeams.h"

namespace PageCopyPasteTest
{

using PagesTestSupport::settle;

const char* const kGeneralType = "application/x-korvel-vst_tarnlow-part-common-general";
const char* const kArpeggiatorType = "application/x-korvel-vst_tarnlow-part-common-arpeggiator";
const char* const kElementType = "application/x-korvel-vst_tarnlow-part-element";
// The model writes to this element by itself when a parameter changes, so a test that checks where
// a paste writes has to leave it out.
constexpr short kEditFlags = 219;

// A payload read by hand: the three header words and the entries in the order they stand.
struct Entry
{
    std::uint32_t type = 0;
    QString key;
    std::int32_t value = 0;
    QString text;
};
struct Read
{
    std::uint32_t voiceMode = 0;
    std::uint32_t voiceType = 0;
    std::int32_t count = 0;
    std::vector<Entry> entries;
    // True only when each announced entry was read and no byte is left over. Every early return in
    // readBytes leaves it false.
    bool endsExactly = false;
};

// Takes the payload apart without PageClipboard's reader, so an error shared by that reader and
// the writer cannot hide here. When the bytes run out it returns what it has so far, and the
// half-read entry is dropped.
Read readBytes(const QByteArray& bytes)
{
    Read out;
    qsizetype at = 0;
    // Answers false without moving on when fewer than four bytes are left, so a caller can stop at
    // once and a cut payload is never read past its end.
    auto word = [&](std::uint32_t& value)
    {
        if (at + 4 > bytes.size())
            return false;
        std::memcpy(&value, bytes.constData() + at, 4);
        at += 4;
        return true;
    };
    auto text = [&](std::uint32_t length, QString& value)
    {
        if (at + length > bytes.size())
            return false;
        value = QString::fromLatin1(bytes.constData() + at, length);
        at += length;
        return true;
    };
    std::uint32_t count = 0;
    if (!word(out.voiceMode) || !word(out.voiceType) || !word(count))
        return out;
    // The count is taken as signed, so 0xFFFFFFFF is -1 and the loop below does not run at all.
    out.count = static_cast<std::int32_t>(count);
    for (std::int32_t n = 0; n < out.count; ++n)
    {
        Entry entry;
        std::uint32_t length = 0;
        if (!word(entry.type) || !word(length) || !text(length, entry.key))
            return out;
        // Only types 2 and 10 have something behind their key. For another type nothing more is
        // read, the entry keeps its default value, and the next one is expected directly after the
        // key.
        if (entry.type == 2)
        {
            std::uint32_t value = 0;
            if (!word(value))
                return out;
            entry.value = static_cast<std::int32_t>(value);
        }
        else if (entry.type == 10)
        {
            if (!word(length) || !text(length, entry.text))
                return out;
        }
        out.entries.push_back(entry);
    }
    out.endsExactly = at == bytes.size();
    return out;
}

// A payload built by hand, word by word.
struct Payload
{
    QByteArray bytes;
    Payload& word(std::uint32_t value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    // Writes the type, the key's length and the key, and stops there. The caller adds what the
    // type needs: number() adds the value word, a text entry needs a length word and its
    // characters, and a type 3 entry is complete as it is.
    Payload& key(std::uint32_t type, const char* text)
    {
        word(type).word(static_cast<std::uint32_t>(std::strlen(text)));
        bytes.append(text);
        return *this;
    }
    Payload& number(const char* text, std::int32_t value)
    {
        return key(2, text).word(static_cast<std::uint32_t>(value));
    }
};

// The clipboard takes ownership of the QMimeData, so it is created with new and not deleted here.
// It replaces the whole previous content, so only the one given type is on the clipboard
// afterwards.
void putOnClipboard(const char* type, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(type), bytes);
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Single-shot timers on the test's clock, installed as the widgets' timer source for the test's lifetime.
// (The widgets' test bench has such timers, but its header cannot meet the main window's in one file.)
class ManualTimers : public NS_Widgets::ITimerSource
{
public:
    // A due time of -1 means stopped. start() stores an absolute time on the test's clock, so
    // starting a running timer again replaces its old end instead of adding a second one.
    class Timer : public NS_Widgets::CWidgetTimer
    {
    public:
        Timer(QObject* owner, ManualTimers& clock) : CWidgetTimer(owner), clock(clock) {}
        void start(int milliseconds) override { due = clock.at + milliseconds; }
        void stop() override { due = -1; }
        bool isActive() const override { return due >= 0; }
        ManualTimers& clock;
        qint64 due = -1;
    };
    // Only timers created while this object is installed run on its clock, so a test has to
    // construct it before the action whose timer it wants to control. The destructor sets the
    // source to null; it does not put an earlier one back.
    ManualTimers() { NS_Widgets::setTimerSource(this); }
    ~ManualTimers() override { NS_Widgets::setTimerSource(nullptr); }
    // The owner may delete its timer at any time, so the list holds QPointers, which turn null
    // then, and advance() passes over them.
    NS_Widgets::CWidgetTimer* create(QObject* owner) override
    {
        auto* timer = new Timer(owner, *this);
        timers.push_back(timer);
        return timer;
    }
    qint64 now() const override { return at; }
    // The clock moves in one step before anything fires, so a slot that asks now() sees the end of
    // the step. Timers that are due fire in the order they were created, not in the order of their
    // due times.
    void advance(int milliseconds)
    {
        at += milliseconds;
        for (const QPointer<Timer>& timer : timers)
            if (timer && timer->due >= 0 && timer->due <= at)
            {
                // Cleared before the signal goes out: the timer already counts as inactive in the
                // slot, and a slot that starts it again keeps its new due time.
                timer->due = -1;
                emit timer->timeout();
            }
    }
    qint64 at = 0;
    std::vector<QPointer<Timer>> timers;
};

// The memory API with the calls a paste makes recorded: the correction switches and the integer writes.
class CopySpy : public PagesTestSupport::SpyMemAPI
{
public:
    // Records the switch and passes it on, so the model behaves as usual. Because the calls are
    // kept in order, a test can see that the correction went off first and on afterwards.
    int MAPI_changeCorrectType(int part, int element, bool on) override
    {
        corrections.emplace_back(part, element, on);
        return SpyMemAPI::MAPI_changeCorrectType(part, element, on);
    }
    // The value is recorded as the caller passed it, before the base class handles it. A value
    // outside the parameter's range would therefore show up in the record even if the stored
    // parameter looked right.
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction post) override
    {
        writes.emplace_back(element, param, channel, value);
        return SpyMemAPI::MAPI_setIndParam(element, param, channel, value, flags, post);
    }
    std::vector<std::tuple<int, int, bool>> corrections;
    std::vector<std::tuple<short, short, short, int>> writes;
};

class PageCopyPasteTest : public ::testing::Test
{
protected:
    // The server instance comes before the memory API and is released after it. Dialogs are
    // switched off before the window is bound to the API, so no message box can stop a test. The
    // clipboard belongs to the whole process and may still hold another test's copy, so it is
    // emptied last.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new CopySpy();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        panel = window->getTreeAndInfo();
        tree = panel->partTree();
        QApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    // Parts that were made drum parts go back to voice type 0 while the API still exists, since
    // the write goes through it. The window is destroyed before the API it was bound to is
    // released.
    void TearDown() override
    {
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        for (int part : drumParts)
            api->write(61, 2, static_cast<short>(part), 0);
        window.reset();
        api->MAPI_flushUndoBuffers();
        api->Release();
        settle();
        server->release();
    }
    // Parameter 2 of element 61, with the part as channel, holds the voice type; 1 makes it a drum
    // voice. The part is noted so that TearDown can put it back.
    void makeDrum(int part)
    {
        api->write(61, 2, static_cast<short>(part), 1);
        drumParts.push_back(part);
        settle();
    }
    // Returns -1 and records a failure when the address does not resolve, so the test goes on and
    // names the address in its output.
    int get(const char* address, int part, int element = 0)
    {
        const PageKit::Resolved at = PageKit::resolve(api, QString::fromLatin1(address), part, element);
        EXPECT_TRUE(at.ok()) << address;
        return at.ok() ? api->read(at.element, at.param, at.channel) : -1;
    }
    // The ASSERT leaves only this helper. The calling test continues without the value written,
    // although it is already marked as failed.
    void set(const char* address, int part, int element, int value)
    {
        const PageKit::Resolved at = PageKit::resolve(api, QString::fromLatin1(address), part, element);
        ASSERT_TRUE(at.ok()) << address;
        api->write(at.element, at.param, at.channel, value);
    }
    // The range of a parameter as the memory API answers it.
    std::pair<int, int> range(const char* address, int part, int element = 0)
    {
        const PageKit::Resolved at = PageKit::resolve(api, QString::fromLatin1(address), part, element);
        return {api->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr),
                api->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr)};
    }
    // The part is set first, because the click selects a page of whichever part the tree shows at
    // that moment. The selection is made through the button itself, as a user would make it.
    void choose(int part, TreePart::Button which)
    {
        panel->setPart(part);
        tree->button(which)->click();
        settle();
    }
    void chooseElement(int part, int element)
    {
        panel->setPart(part);
        tree->elementTab(element)->click();
        settle();
    }
    // Gives empty bytes both when the clipboard holds nothing and when it holds another type, so a
    // test that finds it empty learns only that this type is not there.
    QByteArray clipboardBytes(const char* type) const
    {
        const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->data(QString::fromLatin1(type)) : QByteArray();
    }
    // One undo step and one redo step, as an edit that was undone leaves them.
    void makeUndoAndRedo(short element, short param, short channel)
    {
        // Two rounds are needed to have both directions available. The first records the old value
        // and writes 10, the second records 10 and writes 20. Undoing the second then leaves the
        // first to undo and the second to redo.
        for (int value : {10, 20})
        {
            auto* record = new QBuffer;
            record->open(QIODevice::WriteOnly);
            {
                QDataStream stream(record);
                TParamInfo info;
                info.element = element;
                info.param = param;
                info.channel = channel;
                // The record holds the value from before the write that follows it, which is what
                // an undo has to restore. For that reason it is read and pushed before the write.
                info.value = api->read(element, param, channel);
                info.variant = info.value;
                TParamInfoWriter(info, &stream);
            }
            record->close();
            api->MAPI_pushUndoObject(record);
            api->write(element, param, channel, value);
        }
        // These calls answer 0 for success, and canUndoRedo answers 0 when a step is available.
        // True asks about undo, false about redo.
        ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
        ASSERT_EQ(api->MAPI_canUndoRedo(true), 0);
        ASSERT_EQ(api->MAPI_canUndoRedo(false), 0);
    }

    CAppServer* server = nullptr;
    CopySpy* api = nullptr;
    MainEditorTesting::RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    TreeAndInfo* panel = nullptr;
    TreePart* tree = nullptr;
    std::vector<int> drumParts;
};

// --- Copy
// ----------------------------------------------------------------------------------------------------

TEST_F(PageCopyPasteTest, TheGeneralPageGoesOutUnderItsTypeWithTheHeaderWordsAndPartKeysOnly)
{
    // The expected mode word 0 further down rests on this: the window starts in multi mode.
    ASSERT_FALSE(window->isVoiceMode());
    set("FEkMultiPartParam8/kReceiveChannel", 3, 0, 6);
    set("FEkMultiPartParam8/kNoteShift", 3, 0, 70);
    choose(3, TreePart::ButtonGeneral);
    ASSERT_TRUE(tree->canCopy());
    tree->doCopy();

    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(kGeneralType)}) << "one format, the page's";
    const Read read = readBytes(data->data(QString::fromLatin1(kGeneralType)));
    EXPECT_EQ(read.voiceMode, 0u) << "copied in multi mode";
    EXPECT_EQ(read.voiceType, 0u) << "a normal voice";
    // Together with endsExactly this shows that the count word is honest: as many entries as
    // announced, and no stray bytes behind the last.
    EXPECT_EQ(read.count, static_cast<std::int32_t>(read.entries.size()));
    EXPECT_TRUE(read.endsExactly);
    EXPECT_GT(read.count, 30);
    QHash<QString, Entry> byKey;
    for (const Entry& entry : read.entries)
    {
        // Keys beginning with "00" are addresses that belong to no part, such as the selected
        // element or the common arpeggio tempo. Pasting one would change the editor's state or
        // another part, so none may be in a copy.
        EXPECT_TRUE(entry.type == 2 || entry.type == 10) << entry.key.toStdString();
        EXPECT_TRUE(entry.key.startsWith(QLatin1Char('F'))) << entry.key.toStdString();
        EXPECT_FALSE(entry.key.startsWith(QStringLiteral("00"))) << entry.key.toStdString();
        // Has to be checked before the insert, because the hash would silently replace the first
        // of two equal keys.
        EXPECT_FALSE(byKey.contains(entry.key)) << "each key once: " << entry.key.toStdString();
        byKey.insert(entry.key, entry);
    }
    EXPECT_EQ(byKey.value(QStringLiteral("FEkMultiPartParam8/kReceiveChannel")).value, 6);
    EXPECT_EQ(byKey.value(QStringLiteral("FEkMultiPartParam8/kNoteShift")).value, 70);
    EXPECT_EQ(byKey.value(QStringLiteral("FEkVoiceCommon/kName")).type, 10u) << "the voice name is text";
}

TEST_F(PageCopyPasteTest, AnArpeggiatorCopyCarriesNeitherTheVoiceNameNorTheGlobalTempo)
{
    choose(2, TreePart::ButtonArpeggiator);
    tree->doCopy();
    const Read read = readBytes(clipboardBytes(kArpeggiatorType));
    // Without this an empty copy would pass, as the loop would have nothing to check.
    ASSERT_GT(read.count, 0);
    for (const Entry& entry : read.entries)
    {
        EXPECT_NE(entry.key, QStringLiteral("FEkVoiceCommon/kName"));
        EXPECT_NE(entry.key, QStringLiteral("00kArpeggioCommonParam16/kTempo"));
    }
}

TEST_F(PageCopyPasteTest, AWholeElementCarriesAPageNeverOpenedAndTheTreeStillHasNoSuchPage)
{
    set("FCkVoiceElementParam8/kFilterCutoffScalingOffset2", 4, 1, 77);
    set("FCkVoiceElementParam8/kEq1Gain", 4, 1, 50);
    chooseElement(4, 1);
    // Scope 2 is a whole element, which takes in the pages below it whether or not they were
    // shown.
    ASSERT_EQ(tree->copyScope(), 2);
    // The precondition of the test: the filter scale page has not been built yet, so its value 77
    // can reach the clipboard only if the copy fetches it by another way than an open page.
    ASSERT_EQ(tree->page(TreePart::PageFilterScale), nullptr);
    tree->doCopy();

    const Read read = readBytes(clipboardBytes(kElementType));
    QHash<QString, std::int32_t> values;
    for (const Entry& entry : read.entries)
        values.insert(entry.key, entry.value);
    // The default -1 tells a missing key from one that was copied with a wrong value.
    EXPECT_EQ(values.value(QStringLiteral("FCkVoiceElementParam8/kFilterCutoffScalingOffset2"), -1), 77);
    EXPECT_EQ(values.value(QStringLiteral("FCkVoiceElementParam8/kEq1Gain"), -1), 50);
    EXPECT_TRUE(values.contains(QStringLiteral("FCkVoiceElementParam8/kCoarseTune")));
    EXPECT_TRUE(values.contains(QStringLiteral("FCkVoiceElementParam8/kAegAttackTime")));
    EXPECT_TRUE(values.contains(QStringLiteral("FCkVoiceElementParam8/kLevelScalingBreakPoint4")));
    EXPECT_EQ(tree->page(TreePart::PageFilterScale), nullptr) << "the page was made for the copy only";
    EXPECT_EQ(tree->page(TreePart::PageAmplitudeScale), nullptr);
}

TEST_F(PageCopyPasteTest, NothingSelectedOffersNeitherCopyNorPasteAndKeepsTheClipboard)
{
    // The payload fits the general page, so it is the missing selection that refuses the paste and
    // not the content. The copy must then return before it touches the clipboard.
    putOnClipboard(kGeneralType,
                   Payload().word(0).word(0).word(1).number("FEkMultiPartParam8/kNoteShift", 64).bytes);
    EXPECT_FALSE(tree->canCopy());
    EXPECT_FALSE(tree->canPaste());
    EXPECT_FALSE(panel->canCopy());
    tree->doCopy();
    EXPECT_FALSE(clipboardBytes(kGeneralType).isEmpty()) << "the clipboard keeps its content";
}

// --- Which payloads a selection accepts --------------------------------------------------------------------

TEST_F(PageCopyPasteTest, APayloadIsOfferedOnlyForItsOwnSelectionAndVoiceType)
{
    const QByteArray normal =
        Payload().word(0).word(0).word(1).number("FEkMultiPartParam8/kNoteShift", 64).bytes;
    // Differs from the normal payload only in its second word, 1 instead of 0, so that each
    // refusal below can be traced to the voice type or to the type name.
    const QByteArray drum =
        Payload().word(0).word(1).word(1).number("FEkMultiPartParam8/kNoteShift", 64).bytes;
    struct Case
    {
        const char* type;
        const QByteArray* payload;
        int selection; // a button, or -1 - element for an element tab
        bool offered;
    };
    const Case cases[] = {
        {kGeneralType, &normal, TreePart::ButtonGeneral, true},
        {kGeneralType, &normal, TreePart::ButtonArpeggiator, false},
        {kGeneralType, &drum, TreePart::ButtonGeneral, false},
        {"application/x-korvel-vst_tarnlow-part-common", &normal, TreePart::ButtonGeneral, false},
        {kElementType, &normal, -1 - 6, true},
        {kElementType, &normal, TreePart::ButtonOscillatorPitch, false},
        {"application/x-korvel-vst_tarnlow-part-element-filter-scale", &normal, TreePart::ButtonFilterScale,
         true},
        {"application/x-korvel-vst_tarnlow-part-element-filter-scale", &normal, TreePart::ButtonFilterTypeFEG,
         false},
    };
    for (const Case& c : cases)
    {
        putOnClipboard(c.type, *c.payload);
        // Undoes the coding of the table: -1 - 6 is stored as -7, and -1 - (-7) gives element 6
        // again. Buttons are never negative, so the sign is enough to tell the two apart.
        if (c.selection < 0)
            chooseElement(2, -1 - c.selection);
        else
            choose(2, static_cast<TreePart::Button>(c.selection));
        EXPECT_EQ(tree->canPaste(), c.offered) << c.type << " on button " << c.selection;
    }

    // The whole part common: offered on its tab, not on one of its pages.
    putOnClipboard("application/x-korvel-vst_tarnlow-part-common", normal);
    // The payload refused on the general button in the table is accepted here, because the tab
    // selects scope 0 and with it the type of the whole part common.
    tree->form().selectNormalPartCommon->click();
    EXPECT_EQ(tree->copyScope(), 0);
    EXPECT_TRUE(tree->canPaste());

    // A drum voice takes a drum payload, never a normal voice's.
    makeDrum(2);
    choose(2, TreePart::ButtonGeneral);
    putOnClipboard(kGeneralType, normal);
    EXPECT_FALSE(tree->canPaste());
    putOnClipboard(kGeneralType, drum);
    EXPECT_TRUE(tree->canPaste());
}

TEST_F(PageCopyPasteTest, APasteChecksTheVoiceTypeAgainWhateverTheMenuWasTold)
{
    choose(5, TreePart::ButtonGeneral);
    const int before = get("FEkMultiPartParam8/kNoteShift", 5);
    // Offered at menu time, then replaced by a drum voice's copy before the paste runs.
    putOnClipboard(kGeneralType,
                   Payload().word(0).word(0).word(1).number("FEkMultiPartParam8/kNoteShift", 40).bytes);
    ASSERT_TRUE(tree->canPaste());
    putOnClipboard(kGeneralType,
                   Payload().word(0).word(2).word(1).number("FEkMultiPartParam8/kNoteShift", 40).bytes);
    // Cleared after the setup and the menu check, so what is recorded from here on comes from the
    // paste alone.
    api->writes.clear();
    tree->doPaste();
    EXPECT_TRUE(api->writes.empty());
    EXPECT_EQ(get("FEkMultiPartParam8/kNoteShift", 5), before);
    EXPECT_FALSE(tree->isFlashing());
}

// --- Paste
// ---------------------------------------------------------------------------------------------------

TEST_F(PageCopyPasteTest, AWholeElementFromPart3Element2LandsOnPart9Element5Only)
{
    // One key of each of the six element pages.
    const char* const keys[] = {"FCkVoiceElementParam8/kCoarseTune",
                                "FCkVoiceElementParam8/kFegAttackTime",
                                "FCkVoiceElementParam8/kFilterCutoffScalingOffset2",
                                "FCkVoiceElementParam8/kAegDecay1Time",
                                "FCkVoiceElementParam8/kLevelScalingOffset1",
                                "FCkVoiceElementParam8/kEq1Gain"};
    // Six different values, so that a value written to the wrong one of the six parameters would
    // not match by chance.
    const int copied[] = {70, 11, 90, 22, 33, 44};
    for (int k = 0; k < 6; ++k)
        set(keys[k], 3, 2, copied[k]);
    chooseElement(3, 2);
    tree->doCopy();

    // Everything else starts apart from the copied values.
    for (int part : {3, 9})
        for (int element = 0; element < 8; ++element)
            if (!(part == 3 && element == 2))
                for (int k = 0; k < 6; ++k)
                    set(keys[k], part, element, copied[k] - 5);
    // By now both parts hold the copied values minus 5 everywhere but in the source, for example
    // 65 instead of 70 for the coarse tune, so a paste that does nothing fails as well as one that
    // writes too much.
    chooseElement(9, 5);
    ASSERT_TRUE(tree->canPaste());
    tree->doPaste();

    // Sixteen elements are checked for each key: the target has the copied value, the source still
    // has its own, and the other fourteen keep theirs. This catches a paste that lands on the
    // wrong part, on the wrong element, or on several.
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(get(keys[k], 9, 5), copied[k]) << keys[k];
        for (int part : {3, 9})
            for (int element = 0; element < 8; ++element)
                if (!(part == 9 && element == 5) && !(part == 3 && element == 2))
                    EXPECT_EQ(get(keys[k], part, element), copied[k] - 5)
                        << keys[k] << " part " << part << " element " << element;
        EXPECT_EQ(get(keys[k], 3, 2), copied[k]);
    }
    // The element's correction is off only while the values are written.
    EXPECT_EQ(api->corrections, (std::vector<std::tuple<int, int, bool>>{{9, 5, false}, {9, 5, true}}));
}

TEST_F(PageCopyPasteTest, TheWholePartCommonAndAllElementsCarryEveryPageOfTheirGroup)
{
    // One key of each part-common page, the effect page aside.
    const char* const common[] = {"FEkMultiPartParam8/kNoteShift", "FEkArpeggioPartParam8/kGateTimeRate",
                                  "FEkMultiPartParam8/kReceiveAssignableKnob1",
                                  "FEkVoiceCommonParam8/kLfoBox1Depth"};
    for (const char* key : common)
    {
        // The source gets the upper end of the range and the target the lower one, so the final
        // comparison can hold only if the value was really carried over. Taking the ends from the
        // API keeps the test free of each parameter's limits.
        const auto [low, high] = range(key, 2);
        set(key, 2, 0, high);
        set(key, 12, 0, low);
    }
    panel->setPart(2);
    tree->form().selectNormalPartCommon->click();
    settle();
    ASSERT_EQ(tree->copyScope(), 0);
    tree->doCopy();
    // Only the part changes; the whole-part-common selection stays as it is, which is why the
    // paste is offered without another click on the tab.
    panel->setPart(12);
    settle();
    ASSERT_TRUE(tree->canPaste());
    tree->doPaste();
    for (const char* key : common)
        EXPECT_EQ(get(key, 12), range(key, 12).second) << key;
    EXPECT_TRUE(api->corrections.empty()) << "no element row: the correction stays on";

    // All elements: each element's row keeps its own values.
    for (int element = 0; element < 8; ++element)
    {
        set("FCkVoiceElementParam8/kCoarseTune", 2, element, 60 + element);
        set("FCkVoiceElementParam8/kCoarseTune", 12, element, 50);
    }
    // The source elements hold 60 to 67 and each target element 50, so a paste that puts one
    // element's value into all eight rows, or shifts the rows, is caught.
    choose(2, TreePart::ButtonElementAll);
    ASSERT_EQ(tree->copyScope(), 4);
    tree->doCopy();
    EXPECT_FALSE(clipboardBytes("application/x-korvel-vst_tarnlow-part-element-all").isEmpty());
    choose(12, TreePart::ButtonElementAll);
    tree->doPaste();
    for (int element = 0; element < 8; ++element)
        EXPECT_EQ(get("FCkVoiceElementParam8/kCoarseTune", 12, element), 60 + element) << element;
}

TEST_F(PageCopyPasteTest, AVoiceModeGeneralCopyPastedInMultiModeLeavesTheThirteenMultiPartSettings)
{
    // Hand-typed: the multi-part settings of the general page that belong to the mode they were made in.
    const char* const kept[] = {"FEkMultiPartParam8/kReceiveChannel",
                                "FEkMultiPartParam8/kVoiceToArpTypeSwitch",
                                "FEkMultiPartParam8/kOutputSelect",
                                "FEkMultiPartParam8/kVoicePanOnOff",
                                "FEkMultiPartParam8/kVelocitySenseDepth",
                                "FEkMultiPartParam8/kVelocitySenseOffset",
                                "FEkMultiPartParam8/kNoteLimitLow",
                                "FEkMultiPartParam8/kNoteLimitHigh",
                                "FEkMultiPartParam8/kVelocityLimitLow",
                                "FEkMultiPartParam8/kVelocityLimitHigh",
                                "FEkMultiPartParam8/kDetune",
                                "FEkMultiPartParam8/kFegSustainLevel",
                                "FEkMultiPartParam8/kDryLevel"};
    choose(1, TreePart::ButtonGeneral);
    tree->doCopy();
    const Read copied = readBytes(clipboardBytes(kGeneralType));
    // The copy has to hold more than the thirteen kept settings, or the check that the others are
    // written would have nothing to look at.
    ASSERT_GT(copied.count, 13);
    // The same copy as if made in voice mode: its first word says so.
    QByteArray voiceCopy = clipboardBytes(kGeneralType);
    // The mode is the first word of the payload, so overwriting four bytes turns the copy into one
    // made in voice mode. All its entries stay the same, and the mode is the only thing that can
    // make the paste differ.
    const std::uint32_t voice = 1;
    std::memcpy(voiceCopy.data(), &voice, 4);

    // Every value of part 6 differs from part 1's where the range allows.
    for (const Entry& entry : copied.entries)
        if (entry.type == 2)
        {
            // Gives the target the end of the range that the copy does not hold: with a copied
            // value equal to the lower end it gets the upper one, otherwise the lower one. A kept
            // value and a written value can then be told apart.
            const auto [low, high] = range(entry.key.toLatin1().constData(), 6);
            set(entry.key.toLatin1().constData(), 6, 0, entry.value == low ? high : low);
        }
    // Taken after the target was changed and before the paste, so it holds what the kept settings
    // must still show afterwards. Its keys also sort the entries into kept and written in the loop
    // below.
    std::map<QString, int> before;
    for (const char* key : kept)
        before[QString::fromLatin1(key)] = get(key, 6);

    choose(6, TreePart::ButtonGeneral);
    putOnClipboard(kGeneralType, voiceCopy);
    tree->doPaste();
    for (const Entry& entry : copied.entries)
    {
        // Text entries are left out, because get() reads numbers only.
        if (entry.type != 2)
            continue;
        const QByteArray key = entry.key.toLatin1();
        if (before.count(entry.key))
            EXPECT_EQ(get(key.constData(), 6), before[entry.key]) << "kept: " << key.constData();
        else
            EXPECT_EQ(get(key.constData(), 6), entry.value) << "written: " << key.constData();
    }

    // Pasted in the mode it was made in, those settings are written too.
    const QByteArray sameMode = [&]
    {
        // Works on a copy of the same bytes with the mode word set back to 0. Part 6 is still
        // selected and its thirteen settings still differ from the copy, so this paste has
        // something left to show.
        QByteArray bytes = voiceCopy;
        const std::uint32_t multi = 0;
        std::memcpy(bytes.data(), &multi, 4);
        return bytes;
    }();
    putOnClipboard(kGeneralType, sameMode);
    tree->doPaste();
    for (const char* key : kept)
        for (const Entry& entry : copied.entries)
            if (entry.key == QLatin1String(key))
                EXPECT_EQ(get(key, 6), entry.value) << key;
}

TEST_F(PageCopyPasteTest, APasteEmptiesTheUndoHistoryAndAnEmptyPasteLeavesIt)
{
    choose(7, TreePart::ButtonGeneral);
    const PageKit::Resolved shift =
        PageKit::resolve(api, QStringLiteral("FEkMultiPartParam8/kNoteShift"), 7, 0);
    ASSERT_TRUE(shift.ok());

    // A payload that gives no entry: count 0, then only entries of another type.
    makeUndoAndRedo(shift.element, shift.param, shift.channel);
    for (const QByteArray& empty :
         {Payload().word(0).word(0).word(0).bytes,
          Payload().word(0).word(0).word(1).key(3, "FEkMultiPartParam8/kNoteShift").bytes})
    {
        // Both payloads are complete and fit the selection, so they get past the checks of type
        // and voice. Since no entry comes out of them, the paste must stop before it empties the
        // undo history.
        putOnClipboard(kGeneralType, empty);
        api->writes.clear();
        tree->doPaste();
        EXPECT_TRUE(api->writes.empty());
        EXPECT_EQ(api->MAPI_canUndoRedo(true), 0) << "undo still there";
        EXPECT_EQ(api->MAPI_canUndoRedo(false), 0) << "redo still there";
        EXPECT_FALSE(tree->isFlashing()) << "nothing flashed";
    }

    // One valid entry is enough to empty both directions. The undo and redo steps made above were
    // still there until this paste, as the loop has just shown, so it is this paste that removes
    // them.
    putOnClipboard(kGeneralType,
                   Payload().word(0).word(0).word(1).number("FEkMultiPartParam8/kNoteShift", 58).bytes);
    tree->doPaste();
    EXPECT_EQ(api->read(shift.element, shift.param, shift.channel), 58);
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0) << "Undo unavailable";
    EXPECT_NE(api->MAPI_canUndoRedo(false), 0) << "Redo unavailable";
    EXPECT_FALSE(window->canUndo());
    EXPECT_FALSE(window->canRedo());
}

TEST_F(PageCopyPasteTest, ADrumKeyPasteSwitchesTheCorrectionOfTheBoundKey)
{
    makeDrum(8);
    panel->setPart(8);
    // The selected drum key, which the element pages follow.
    CSimpleNotifier* key = nullptr;
    // The address is looked up on the notifier rather than written down here, as its element,
    // parameter and channel are what the tree really listens to. If several notifiers had this
    // address, the last one found would be used.
    for (CSimpleNotifier* notifier : tree->findChildren<CSimpleNotifier*>())
        if (notifier->namedAddress() == QStringLiteral("00kEditorState/kSelectElement"))
            key = notifier;
    ASSERT_NE(key, nullptr);
    // Selects drum key 40. The element pages follow this parameter, so the copy and the paste
    // below both work on key 40 of part 8.
    api->write(key->element, key->param, key->channel, 40);
    tree->button(TreePart::ButtonElement)->click();
    settle();
    ASSERT_EQ(tree->copyScope(), 2);
    set("FCkVoiceElementParam8/kCoarseTune", 8, 40, 60);
    tree->doCopy();
    const Read read = readBytes(clipboardBytes(kElementType));
    EXPECT_NE(read.voiceType, 0u) << "a drum voice's copy";

    set("FCkVoiceElementParam8/kCoarseTune", 8, 40, 50);
    ASSERT_TRUE(tree->canPaste());
    tree->doPaste();
    EXPECT_EQ(get("FCkVoiceElementParam8/kCoarseTune", 8, 40), 60);
    // For a drum voice the key number stands where a normal voice has its element. The pair must
    // name key 40, off before the values are written and on after them.
    EXPECT_EQ(api->corrections, (std::vector<std::tuple<int, int, bool>>{{8, 40, false}, {8, 40, true}}));

    // All elements has no type for a drum voice: nothing is copied or pasted there.
    EXPECT_EQ(PageClipboard::mimeTypeFor(4, 5, 4, 2, 2, true), nullptr);
}

// --- Bad payloads
// --------------------------------------------------------------------------------------------

TEST_F(PageCopyPasteTest, BadPayloadsWriteNoMoreThanTheEntriesThatFit)
{
    const char* const shift = "FEkMultiPartParam8/kNoteShift";
    const char* const cutoff = "FEkMultiPartParam8/kFilterCutoffFrequency";
    choose(10, TreePart::ButtonGeneral);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int shift;  // the value after the paste, -1 unchanged
        int cutoff; // the same
    };
    // Neither starting value occurs among the values in the table, so an entry that was applied
    // cannot be mistaken for one that was left out.
    const int shiftBefore = 64;
    const int cutoffBefore = 100;
    // An entry is applied only if all of it lies within the bytes. With the key length 5000 the
    // entry before it still counts, giving cutoff 30, while a value of two bytes instead of four
    // writes nothing. A count of -1 stops the reading although a complete entry follows, and
    // 0x7FFFFFFF ends quietly where the bytes do.
    const Case cases[] = {
        {"8 bytes", Payload().word(0).word(0).bytes, -1, -1},
        {"type 3 skipped, the entry after it applied",
         Payload().word(0).word(0).word(2).key(3, shift).number(cutoff, 20).bytes, -1, 20},
        {"a repeated key takes the later value",
         Payload().word(0).word(0).word(2).number(shift, 50).number(shift, 52).bytes, 52, -1},
        {"a key length past the end",
         Payload().word(0).word(0).word(2).number(cutoff, 30).word(2).word(5000).bytes.append("FEk"), -1, 30},
        {"count 0x7FFFFFFF with one entry",
         Payload().word(0).word(0).word(0x7FFFFFFF).number(cutoff, 40).bytes, -1, 40},
        {"count -1", Payload().word(0).word(0).word(0xFFFFFFFF).number(cutoff, 50).bytes, -1, -1},
        {"a value cut short", Payload().word(0).word(0).word(1).key(2, shift).bytes.append("\x01\x02", 2), -1,
         -1},
    };
    for (const Case& c : cases)
    {
        set(shift, 10, 0, shiftBefore);
        set(cutoff, 10, 0, cutoffBefore);
        putOnClipboard(kGeneralType, c.bytes);
        // Must come after both parameters were reset, since those writes go through the same spy.
        api->writes.clear();
        tree->doPaste();
        EXPECT_EQ(get(shift, 10), c.shift < 0 ? shiftBefore : c.shift) << c.name;
        EXPECT_EQ(get(cutoff, 10), c.cutoff < 0 ? cutoffBefore : c.cutoff) << c.name;
        const PageKit::Resolved s = PageKit::resolve(api, QString::fromLatin1(shift), 10, 0);
        const PageKit::Resolved f = PageKit::resolve(api, QString::fromLatin1(cutoff), 10, 0);
        // The values were compared above; this loop looks at the addresses. A damaged key that
        // resolved to some other parameter would leave shift and cutoff alone and be noticed only
        // here.
        for (const auto& [element, param, channel, value] : api->writes)
        {
            // The edit flags (table 219), which the model raises itself for what was written.
            if (element == kEditFlags)
                continue;
            const bool known = (element == s.element && param == s.param && channel == s.channel) ||
                               (element == f.element && param == f.param && channel == f.channel);
            EXPECT_TRUE(known) << c.name << ": a write to " << element << "/" << param << "/" << channel;
        }
    }
}

TEST_F(PageCopyPasteTest, ValuesOutsideAParametersRangeLandOnItsEnds)
{
    const char* const shift = "FEkMultiPartParam8/kNoteShift";
    const char* const name = "FEkVoiceCommon/kName";
    choose(11, TreePart::ButtonGeneral);
    const auto [low, high] = range(shift, 11);
    // If both ends were the same, landing on the upper and on the lower one could not be told
    // apart.
    ASSERT_LT(low, high);
    const PageKit::Resolved at = PageKit::resolve(api, QString::fromLatin1(shift), 11, 0);
    api->writes.clear();
    putOnClipboard(kGeneralType, Payload().word(0).word(0).word(1).number(shift, 9999).bytes);
    tree->doPaste();
    EXPECT_EQ(get(shift, 11), high);
    putOnClipboard(kGeneralType, Payload().word(0).word(0).word(1).number(shift, -5).bytes);
    tree->doPaste();
    EXPECT_EQ(get(shift, 11), low);
    // The stored value alone would not show who limited it. The spy sees each value before the
    // model does, so finding only values from low to high means that the paste limits them itself:
    // 9999 arrives as high and -5 as low.
    int shiftWrites = 0;
    for (const auto& [element, param, channel, value] : api->writes)
        if (element == at.element && param == at.param && channel == at.channel)
        {
            ++shiftWrites;
            EXPECT_TRUE(value >= low && value <= high) << "written raw: " << value;
        }
    // Two pastes must give at least two writes; without this the loop would pass if nothing had
    // been recorded.
    EXPECT_GE(shiftWrites, 2);

    // A text entry writes the voice name.
    putOnClipboard(kGeneralType,
                   Payload().word(0).word(0).word(1).key(10, name).word(5).bytes.append("Brass"));
    tree->doPaste();
    const PageKit::Resolved named = PageKit::resolve(api, QString::fromLatin1(name), 11, 0);
    QString text;
    ASSERT_EQ(api->MAPI_getStringParam(named.element, named.param, named.channel, text), 0);
    // Only the beginning is compared, so whatever the name field may hold behind the five
    // characters does not matter.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Brass"))) << text.toStdString();
}

// --- Flash
// ---------------------------------------------------------------------------------------------------

TEST_F(PageCopyPasteTest, TwoFlashes300msApartKeepTheFrameUntil500msAfterTheSecond)
{
    // Has to exist before the first copy, so that the timer ending the flash is created on this
    // clock and the test needs no real waiting.
    ManualTimers timers;
    window->show();
    choose(2, TreePart::ButtonGeneral);
    tree->doCopy();
    ASSERT_NE(tree->flashLabel(), nullptr);
    const QAbstractButton* general = tree->button(TreePart::ButtonGeneral);
    // The page button's item rectangle: x 8, y 0, 124 x 16 in the button.
    EXPECT_EQ(tree->flashLabel()->geometry(), QRect(general->mapTo(tree, QPoint(8, 0)), QSize(124, 16)));
    EXPECT_TRUE(tree->isFlashing());
    // The first flash began at 0 and would end at 500; at 300 it is still running when the second
    // begins.
    timers.advance(300);

    choose(2, TreePart::ButtonArpeggiator);
    tree->doCopy();
    const QAbstractButton* arpeggiator = tree->button(TreePart::ButtonArpeggiator);
    EXPECT_EQ(tree->flashLabel()->geometry(), QRect(arpeggiator->mapTo(tree, QPoint(8, 0)), QSize(124, 16)))
        << "the frame moves to the second item";
    // The clock now stands at 300 + 499 = 799. The end of the first flash at 500 has passed
    // without hiding the frame, because the second copy moved it to 300 + 500 = 800, which the
    // next step reaches.
    timers.advance(499);
    EXPECT_FALSE(tree->flashLabel()->isHidden()) << "still shown 499 ms after the second";
    timers.advance(1);
    EXPECT_TRUE(tree->flashLabel()->isHidden());

    // The picture: a one-pixel white frame along its edge, transparent inside.
    const QImage picture = tree->flashLabel()->pixmap().toImage();
    // The picture is 124 x 16, so (0, 0) and (123, 15) are its opposite corners and (60, 8) lies
    // well inside the frame.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 255, 255, 255));
    EXPECT_EQ(picture.pixelColor(123, 15), QColor(255, 255, 255, 255));
    EXPECT_EQ(picture.pixelColor(60, 8).alpha(), 0);
}

// --- Online
// --------------------------------------------------------------------------------------------------

namespace Online
{

// What the editor sent the instrument since the loopback record was cleared: "P hh mm ll" a parameter change,
// "D" a bulk dump, "S" another SysEx.
QStringList kinds()
{
    // The record is complete only when the loopback has delivered what was sent; reading it
    // earlier could miss the last messages.
    Platform::MidiLoopback::waitUntilDelivered();
    QStringList out;
    // Kept outside the loops, so a SysEx that the driver sent in several pieces is put together
    // again across sends.
    std::vector<std::uint8_t> sysEx;
    auto hex = [](std::uint8_t byte)
    { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); };
    for (const Platform::MidiLoopback::Send& send : Platform::MidiLoopback::sends())
        for (const std::uint8_t byte : send.bytes)
        {
            // Outside a SysEx everything up to the next F0 is passed over, so channel and realtime
            // messages do not appear in the result.
            if (byte != 0xF0 && sysEx.empty())
                continue;
            sysEx.push_back(byte);
            if (byte != 0xF7)
                continue;
            // The high half of the third byte tells the messages apart: 1 is a parameter change
            // and 0 a bulk dump, while the low half is ignored. Bytes 5 to 7 hold the address, so
            // 64 01 00 there gives "P 64 01 00".
            if (sysEx.size() >= 10 && sysEx[1] == 0x43 && (sysEx[2] & 0xF0) == 0x10)
                out << QStringLiteral("P %1 %2 %3").arg(hex(sysEx[5]), hex(sysEx[6]), hex(sysEx[7]));
            else if (sysEx.size() >= 6 && sysEx[1] == 0x43 && (sysEx[2] & 0xF0) == 0x00)
                out << QStringLiteral("D");
            else
                out << QStringLiteral("S");
            sysEx.clear();
        }
    return out;
}

// Looks at the predicate first, so a condition that already holds costs no time. Events have to be
// processed between the looks, because the bulk and the instrument's answers arrive through the
// GUI thread; a plain sleep would wait in vain.
template <class Predicate> bool runUntil(Predicate predicate, int milliseconds = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate())
    {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

TEST(PageCopyPasteOnline, APasteSendsNoValueThenSoloAndMuteThenOneBulkOfTheEditBuffer)
{
    ASSERT_TRUE(PageKit::OnlineRig::available());
    PageKit::PageHarness kit;
    ASSERT_TRUE(PageKit::OnlineRig::instance().waitOnline());
    MainEditorIEditorExtensions* window = kit.window();
    TreeAndInfo* panel = window->getTreeAndInfo();
    TreePart* tree = panel->partTree();
    const QString shift = QStringLiteral("FEkMultiPartParam8/kNoteShift");
    // The original values are kept for the end of the test, because the instrument and its
    // settings are shared with tests that run later.
    const int shift3 = kit.editorValue(shift, 3, 0);
    const int shift4 = kit.editorValue(shift, 4, 0);
    // Part 3 gets 70 and part 4 gets 60, so finding 70 in part 4 later can only come from the
    // paste.
    kit.write(shift, 3, 0, 70);
    kit.write(shift, 4, 0, 60);
    panel->setPart(3);
    tree->button(TreePart::ButtonGeneral)->click();
    kit.settle();
    tree->doCopy();
    panel->setPart(4);
    kit.settle();
    // The edits and the change of part may still have traffic under way. The record is cleared
    // only after a running bulk has ended, so that none of it is counted as the paste's.
    ASSERT_TRUE(runUntil([&] { return !window->isBulkWait(); }));
    Platform::MidiLoopback::clearSends();

    ASSERT_TRUE(tree->canPaste());
    tree->doPaste();
    // The editor has the value as soon as doPaste() returns, before the bulk has ended; the
    // instrument follows later and is checked at the end.
    EXPECT_EQ(kit.editorValue(shift, 4, 0), 70);
    ASSERT_TRUE(runUntil([&] { return !window->isBulkWait(); })) << "the bulk ends";
    const QStringList sent = kinds();
    // Cut to 400 characters only to keep the failure message readable; the checks use the whole
    // list.
    const QString text = sent.join(QLatin1Char(',')).left(400);
    QStringList changes;
    for (const QString& kind : sent)
        if (kind.startsWith(QLatin1Char('P')))
            changes << kind;
    // Hand-typed: the solo setting first, then the mute settings, and no other parameter change.
    ASSERT_FALSE(changes.isEmpty()) << text.toStdString();
    // Solo comes first and once, and all the remaining parameter changes are mute settings, which
    // is why their number must be one less than the total. A change sent for the pasted note shift
    // would break that sum.
    EXPECT_EQ(changes.first(), QStringLiteral("P 64 01 00")) << text.toStdString();
    EXPECT_EQ(changes.count(QStringLiteral("P 64 01 00")), 1);
    EXPECT_EQ(changes.count(QStringLiteral("P 64 00 00")), changes.size() - 1) << text.toStdString();
    // Compares the last mute setting with the first dump, so no mute setting may fall between the
    // messages of the bulk.
    const qsizetype mute = sent.lastIndexOf(QStringLiteral("P 64 00 00"));
    const qsizetype dump = sent.indexOf(QStringLiteral("D"));
    EXPECT_GE(dump, 0) << text.toStdString();
    EXPECT_LT(mute, dump) << "the edit buffer follows the solo and mute settings";
    // No parameter change carried the value, so the instrument can have 70 only from the bulk. Its
    // model takes the dump in some time after the editor has finished sending, hence the wait.
    EXPECT_TRUE(runUntil([&] { return kit.instrumentValue(shift, 4, 0) == 70; }))
        << "the bulk brings it over";

    // The rig outlives the test: both parts get their shift back, and the clipboard is left empty.
    kit.write(shift, 3, 0, shift3);
    kit.write(shift, 4, 0, shift4);
    QApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace Online

} // namespace PageCopyPasteTest
