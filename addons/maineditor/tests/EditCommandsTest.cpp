// The main window's edit commands: the clipboard form of a part and its checks, copy and paste of a part,
// mute all, undo with its summary, element on/off, MIDI reset, the menu-enabling pass and the effect-type
// labels. The window runs on a spy memory API whose texts are the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QtEndian>

#include <map>
#include <memory>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/PartClipboard.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/LabelDisplay.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace EditCommandsTest
{

using PagesTestSupport::settle;

// --- The clipboard form, written by hand here: 4-byte little-endian signed length, then the bytes ---

QByteArray field(const QByteArray& bytes, int length)
{
    // The length is a separate argument so that a test can write a prefix that disagrees with the
    // bytes: field("VV", 3) gives 03 00 00 00 and then two bytes. QByteArray gets the size 4
    // explicitly because the prefix holds zero bytes and has no terminator.
    char prefix[4];
    qToLittleEndian<qint32>(length, prefix);
    return QByteArray(prefix, 4) + bytes;
}

// The well-formed case, where the prefix is the true size: field("99") is 02 00 00 00 followed by
// the two digits. An empty argument still yields four zero bytes, so the field keeps its place in
// the payload.
QByteArray field(const QByteArray& bytes)
{
    return field(bytes, static_cast<int>(bytes.size()));
}

// The order of the arguments is the order of the fields, and the tests index them by it: 0 is the
// multi-part block, 1 and 2 the portamento mode and time, 3 the part mode, 4 and 5 the arpeggio
// data, 6 the voice. The three numbers travel as decimal text, not as binary.
QByteArray payload(const QByteArray& multi, const QByteArray& mode, const QByteArray& time,
                   const QByteArray& partMode, const QByteArray& arp, const QByteArray& flag,
                   const QByteArray& voice)
{
    return field(multi) + field(mode) + field(time) + field(partMode) + field(arp) + field(flag) +
           field(voice);
}

// Splits a payload into its fields; empty when it is not exactly seven well-formed fields.
std::vector<QByteArray> splitFields(const QByteArray& data)
{
    std::vector<QByteArray> fields;
    qsizetype at = 0;
    // Needs four bytes for a prefix. One to three leftover bytes end the loop with the position
    // short of the end, which the final check turns into an empty result.
    while (at + 4 <= data.size())
    {
        const qint32 length = qFromLittleEndian<qint32>(data.constData() + at);
        at += 4;
        // A negative length would move the position backwards, and one past the end would make
        // mid() return a shortened field. This helper is stricter than PartClipboard::decode,
        // which takes a negative voice length as "no voice".
        if (length < 0 || at + length > data.size())
            return {};
        fields.push_back(data.mid(at, length));
        at += length;
    }
    // Both conditions are needed: seven good fields followed by a stray byte fail the first, six
    // fields that end exactly at the end fail the second.
    return at == data.size() && fields.size() == 7 ? fields : std::vector<QByteArray>{};
}

TEST(PartClipboardForm, ReadsSevenFieldsWithDecimalTexts)
{
    PartClipboard::TPart part;
    ASSERT_TRUE(PartClipboard::decode(payload("MULTI", "-3", "127", "2", "ARP", "FL", "VOICE"), part));
    EXPECT_EQ(part.multiPart, "MULTI");
    EXPECT_EQ(part.portamentoMode, -3);
    EXPECT_EQ(part.portamentoTime, 127);
    EXPECT_EQ(part.partMode, 2);
    EXPECT_EQ(part.arpeggioPart, "ARP");
    EXPECT_EQ(part.arpeggioFlag, "FL");
    EXPECT_TRUE(part.hasVoice);
    EXPECT_EQ(part.voice, "VOICE");

    // Text that is no number reads as 0.
    ASSERT_TRUE(PartClipboard::decode(payload("M", "x1", "", "7", "", "", "V"), part));
    // The same part object was filled with -3 and 127 by the first decode, so the zeros also show
    // that unreadable text overwrites old values instead of leaving them.
    EXPECT_EQ(part.portamentoMode, 0);
    EXPECT_EQ(part.portamentoTime, 0);
    EXPECT_EQ(part.partMode, 7);
}

TEST(PartClipboardForm, AVoiceLengthOfZeroOrLessMeansNoVoice)
{
    const QByteArray head = field("M") + field("1") + field("2") + field("3") + field("A") + field("F");
    // The smallest 32-bit value is written as a subtraction because the literal 2147483648 does
    // not fit an int. It would take a wider type, and the braced list could then not deduce one
    // common element type.
    for (const int length : {0, -1, -2147483647 - 1})
    {
        PartClipboard::TPart part;
        // The six fields before the voice are valid, so the result depends on the last length
        // alone. The same zero or negative length in an earlier field has its own rules: a
        // negative one there refuses the payload.
        ASSERT_TRUE(PartClipboard::decode(head + field("", length), part)) << length;
        EXPECT_FALSE(part.hasVoice);
        EXPECT_TRUE(part.voice.isEmpty());
        EXPECT_EQ(part.multiPart, "M");
    }
}

TEST(PartClipboardForm, WritesWhatItReads)
{
    PartClipboard::TPart part;
    // The size is given because the data starts with a zero byte. Without it the text would count
    // as a C string and end at once, leaving an empty block and no proof that binary data
    // survives.
    part.multiPart = QByteArray("\x00\x01\x02", 3);
    part.portamentoMode = 1;
    part.portamentoTime = 64;
    part.partMode = -2;
    part.arpeggioPart = "arp";
    part.arpeggioFlag = "f";
    part.voice = "voice";
    part.hasVoice = true;
    const QByteArray data = PartClipboard::encode(part);
    // The expected bytes come from the hand-written helpers and not from decode, so an error that
    // encode and decode share, such as swapped fields, would still show.
    EXPECT_EQ(data, payload(QByteArray("\x00\x01\x02", 3), "1", "64", "-2", "arp", "f", "voice"));
}

// One malformed payload. The description doubles as the suffix of the test's name, so it has to
// stay unique within the suite after its spaces become underscores.
struct BadPayload
{
    const char* what;
    QByteArray data;
};

class RefusedPayload : public ::testing::TestWithParam<BadPayload>
{
};

// The part is filled with marker values first. Decode may write to its output only after the whole
// payload has been accepted; a decoder that filled fields as it went would change the markers
// before it reached the bad field.
TEST_P(RefusedPayload, IsRefusedWholeAndLeavesThePartAlone)
{
    PartClipboard::TPart part;
    part.multiPart = "untouched";
    part.portamentoTime = 99;
    EXPECT_FALSE(PartClipboard::decode(GetParam().data, part));
    EXPECT_EQ(part.multiPart, "untouched");
    EXPECT_EQ(part.portamentoTime, 99);
}

// The valid payload the broken ones are cut from. Its voice field is the last one and takes 4 + 5
// = 9 bytes of the 46, so good().left(good().size() - 9) ends exactly after the sixth field. A
// change to the voice text must be carried over to that 9.
QByteArray good()
{
    return payload("MULTI", "1", "2", "3", "ARP", "FL", "VOICE");
}

// Each case breaks one rule. Cuts fall inside a prefix, inside the last field and between two
// fields. The length 0x7fffffff, added to the offset 4 behind its prefix, exceeds a 32-bit int, so
// a bounds check done in 32 bits would overflow there. The voice case promises 3 bytes and brings
// 2.
INSTANTIATE_TEST_SUITE_P(
    Payloads, RefusedPayload,
    ::testing::Values(
        BadPayload{"empty", QByteArray()}, BadPayload{"cut in a length", good().left(2)},
        BadPayload{"cut in the voice", good().chopped(1)},
        BadPayload{"cut before the voice length", good().left(good().size() - 9)},
        BadPayload{"a byte past the voice", good() + 'x'},
        BadPayload{"six fields", field("M") + field("1") + field("2") + field("3") + field("A") + field("F")},
        BadPayload{"negative first length", field("M", -1) + good()},
        BadPayload{"negative arpeggio length", field("M") + field("1") + field("2") + field("3") +
                                                   field("", -4) + field("F") + field("V")},
        BadPayload{"length past the end", field("MULTI", 0x7fffffff)},
        BadPayload{"voice longer than what remains", field("M") + field("1") + field("2") + field("3") +
                                                         field("A") + field("F") + field("VV", 3)}),
    [](const ::testing::TestParamInfo<BadPayload>& info)
    {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "cut in a
        // length" becomes cut_in_a_length.
        std::string name = info.param.what;
        // The cast to unsigned char matters because std::isalnum is undefined for negative values
        // other than EOF, which a plain char can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// --- The window on a spy memory API ---

// Adds what these tests watch: MIDI resets, voice changes, the host type, and the type range and categories
// of effect blocks.
class CommandsMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }
    // Recorded and not passed on to the base class. The list keeps the order of the calls, so a
    // test can compare both the channels and their sequence.
    int MAPI_sendMIDIReset(int channel) override
    {
        resets.push_back(channel);
        return 0;
    }
    // Logs the part and the voice address as {part, msb, lsb, number} and then lets the base class
    // carry out the change, so the memory behind the window still follows. The wait and force
    // flags are passed on but not logged.
    int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                         bool force) override
    {
        voiceChanges.push_back(
            {part, static_cast<int>(msb), static_cast<int>(lsb), static_cast<int>(number)});
        return SpyMemAPI::MAPI_voiceChange(part, msb, lsb, number, wait, force);
    }
    // While typeRange is on, the test's range answers for every address, since element and param
    // are not looked at. It therefore starts switched off, and the fixture that needs it turns it
    // on after the window has been built.
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override
    {
        return typeRange ? typeMin : SpyMemAPI::MAPI_getIndParamMin(element, param, channel, error);
    }
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override
    {
        return typeRange ? typeMax : SpyMemAPI::MAPI_getIndParamMax(element, param, channel, error);
    }
    // Types without a category of the test's own (the mixers' effect lists at start-up) ask the memory API.
    int MAPI_getCategoryFromType(short element, short param, short channel, short type) override
    {
        const auto found = categories.find(type);
        return found != categories.end() ? found->second
                                         : SpyMemAPI::MAPI_getCategoryFromType(element, param, channel, type);
    }
    // A parameter given a name here is one whose undo is summarised.
    int MAPI_getParamName(short element, short param, short channel, QString& name, bool* flag) const override
    {
        // The base class answers first; a name set by the test can then raise the flag but does
        // not clear it. The flag pointer may be null, hence the check before it is written.
        const int result = SpyMemAPI::MAPI_getParamName(element, param, channel, name, flag);
        if (flag && names.contains({element, param}))
            *flag = true;
        return result;
    }

    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    std::vector<int> resets;
    std::vector<std::vector<int>> voiceChanges;
    bool typeRange = false;
    int typeMin = 0;
    // Below typeMin, so the range is empty until a test sets its own.
    int typeMax = -1;
    // Effect type to category number.
    std::map<int, int> categories;
};

// Client services answering three menus of the host, and the main widget inside a host window.
class MenuServices : public MainEditorTesting::RecordingServices
{
public:
    // A title that is not in the map answers kFailed and leaves the caller's pointer alone. The
    // map starts empty, so a window built by the plain fixture finds no host menus until a test
    // adds them.
    int CS_menuObject(const QString& title, QMenu** menu) override
    {
        const auto found = menus.find(title);
        if (!menu || found == menus.end())
            return kFailed;
        *menu = found->second;
        return 0;
    }
    // Borrowed pointers: the menus belong to the test or its fixture, not to this class.
    std::map<QString, QMenu*> menus;
};

class EditCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server is taken before anything else is made and released after everything else is
        // gone; TearDown runs the same steps backwards.
        server = CAppServer::Instance();
        api = new CommandsMemAPI();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        // Comes after settle() so that edits still queued from the start-up are flushed too. The
        // tests compare exact undo depths and would otherwise count steps they did not make.
        api->MAPI_flushUndoBuffers();
    }
    void TearDown() override
    {
        // The window holds the memory API it was initialised with, so it goes first and the API's
        // reference is given up afterwards.
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    // Reads the spy memory directly, past the window, so a test sees what was really written and
    // not what a widget shows.
    int read(short element, short param, short channel) { return api->read(element, param, channel); }

    // The visible flash label, or null.
    QLabel* flash() const
    {
        // The flash is recognised by its shape: a direct child of the window with a pixmap 22
        // pixels high. A child counts as visible only while its window is shown, so a test that
        // looks for the flash has to call show() first, above all one that expects none.
        for (QLabel* label : window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->isVisible() && !label->pixmap().isNull() && label->pixmap().height() == 22)
                return label;
        return nullptr;
    }

    CAppServer* server = nullptr;
    CommandsMemAPI* api = nullptr;
    MenuServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

constexpr const char* kPartMime = "application/x-korvel-vst_tarnlow-part";

TEST_F(EditCommandsTest, CopyingPartThreePutsItsSevenFieldsOnTheClipboardAndFlashesItsRow)
{
    api->write(50, 23, 3, 1);  // portamento mode
    api->write(50, 22, 3, 77); // portamento time
    api->write(50, 3, 3, 1);   // part mode
    window->show();
    window->selectMultiPart(3);
    ASSERT_EQ(window->getCopyFocus(), 1);
    window->doCopy();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(kPartMime));
    // Split by this file's own parser rather than by PartClipboard, which keeps the check
    // independent of the code that wrote the data.
    const std::vector<QByteArray> fields = splitFields(data->data(kPartMime));
    ASSERT_EQ(fields.size(), 7u);
    QByteArray multi;
    api->MAPI_getMultiPartParam(multi, 3);
    EXPECT_EQ(fields[0], multi);
    EXPECT_EQ(fields[1], "1");
    EXPECT_EQ(fields[2], "77");
    EXPECT_EQ(fields[3], "1");
    QByteArray voice;
    api->MAPI_getVoiceParam(voice, 3);
    EXPECT_EQ(fields[6], voice);

    QLabel* label = flash();
    ASSERT_NE(label, nullptr);
    // The top edge follows the row spacing: 96 + 27 * 3 = 177 for part 3.
    EXPECT_EQ(label->geometry(), QRect(2, 177, 801, 22));
    const QImage image = label->pixmap().toImage();
    // The image is 801 by 22, so (0, 0) and (800, 21) are opposite corners. They are opaque white
    // while the middle is fully transparent: the flash is a frame that leaves the row readable.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 255, 255));
    EXPECT_EQ(image.pixelColor(800, 21), QColor(255, 255, 255, 255));
    EXPECT_EQ(image.pixelColor(400, 10).alpha(), 0);
}

TEST_F(EditCommandsTest, PasteChangesToTheBankOfFieldOneAndEmptiesTheHistory)
{
    // Part 2's multi-part block with a voice of bank 63/8, program 5, as field 1.
    api->write(48, 1, 2, 63);
    api->write(48, 2, 2, 8);
    api->write(48, 3, 2, 5);
    QByteArray multi;
    // Read after the three writes, so the block carries the new bank and program. It comes from
    // part 2 and is pasted to part 5, which keeps the source's numbers apart from the target's.
    api->MAPI_getMultiPartParam(multi, 2);
    auto* mime = new QMimeData;
    mime->setData(kPartMime, payload(multi, "1", "99", "1", QByteArray(), QByteArray(), QByteArray()));
    QApplication::clipboard()->setMimeData(mime);

    window->show();
    window->selectMultiPart(5);
    window->muteAll(); // an undo step to be flushed
    ASSERT_EQ(api->undoDepth(true), 1);
    // Clears what the set-up may have logged, so the count of one below belongs to the paste
    // alone.
    api->voiceChanges.clear();
    window->doPaste();
    // The row flashes for half a second: looked at before any event runs, so that a slow machine cannot let
    // the flash end first.
    ASSERT_NE(flash(), nullptr);
    EXPECT_EQ(flash()->geometry(), QRect(2, 96 + 27 * 5, 801, 22));
    settle();

    ASSERT_EQ(api->voiceChanges.size(), 1u);
    // The part is the paste target; bank and program come out of the pasted multi-part block: part
    // 5, bank 63/8, program 5.
    EXPECT_EQ(api->voiceChanges[0], (std::vector<int>{5, 63, 8, 5}));
    EXPECT_EQ(read(50, 23, 5), 1);
    EXPECT_EQ(read(50, 22, 5), 99);
    EXPECT_EQ(read(50, 3, 5), 1);
    EXPECT_EQ(read(219, 4, 5), 0);
    // The mute step made before is gone and the paste has added none, so undo cannot step back
    // across a paste.
    EXPECT_EQ(api->undoDepth(true), 0);
}

TEST_F(EditCommandsTest, AVoiceFieldOfLengthZeroKeepsThePartsVoiceAndAFilledOneReplacesIt)
{
    // Field 1 is part 5's own block, so the voice change selects the voice the part has.
    QByteArray multi;
    api->MAPI_getMultiPartParam(multi, 5);
    QByteArray voiceBefore;
    api->MAPI_getVoiceParam(voiceBefore, 5);
    QByteArray otherVoice;
    api->MAPI_getVoiceParam(otherVoice, 3);
    // Marks the voice with a first byte that can be recognised later, so the test does not depend
    // on how the voices of parts 3 and 5 differ.
    otherVoice[0] = 'Z';
    window->selectMultiPart(5);

    auto* mime = new QMimeData;
    mime->setData(kPartMime, payload(multi, "0", "10", "0", QByteArray(), QByteArray(), QByteArray()));
    QApplication::clipboard()->setMimeData(mime);
    window->doPaste();
    settle();
    QByteArray voiceAfter;
    api->MAPI_getVoiceParam(voiceAfter, 5);
    EXPECT_EQ(voiceAfter, voiceBefore);
    EXPECT_EQ(read(50, 22, 5), 10);

    // The clipboard takes ownership of the data it is given, so each paste needs a newly made
    // object; the earlier one must not be touched again.
    mime = new QMimeData;
    mime->setData(kPartMime, payload(multi, "0", "10", "0", QByteArray(), QByteArray(), otherVoice));
    QApplication::clipboard()->setMimeData(mime);
    window->doPaste();
    settle();
    api->MAPI_getVoiceParam(voiceAfter, 5);
    EXPECT_EQ(voiceAfter.left(1), "Z");
}

TEST_F(EditCommandsTest, ARefusedPayloadAppliesNothingAndShowsNoFlash)
{
    QByteArray multi;
    api->MAPI_getMultiPartParam(multi, 2);
    // Well formed, and the base of the bad ones. Its last field is just a zero length of four
    // bytes, so chopped(3) leaves a single byte of that prefix.
    const QByteArray whole = payload(multi, "1", "99", "3", QByteArray(), QByteArray(), QByteArray());
    const QByteArray head = field(multi) + field("1") + field("99") + field("3") + field("") + field("");
    for (const QByteArray& bad :
         {whole.chopped(3), whole + QByteArray(1, '\0'), head,
          field(multi) + field("1", -1) + field("99") + field("3") + field("") + field("") + field("")})
    {
        // Without a shown window flash() would return null whatever the paste did, and the last
        // check would prove nothing.
        window->show();
        // Differs from the 99 in the payload, so a paste that applied the leading fields before
        // finding the fault would be noticed.
        api->write(50, 22, 5, 10);
        auto* mime = new QMimeData;
        mime->setData(kPartMime, bad);
        QApplication::clipboard()->setMimeData(mime);
        window->selectMultiPart(5);
        api->voiceChanges.clear();
        window->doPaste();
        settle();
        EXPECT_TRUE(api->voiceChanges.empty());
        EXPECT_EQ(read(50, 22, 5), 10);
        EXPECT_EQ(flash(), nullptr);
    }
}

struct MuteCase
{
    const char* what;
    int solo;
    std::vector<int> mutedBefore;
    int soloAfter;
    std::vector<int> mutedAfter; // every part when {-1}
};

// Takes only the parameter interface, because EditCommandsTest already brings ::testing::Test and
// a second copy of that base would be ambiguous.
class MuteAllTest : public EditCommandsTest, public ::testing::WithParamInterface<MuteCase>
{
};

TEST_P(MuteAllTest, OnePressIsOneUndoStep)
{
    const MuteCase& c = GetParam();
    // Clears all sixteen parts first, so the mutes in place are exactly those the case lists. The
    // flush after these writes keeps them out of the undo count.
    for (short part = 0; part < 16; ++part)
        api->write(17, 1, part, 0);
    for (int part : c.mutedBefore)
        api->write(17, 1, static_cast<short>(part), 1);
    api->write(16, 2, 0, c.solo);
    api->MAPI_flushUndoBuffers();

    window->muteAll();
    settle();
    EXPECT_EQ(read(16, 2, 0), c.soloAfter);
    for (short part = 0; part < 16; ++part)
    {
        const bool all = c.mutedAfter == std::vector<int>{-1};
        const bool muted =
            all || std::find(c.mutedAfter.begin(), c.mutedAfter.end(), part) != c.mutedAfter.end();
        EXPECT_EQ(read(17, 1, part), muted ? 1 : 0) << "part " << part;
    }
    // One press may write sixteen mutes, yet a single undo has to take them all back.
    EXPECT_EQ(api->undoDepth(true), 1);
}

// The cases spell out the order of the decision. With solo on, the press switches solo off and
// leaves the mutes, so part 4 stays muted. With solo off, one muted part is enough to unmute all,
// and with none muted every part becomes muted.
INSTANTIATE_TEST_SUITE_P(Presses, MuteAllTest,
                         ::testing::Values(MuteCase{"SoloOnOnlySwitchesSoloOff", 1, {4}, 0, {4}},
                                           MuteCase{"NoneMutedMutesAll", 0, {}, 0, {-1}},
                                           MuteCase{"AnyMutedUnmutesAll", 0, {4, 15}, 0, {}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EditCommandsTest, UndoOnAnEmptyHistoryDoesNothingAndAfterAnEditHoldsItsSummary)
{
    // The summary is built from these texts. Paths and names are keyed by element and parameter,
    // displays by element, parameter and value, so {17, 1, 0} is the text for a mute value of 0.
    api->paths[{17, 1}] = QStringLiteral("Mixing/Mute");
    api->names[{17, 1}] = QStringLiteral("Part Mute");
    api->displays[{17, 1, 0}] = QStringLiteral("Off");
    api->displays[{17, 1, 1}] = QStringLiteral("On");
    api->paths[{16, 2}] = QStringLiteral("Mixing/Solo");
    api->names[{16, 2}] = QStringLiteral("Solo Switch");
    api->displays[{16, 2, 0}] = QStringLiteral("Off");
    for (short part = 0; part < 16; ++part)
        api->write(17, 1, part, 0);
    api->MAPI_flushUndoBuffers();

    CLabelDisplay* info = window->infoLabel();
    ASSERT_NE(info, nullptr);
    // A marker text: an undo with nothing to take back must not even rewrite the info label.
    info->setText(QStringLiteral("before"));
    window->doUndo();
    settle();
    EXPECT_EQ(info->text(), QStringLiteral("before"));

    window->muteAll();
    settle();
    ASSERT_EQ(read(17, 1, 0), 1);
    window->doUndo();
    settle();
    EXPECT_EQ(read(17, 1, 0), 0);
    const QString text = info->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Undo\n"))) << text.toStdString();
    // The path is written once for a run of the same path; every address brings its name and value.
    EXPECT_EQ(text.count(QStringLiteral("Mixing/Mute\n")), 1) << text.toStdString();
    // All sixteen parts changed, so name and value appear sixteen times under a single path. The
    // value shown is the one undo restored, Off, not the On it replaced.
    EXPECT_EQ(text.count(QStringLiteral("Part Mute\n  Off\n")), 16) << text.toStdString();
    // The solo switch belongs to the same step as the mutes although solo was off beforehand. Its
    // different path starts a new heading in the summary.
    EXPECT_TRUE(text.contains(QStringLiteral("Mixing/Solo\nSolo Switch\n  Off\n"))) << text.toStdString();
    EXPECT_TRUE(window->getInfoArea()->infoHeld());

    window->doRedo();
    settle();
    EXPECT_TRUE(info->text().startsWith(QStringLiteral("Redo\n")));
    EXPECT_EQ(read(17, 1, 0), 1);
}

TEST_F(EditCommandsTest, ElementOnOffTogglesOnlyElementsOneToEightOfTheSelectedPart)
{
    window->selectMultiPart(6);
    // Element n of a voice sits at memory element 66 + n, so 67 to 74 are elements 1 to 8 and
    // element 3 is 69.
    for (short element = 67; element <= 74; ++element)
        api->write(element, 1, 6, 1);
    // 0 and 9 lie just outside the range of 1 to 8 and must change none of the eight switches.
    window->elementOnOff(0);
    window->elementOnOff(9);
    settle();
    for (short element = 67; element <= 74; ++element)
        EXPECT_EQ(read(element, 1, 6), 1);
    window->element3OnOff();
    settle();
    EXPECT_EQ(read(69, 1, 6), 0);
    EXPECT_EQ(read(68, 1, 6), 1);
    // The same toggle as element3OnOff(), reached by number: the first call took the switch from 1
    // to 0, this one brings it back.
    window->elementOnOff(3);
    settle();
    EXPECT_EQ(read(69, 1, 6), 1);
}

struct ResetCase
{
    const char* what;
    VSTHostType::HostType host;
    bool voiceMode;
    std::vector<int> channels;
};

class MidiResetTest : public EditCommandsTest, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(MidiResetTest, ResetsTheChannelsOfTheModeInTheStandaloneHostOnly)
{
    const ResetCase& c = GetParam();
    // Set after the window was built, so the window has to ask for the host type when the reset is
    // requested and not keep an answer from its start-up.
    api->hostType = c.host;
    // A 0 at this address is voice mode and the 5 is not; the assertion that follows confirms that
    // the window reads it that way before the reset is tried.
    api->write(220, 1, 0, c.voiceMode ? 0 : 5);
    ASSERT_EQ(window->isVoiceMode(), c.voiceMode);
    window->doMIDIReset();
    // Compares channels, count and order at once. In a host that must not reset, the expected list
    // is empty, so a single call would fail the test.
    EXPECT_EQ(api->resets, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MidiResetTest,
                         ::testing::Values(ResetCase{"StandaloneMulti",
                                                     VSTHostType::kStandaloneHost,
                                                     false,
                                                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                                           ResetCase{
                                               "StandaloneVoice", VSTHostType::kStandaloneHost, true, {0}},
                                           ResetCase{"VstHost", VSTHostType::kDAWHost, false, {}},
                                           ResetCase{"OtherHost", VSTHostType::kOtherHost, false, {}}),
                         [](const auto& info) { return std::string(info.param.what); });

// The host's menus as the component lays them out, separators counted: File with ten entries, Edit with the
// fifteen positions the window addresses, Bulk with an entry and a sub-menu.
class MenuPassTest : public EditCommandsTest
{
protected:
    // The base set-up builds the window while the services still have no menus; they are handed
    // over at the end, once every entry is in place.
    void SetUp() override
    {
        EditCommandsTest::SetUp();
        for (int i = 0; i < 10; ++i)
            file.addAction(QStringLiteral("File %1").arg(i));
        // A null entry stands for a separator. Separators are actions of the menu too and take up
        // an index, which puts Copy at 3, Paste at 4 and Voice Compare at 14. Adding or removing
        // one shifts every position the tests use.
        const char* editEntries[] = {"&Undo",
                                     "&Redo",
                                     nullptr,
                                     "&Copy",
                                     "&Paste",
                                     nullptr,
                                     "&Initialize Current Mixing...",
                                     "I&nitialize Current Part Voice...",
                                     nullptr,
                                     "Store Global",
                                     "Store Mixing...",
                                     "&Store Voice...",
                                     nullptr,
                                     "&Mixing Compare",
                                     "&Voice Compare"};
        for (const char* entry : editEntries)
        {
            if (entry)
                edit.addAction(QString::fromLatin1(entry));
            else
                edit.addSeparator();
        }
        bulk.addAction(QStringLiteral("Receive"));
        bulkSub = bulk.addMenu(QStringLiteral("Send"));
        bulkSub->addAction(QStringLiteral("All"));
        services.menus = {{QStringLiteral("&File"), &file},
                          {QStringLiteral("&Edit"), &edit},
                          {QStringLiteral("&Bulk"), &bulk}};
        // The host window owns its central widget, and the services pass that same widget on, so
        // the menu bar the tests examine is the one of hostWindow.
        hostWindow.setCentralWidget(new QWidget);
        services.mainWidget = hostWindow.centralWidget();
    }
    bool enabled(QMenu& menu, int position) { return menu.actions().at(position)->isEnabled(); }
    // Settles first so that pending changes have landed before the pass reads the state.
    void pass()
    {
        settle();
        window->updateMenuEnable(true);
    }

    QMainWindow hostWindow;
    QMenu file;
    QMenu edit;
    QMenu bulk;
    QMenu* bulkSub = nullptr;
};

TEST_F(MenuPassTest, UndoFollowsTheHistoryAndFilesEntryEightFollowsTheOnlineState)
{
    api->write(220, 4, 0, 0);
    pass();
    EXPECT_FALSE(enabled(edit, 0));
    EXPECT_FALSE(enabled(edit, 1));
    EXPECT_FALSE(enabled(file, 8));
    // The neighbour of entry 8 stays enabled, which shows that being offline disables that one
    // entry and not the whole File menu.
    EXPECT_TRUE(enabled(file, 7));
    EXPECT_FALSE(enabled(edit, 9)); // Store Global needs the instrument online
    EXPECT_TRUE(enabled(edit, 6));

    window->muteAll();
    api->write(220, 4, 0, 2);
    pass();
    EXPECT_TRUE(enabled(edit, 0));
    // An edit gives undo something to do but leaves redo empty, as nothing has been undone yet.
    EXPECT_FALSE(enabled(edit, 1));
    EXPECT_TRUE(enabled(file, 8));
    EXPECT_TRUE(enabled(edit, 9));
    EXPECT_TRUE(enabled(edit, 10));
    EXPECT_TRUE(bulkSub->actions().at(0)->isEnabled());
    api->write(220, 4, 0, 0);
}

// A voice library whose copy and paste answer as the test says and count their calls.
class TransferVoiceLibrary : public LibraryVoice
{
public:
    using LibraryVoice::LibraryVoice;
    // Both answers come from plain fields, so a test can change them between two passes without
    // rebuilding the library.
    bool canCopy() const override { return copyable; }
    bool canPaste() const override { return pasteable; }
    void doCopy() override { ++copies; }
    void doPaste() override { ++pastes; }
    bool copyable = false;
    bool pasteable = false;
    int copies = 0;
    int pastes = 0;
};

TEST_F(MenuPassTest, AnOpenVoiceLibraryLeavesOnlyItsCopyAndPaste)
{
    // Has to be set before voiceLibrary() opens the panel. Kind 0 gets the test's library and any
    // other kind gets none.
    window->setLibraryFactory([](int kind, MainEditorIEditorExtensions* w) -> LibrarySuperClass*
                              { return kind == 0 ? new TransferVoiceLibrary(w, w) : nullptr; });
    window->selectMultiPart(2);
    window->voiceLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    ASSERT_TRUE(window->isLibraryOpen());
    auto* library = dynamic_cast<TransferVoiceLibrary*>(window->getVoiceLibrary());
    ASSERT_NE(library, nullptr);
    library->copyable = true;
    library->pasteable = true;
    window->muteAll(); // an undo step that the open library still hides
    pass();

    // All entries of Edit except Copy and Paste at 3 and 4; the missing 2, 5, 8 and 12 are
    // separators.
    for (int position : {0, 1, 6, 7, 9, 10, 11, 13, 14})
        EXPECT_FALSE(enabled(edit, position)) << position;
    EXPECT_TRUE(enabled(edit, 3));
    EXPECT_TRUE(enabled(edit, 4));
    EXPECT_EQ(window->getCopyFocus(), 0);
    for (int position = 0; position < 10; ++position)
        EXPECT_FALSE(enabled(file, position)) << position;
    EXPECT_FALSE(enabled(bulk, 0));
    EXPECT_FALSE(bulkSub->actions().at(0)->isEnabled());

    // With the library open the window hands both commands to it, and each counter goes up by
    // exactly one.
    window->doCopy();
    window->doPaste();
    EXPECT_EQ(library->copies, 1);
    EXPECT_EQ(library->pastes, 1);

    library->copyable = false;
    pass();
    EXPECT_FALSE(enabled(edit, 3));
}

TEST_F(MenuPassTest, ALockedMenuBarIsDisabledWholeAndLeftAsItWas)
{
    pass();
    // Taken with an empty history. The mute that follows would enable Undo in an ordinary pass, so
    // an unchanged state shows that the locked pass skipped the entries.
    const bool undoBefore = enabled(edit, 0);
    api->MAPI_lockMenuBar(true);
    window->muteAll();
    pass();
    EXPECT_FALSE(hostWindow.menuBar()->isEnabled());
    EXPECT_EQ(enabled(edit, 0), undoBefore);
    api->MAPI_lockMenuBar(false);
    pass();
    EXPECT_TRUE(hostWindow.menuBar()->isEnabled());
    // The first pass after unlocking catches up with the undo step made while the bar was locked.
    EXPECT_TRUE(enabled(edit, 0));
}

TEST_F(EditCommandsTest, InitialiseAndStoreActivateTheirEditEntriesOnlyWhenTheirRuleHolds)
{
    QMenu edit;
    std::vector<int> triggered;
    // Fifteen plain entries without separators; the index alone matters here, since each action
    // reports its own position when triggered.
    for (int position = 0; position < 15; ++position)
    {
        QAction* action = edit.addAction(QStringLiteral("entry %1").arg(position));
        QObject::connect(action, &QAction::triggered,
                         [&triggered, position] { triggered.push_back(position); });
    }
    services.menus = {{QStringLiteral("&Edit"), &edit}};
    api->write(220, 4, 0, 0); // offline: no global or mixing store
    window->selectMultiPart(1);
    window->doMultiInitialize();
    window->doVoiceInitialize();
    window->doGlobalStore();
    window->doMultiStore();
    window->doVoiceStore();
    // Positions 6, 7 and 11 are the two initialise commands and the voice store. Global store at 9
    // and mixing store at 10 need the instrument online, so their calls trigger nothing.
    EXPECT_EQ(triggered, (std::vector<int>{6, 7, 11}));
}

// --- Effect-type labels ---

class EffectLabelsTest : public EditCommandsTest
{
protected:
    void SetUp() override
    {
        EditCommandsTest::SetUp();
        popup = std::make_unique<CVPopup>();
        popup->element = 43;
        // Turned on after the base set-up, so the lists the window fills at start-up still use the
        // memory API's own ranges.
        api->typeRange = true;
    }
    // Category texts are displays of parameter 4 and type texts of parameter 3, both on element
    // 43, the element the popup is bound to.
    void category(int value, const char* text) { api->displays[{43, 4, value}] = QString::fromLatin1(text); }
    void type(int value, const char* text) { api->displays[{43, 3, value}] = QString::fromLatin1(text); }
    std::unique_ptr<CVPopup> popup;
};

TEST_F(EffectLabelsTest, EachTypeIsLabelledWithItsCategoryInShortForm)
{
    api->typeMin = 0;
    api->typeMax = 2;
    api->categories = {{0, 10}, {1, 10}, {2, 11}};
    category(10, "Compressor");
    category(11, "X");
    type(0, "a");
    type(1, "b");
    type(2, "c");
    popup->setLabels(QStringLiteral("old"));
    MainEditorIEditorExtensions::setEffectCategoryTypeList(popup.get(), api, 0);
    // One label per type, from the minimum to the maximum, joined by semicolons. Types 0 and 1
    // share category 10, so both get "Comp"; category 11 has the text "X", which has no short form
    // and stays whole.
    EXPECT_EQ(popup->labels(), QStringLiteral("Comp:a;Comp:b;X:c"));
}

TEST_F(EffectLabelsTest, OnlyWholeCategoryTextsAreShortened)
{
    api->typeMin = 3;
    api->typeMax = 6;
    api->categories = {{3, 1}, {4, 2}, {5, 3}, {6, 4}};
    category(1, "Trem&Rotary");
    category(2, "Distortion");
    category(3, "Compressor 2");
    category(4, "distortion");
    type(3, "t");
    type(4, "d");
    type(5, "c");
    type(6, "e");
    MainEditorIEditorExtensions::setEffectCategoryTypeList(popup.get(), api, 0);
    // The text must match a known category exactly, including case: "Distortion" becomes "Dist",
    // but "distortion" and "Compressor 2" stay as they are. The first label belongs to type 3, so
    // the list starts at the minimum and not at 0.
    EXPECT_EQ(popup->labels(), QStringLiteral("T&R:t;Dist:d;Compressor 2:c;distortion:e"));
}

TEST_F(EffectLabelsTest, AMaximumBelowTheMinimumGivesNoLabelsAndNullsDoNothing)
{
    api->typeMin = 5;
    api->typeMax = 4;
    popup->setLabels(QStringLiteral("old"));
    MainEditorIEditorExtensions::setEffectCategoryTypeList(popup.get(), api, 0);
    // An empty range still replaces the old labels, with an empty text.
    EXPECT_EQ(popup->labels(), QString());

    popup->setLabels(QStringLiteral("old"));
    MainEditorIEditorExtensions::setEffectCategoryTypeList(popup.get(), nullptr, 0);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(nullptr, api, 0);
    // A null memory API or a null popup ends the call before anything is written, so unlike the
    // empty range above the old labels remain.
    EXPECT_EQ(popup->labels(), QStringLiteral("old"));
}

} // namespace EditCommandsTest

namespace EditCommandsTest
{

// --- Text fields keep their editing keys ---

struct KeyCase
{
    int key;
    Qt::KeyboardModifiers modifiers;
    // True when the text field is expected to claim the key, false when it is left to the window.
    bool field;
};

TEST_F(EditCommandsTest, AFocusedTextFieldClaimsItsEditingKeysAndLeavesTheWindowsCommands)
{
    window->show();
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    const KeyCase cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Y, Qt::ControlModifier, true},
        {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::ControlModifier, true},
        {Qt::Key_Right, Qt::ControlModifier, true},
        // The window's own commands stay theirs.
        {Qt::Key_1, Qt::ControlModifier, false},
        {Qt::Key_L, Qt::ControlModifier, false},
        {Qt::Key_Up, Qt::ControlModifier, false},
        {Qt::Key_Backspace, Qt::ControlModifier, false},
    };
    for (const KeyCase& c : cases)
    {
        // Qt sends ShortcutOverride to the focused widget before a shortcut fires. Accepting it
        // means the key arrives as an ordinary key press in that widget and the window's shortcut
        // does not run.
        QKeyEvent request(QEvent::ShortcutOverride, c.key, c.modifiers);
        // Starts the event as not accepted, so an accepted result can only come from handling it.
        request.ignore();
        QApplication::sendEvent(field, &request);
        EXPECT_EQ(request.isAccepted(), c.field) << "key " << c.key << " modifiers " << c.modifiers;
    }

    // A read-only field edits nothing, so Escape stays the window's.
    field->setReadOnly(true);
    QKeyEvent escape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    escape.ignore();
    QApplication::sendEvent(field, &escape);
    EXPECT_FALSE(escape.isAccepted());
}

} // namespace EditCommandsTest

namespace EditCommandsTest
{

TEST_F(EditCommandsTest, SoloWritesPartAndSwitchAsOneUndoStep)
{
    api->write(16, 1, 0, 0);
    api->write(16, 2, 0, 0);
    api->MAPI_flushUndoBuffers();
    // Part 9 differs from the 0 written before, so both the part address and the switch address
    // have to change for the checks to pass.
    window->soloChange(9, true);
    settle();
    EXPECT_EQ(read(16, 1, 0), 9);
    EXPECT_EQ(read(16, 2, 0), 1);
    // Two addresses were written, but the user pressed once, so a single undo has to be enough.
    EXPECT_EQ(api->undoDepth(true), 1);
    window->doUndo();
    settle();
    EXPECT_EQ(read(16, 2, 0), 0);
}

TEST_F(EditCommandsTest, RightClickTestsMoveTheCopyFocusToTheirArea)
{
    window->show();
    window->selectMultiPart(4);
    // Puts the focus somewhere else first, so the 1 read after canCopy() is a change made by that
    // call: asking about a point also moves the focus to its area.
    window->setCopyFocus(5);
    const QPoint mixer = window->mapToGlobal(QPoint(400, 100));
    const QPoint keyboard = window->mapToGlobal(QPoint(400, 600));
    ASSERT_EQ(window->getArea(mixer), MainEditorIEditorExtensions::AreaMixer);
    EXPECT_TRUE(window->canCopy(mixer));
    EXPECT_EQ(window->getCopyFocus(), 1);

    auto* mime = new QMimeData;
    mime->setData(kPartMime, payload("M", "0", "0", "0", "", "", ""));
    QApplication::clipboard()->setMimeData(mime);
    EXPECT_TRUE(window->canPaste(mixer));
    // An empty data object replaces the part, so the answer for the same point turns from yes to
    // no with the clipboard's content alone.
    QApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(window->canPaste(mixer));

    ASSERT_EQ(window->getArea(keyboard), MainEditorIEditorExtensions::AreaKeyboard);
    EXPECT_FALSE(window->canCopy(keyboard));
    // A refused question about the keyboard leaves the focus where the mixer had put it.
    EXPECT_EQ(window->getCopyFocus(), 1);

    // The common strip is no part: nothing to copy there.
    window->selectMultiCommon();
    EXPECT_FALSE(window->canCopy(mixer));
}

TEST_F(EditCommandsTest, EscapeCancelsTheOpenLibrary)
{
    window->selectMultiPart(2);
    window->voiceLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    ASSERT_TRUE(window->isLibraryOpen());
    // Confirms that the library has a target, so the -1 after the cancel is a change and not its
    // starting value.
    ASSERT_EQ(window->getVoiceLibrary()->part, 2);
    window->cancel();
    // The panel cancelled: it has no target any more and slides out.
    EXPECT_EQ(window->getVoiceLibrary()->part, -1);
    // Read straight after the cancel with no settle() in between, while the panel is still on its
    // way out.
    EXPECT_TRUE(window->isSliding());
}

} // namespace EditCommandsTest
