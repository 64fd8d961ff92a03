// The mode switch and its snapshots, the selection of voices, multis and arpeggios, the editor's messages to
// the instrument with their refusals, the instrument's states, the widget preferences and the note callbacks.
#include <QByteArray>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../../r7q/tests/ConsoleTestSupport.h"
#include "../DeviceLinkTestSupport.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QQObject.h"

namespace ModeTest
{

using Bytes = std::vector<unsigned char>;
using ConsoleTest::RecordingPortProxy;
using device_link_test_support::FakePrefs;

constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
// 0x80000008 does not fit a signed int; the cast gives the negative value, -2147483640, that the
// int results are compared with.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Addresses of the named-address tables: kMultiPartVoice (48) kBankSelectMsb (1), kBankSelectLsb (2),
// kProgramNumber (3); kMultiPartParam8 (50) kPortamentoTime (22); kArpeggioPartParam16 (57) kAssignTypeSf1-5
// (1-5); kVoiceCommon (61) kType (2); kVoiceCommonParam8 (62) kAegAttackTime (5); kEditFlag (219) kAll (1),
// kGlobal (2), kMulti (3), kVoice (4), kVST (5); kEditorState (220) kMode (1), kOnline (4).
constexpr short kPartVoice = 48;
constexpr short kMultiPart = 50;
constexpr short kPortamentoTime = 22;
constexpr short kArpeggioPart16 = 57;
constexpr short kVoiceCommonParam8 = 62;
constexpr short kAegAttack = 5;
constexpr short kEditFlag = 219;
constexpr short kVoiceFlag = 4;
constexpr short kEditorState = 220;
constexpr short kMode = 1;
constexpr short kOnline = 4;

// Runs a model with a recording port in each of its two associations and notes the editor's
// signals in order. Inside this fixture its own name hides the namespace Mode, so the tests must
// write ::Mode::kVoice with the leading colons.
class Mode : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        prefs.values = {{0, 0}}; // device number 0
        api = make();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->MAPI_associate(&base, &prefs, 0, nullptr), 0);
        ASSERT_EQ(api->MAPI_associate(&device, &prefs, 1, nullptr), 0);
        R7QQObject* editor = api->editorObject();
        // The signals share one list, so a test can check their order across different signals as
        // well as their number.
        QObject::connect(editor, &R7QQObject::modeChanging,
                         [this](bool on) { heard.push_back(on ? "modeChanging on" : "modeChanging off"); });
        QObject::connect(editor, &R7QQObject::selfCompare,
                         [this](bool on) { heard.push_back(on ? "selfCompare on" : "selfCompare off"); });
        QObject::connect(editor, &R7QQObject::selfAudition,
                         [this](bool on) { heard.push_back(on ? "selfAudition on" : "selfAudition off"); });
        QObject::connect(editor, &R7QQObject::selfJob,
                         [this](bool on) { heard.push_back(on ? "selfJob on" : "selfJob off"); });
        QObject::connect(editor, &R7QQObject::cancelCompare, [this] { heard.push_back("cancelCompare"); });
        QObject::connect(editor, &R7QQObject::cancelLibrary, [this] { heard.push_back("cancelLibrary"); });
    }
    void TearDown() override
    {
        (void)api->MAPI_associate(nullptr, nullptr, 1, nullptr);
        (void)api->MAPI_associate(nullptr, nullptr, 0, nullptr);
        // The ports and preferences are members of this fixture, so both associations are dropped
        // before the base class takes its part down.
        MemApiTest::TearDown();
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // value unset.
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0)
            << element << "/" << param << "/" << channel;
    }
    // The state holds 2 for online and 1 for offline.
    void setOnline(bool on) { set(kEditorState, kOnline, 0, on ? 2 : 1); }
    // A value of the parameter other than its current one, inside its range.
    int otherValue(short element, short param, short channel) const
    {
        // Steps down by one unless the value is already the minimum: 5 in a range from 0 gives 4,
        // and 0 gives 1. A parameter needs at least two values for the result to be in range.
        const int now = get(element, param, channel);
        const int minimum = api->MAPI_getIndParamMin(element, param, channel, nullptr);
        return now > minimum ? now - 1 : now + 1;
    }
    std::vector<Bytes> sent() const { return device.written(); }
    // Writes every part's voice block back once. A fresh model holds a voice's ninth element as zeros, which
    // the first block write replaces with the element's corrected values; from then on a block write is an
    // exact round trip, which is what the snapshot tests compare.
    void settleVoices()
    {
        for (int part = 0; part < 16; ++part)
        {
            QByteArray voice;
            ASSERT_EQ(api->MAPI_getVoiceParam(voice, part), 0);
            ASSERT_EQ(api->MAPI_setVoiceParam(voice, part), 0);
        }
    }
    // The bank select and program number of a part.
    std::vector<int> voiceOf(short part) const
    {
        return {get(kPartVoice, 1, part), get(kPartVoice, 2, part), get(kPartVoice, 3, part)};
    }

    R7QIMemAPI* api = nullptr;
    FakePrefs prefs;
    RecordingPortProxy base;
    RecordingPortProxy device;
    std::vector<std::string> heard;
};

// Where two blocks first differ, for the failure message.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    // Compares the common length only; blocks that agree that far are told apart by their sizes.
    // The bytes are printed unsigned, so F7 reads 247 and not -9.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(a[i])) +
                   " against " + std::to_string(static_cast<unsigned char>(b[i]));
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// --- the mode switch ------------------------------------------------------------------------------------

TEST_F(Mode, MultiVoiceAndMultiAgainRestoresTheSixteenVoicesAndTheirEditFlags)
{
    // A fresh model is in multi mode. The voices are settled before any edit, since otherwise the
    // first write back of a block would change it and the comparisons below would fail.
    ASSERT_FALSE(api->MAPI_isVoiceMode());
    settleVoices();
    // Edit every part's voice; parts 3 and 12 are marked edited, the others not.
    for (short part = 0; part < 16; ++part)
    {
        set(kVoiceCommonParam8, kAegAttack, part, otherValue(kVoiceCommonParam8, kAegAttack, part));
        set(kEditFlag, kVoiceFlag, part, part == 3 || part == 12 ? 1 : 0);
    }
    set(kMultiPart, kPortamentoTime, 6, otherValue(kMultiPart, kPortamentoTime, 6));
    // The reference blocks are read after the edits and before the switch, so they hold what the
    // snapshot has to bring back.
    QByteArray voices[16];
    for (int part = 0; part < 16; ++part)
        ASSERT_EQ(api->MAPI_getVoiceParam(voices[part], part), 0);
    QByteArray multi;
    ASSERT_EQ(api->MAPI_getMultiParam(multi), 0);
    const int portamento = get(kMultiPart, kPortamentoTime, 6);

    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_TRUE(api->MAPI_isVoiceMode());
    // Voice mode starts afresh: its one voice is not marked edited, and the multi mode waits in its snapshot.
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 0), 0);
    EXPECT_TRUE(api->MAPI_isSavedParam());
    QByteArray savedVoice;
    ASSERT_EQ(api->MAPI_getSavedVoiceParam(savedVoice, 12), 0);
    EXPECT_EQ(savedVoice, voices[12]);
    set(kVoiceCommonParam8, kAegAttack, 0, otherValue(kVoiceCommonParam8, kAegAttack, 0));

    // Part 1's attack time was just changed in voice mode. If the switch failed to restore the
    // multi mode's own voice, part 1 would differ in the loop below.
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    for (short part = 0; part < 16; ++part)
    {
        QByteArray voice;
        ASSERT_EQ(api->MAPI_getVoiceParam(voice, part), 0);
        // Compared as a bool, so a failure names the first differing byte instead of printing both
        // blocks whole.
        EXPECT_TRUE(voice == voices[part]) << "part " << part << ", " << firstDifference(voice, voices[part]);
        EXPECT_EQ(get(kEditFlag, kVoiceFlag, part), part == 3 || part == 12 ? 1 : 0) << "part " << part;
    }
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 6), portamento);
    // The voice mode left is the snapshot now, the multi mode's is consumed.
    EXPECT_TRUE(api->MAPI_isSavedParam());
    QByteArray savedFirstVoice;
    ASSERT_EQ(api->MAPI_getSavedVoiceParam(savedFirstVoice, 0), 0);
    EXPECT_FALSE(savedFirstVoice.isEmpty());
}

// The mirror of the test above: voice mode is the one left and entered again. The edit made in
// multi mode in between lands on the same address, part 1's attack time, and must not show in the
// voice that comes back.
TEST_F(Mode, VoiceModeLeftAndEnteredAgainKeepsItsVoiceAndFlag)
{
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    settleVoices();
    set(kVoiceCommonParam8, kAegAttack, 0, otherValue(kVoiceCommonParam8, kAegAttack, 0));
    set(kEditFlag, kVoiceFlag, 0, 1);
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 0), 0);

    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    // The first multi mode entered after start-up was the construction's; its snapshot came back.
    set(kVoiceCommonParam8, kAegAttack, 0, otherValue(kVoiceCommonParam8, kAegAttack, 0));
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));

    QByteArray back;
    ASSERT_EQ(api->MAPI_getVoiceParam(back, 0), 0);
    EXPECT_TRUE(back == voice) << firstDifference(back, voice);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 0), 1);
}

TEST_F(Mode, EnteringVoiceModeTheFirstTimeSelectsTheFirstVoiceOfBankSixtyThree)
{
    // Offline this changes the model at once, so part 1 holds 63/8/5 and an edit flag. Both must
    // be absent from the fresh voice mode and present again after the return.
    ASSERT_EQ(api->MAPI_voiceChange(0, 63, 8, 5, false, false), 0);
    set(kEditFlag, kVoiceFlag, 0, 1);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_EQ(voiceOf(0), (std::vector<int>{63, 0, 0}));
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 0), 0);
    // The multi mode keeps part 1's voice in its snapshot.
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_EQ(voiceOf(0), (std::vector<int>{63, 8, 5}));
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 0), 1);
}

// Without a multi-mode snapshot (an emptied one, as a loaded editor file leaves it) the multi mode starts
// from multi 0 of the song: the edits of the multi mode left are gone and no part is marked edited.
TEST_F(Mode, EnteringMultiModeWithoutItsSnapshotStartsFromTheFirstMulti)
{
    // Read before the edit: a multi mode started from multi 0 must show this value, where a
    // restored snapshot would show the edited one.
    const int portamento = get(kMultiPart, kPortamentoTime, 5);
    set(kMultiPart, kPortamentoTime, 5, otherValue(kMultiPart, kPortamentoTime, 5));
    set(kEditFlag, kVoiceFlag, 5, 1);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    // Entering voice mode has just saved the multi mode; emptying the buffers takes that snapshot
    // away while voice mode stays current.
    api->clearAllModeParamBuffer();
    ASSERT_FALSE(api->MAPI_isSavedParam());
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 5), portamento);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 5), 0);
    // The compare reference is the multi just entered.
    QByteArray reference;
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getInitialVoiceParam(5, reference), 0);
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 5), 0);
    EXPECT_TRUE(reference == voice) << firstDifference(reference, voice);
}

TEST_F(Mode, APartWhoseBankSelectNamesNoBankGetsTheFirstVoiceOfBankSixtyThree)
{
    // Part 4 (index 3) has a valid bank and serves as the control: the switch may replace only the
    // voice whose bank it cannot find.
    ASSERT_EQ(api->MAPI_voiceChange(3, 63, 8, 5, false, false), 0);
    // 5/0 is no bank of the instrument.
    set(kPartVoice, 1, 4, 5);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_EQ(voiceOf(4), (std::vector<int>{63, 0, 0}));
    EXPECT_EQ(voiceOf(3), (std::vector<int>{63, 8, 5}));
}

TEST_F(Mode, ChangingToTheCurrentModeStillAnnouncesTheChangeAndKeepsEverything)
{
    set(kVoiceCommonParam8, kAegAttack, 2, otherValue(kVoiceCommonParam8, kAegAttack, 2));
    set(kEditFlag, kVoiceFlag, 2, 1);
    const int attack = get(kVoiceCommonParam8, kAegAttack, 2);
    EXPECT_TRUE(api->changeMode(::Mode::kMulti));
    // The announcement comes in a pair even though nothing changes, so listeners that suspend
    // their work on "on" are released by "off".
    EXPECT_EQ(heard, (std::vector<std::string>{"modeChanging on", "modeChanging off"}));
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    // No mode was left, so no snapshot may appear.
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_EQ(get(kVoiceCommonParam8, kAegAttack, 2), attack);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 2), 1);
    // Updates must be enabled again afterwards, or the widgets would stay frozen after a change
    // that changed nothing.
    EXPECT_TRUE(api->MAPI_isUpdatesEnabled());
}

TEST_F(Mode, AModeTheCoreDoesNotKnowIsRefusedAndChangesNothing)
{
    // The editor's mode state reads 0 in voice mode and 5 in multi mode; 1 is neither. The refusal
    // comes before the announcement, so no modeChanging is heard.
    EXPECT_FALSE(api->changeMode(static_cast<::Mode::Mode>(1)));
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_TRUE(heard.empty());
}

TEST_F(Mode, TheSwitchKeepsTheGlobalEditFlagsSendsNothingAndLeavesTheStopFlagAsItWas)
{
    // kAll, kGlobal, kMulti, kVST.
    const short flags[4] = {1, 2, 3, 5};
    // Alternate values 0, 1, 0, 1 reveal a switch that clears all the flags as well as one that
    // sets them all.
    for (int i = 0; i < 4; ++i)
        set(kEditFlag, flags[i], 0, i % 2);
    // Online, the parameter changes of a switch could reach the port, so an empty record shows
    // that the switch held them back. The record is cleared first to drop anything written
    // earlier.
    setOnline(true);
    device.clear();

    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(api->isStopSendMidi());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(kEditFlag, flags[i], 0), i % 2) << "flag " << flags[i];

    // Sending was allowed before the first switch and is stopped before this one; both times the
    // flag must come back as it was found, not simply be cleared.
    ASSERT_EQ(api->MAPI_setStopSendMidi(true), 0);
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_TRUE(api->isStopSendMidi());
    EXPECT_EQ(heard, (std::vector<std::string>{"modeChanging on", "modeChanging off", "modeChanging on",
                                               "modeChanging off"}));
}

TEST_F(Mode, TheAddressCachesAnswerTheLeavesOfTheModeEntered)
{
    // kMultiPartParam8 (50) param 12 of part 1 is a plug-in parameter with a voice-mode counterpart.
    int status = -1;
    // The plug-in's parameter id stays the same in both modes; what changes is the leaf it leads
    // to.
    const quint32 id = api->MAPI_getVSTParamID(kMultiPart, 12, 0, &status);
    ASSERT_EQ(status, 0);
    const TMemLeaf multiLeaf = api->leafFromParamID(id);
    ASSERT_NE(multiLeaf.node, nullptr);
    // These look-ups before the switch matter: an answer kept from multi mode would still give
    // multiLeaf after it, and the checks below would catch it.
    EXPECT_EQ(api->leafFromAddress(kMultiPart, 12, 0), multiLeaf);
    const TMemLeaf voiceLeaf = api->voiceModeLeaf(multiLeaf);
    ASSERT_NE(voiceLeaf.node, nullptr);
    ASSERT_NE(voiceLeaf, multiLeaf);

    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_EQ(api->leafFromParamID(id), voiceLeaf);
    EXPECT_EQ(api->leafFromAddress(kMultiPart, 12, 0), voiceLeaf);
    ASSERT_TRUE(api->changeMode(::Mode::kMulti));
    EXPECT_EQ(api->leafFromParamID(id), multiLeaf);
    EXPECT_EQ(api->leafFromAddress(kMultiPart, 12, 0), multiLeaf);
}

TEST_F(Mode, TheStartUpModeComesFromThePreferences)
{
    prefs.values.erase(567);
    prefs.values[567] = 1;
    // The preference 1 means multi mode, which is current already. Unlike changeMode to the
    // current mode, this announces nothing.
    EXPECT_EQ(api->MAPI_setModeFromPreferences(), 0);
    EXPECT_FALSE(api->MAPI_isVoiceMode());
    EXPECT_TRUE(heard.empty());

    prefs.values[567] = 0;
    // The preference 0 means voice mode, and the editor's mode state follows it to 0.
    EXPECT_EQ(api->MAPI_setModeFromPreferences(), 0);
    EXPECT_TRUE(api->MAPI_isVoiceMode());
    EXPECT_EQ(get(kEditorState, kMode, 0), 0);

    ASSERT_EQ(api->MAPI_associate(&base, nullptr, 0, nullptr), 0);
    EXPECT_EQ(api->MAPI_setModeFromPreferences(), kFailure);
}

// --- the snapshots ----------------------------------------------------------------------------------------

TEST_F(Mode, SnapshotsAreAbsentUntilAModeIsLeftOrEveryBlockIsSetWithTheModelsSize)
{
    QByteArray block;
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_EQ(api->MAPI_getSavedMultiParam(block), kFailure);
    EXPECT_EQ(api->MAPI_getSavedArpeggioParam(block), kFailure);
    EXPECT_EQ(api->MAPI_getSavedVoiceParam(block, 0), kFailure);

    // In multi mode the voice-mode snapshot is filled from outside, as an editor file does.
    QByteArray multi;
    QByteArray arpeggio;
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getMultiParam(multi), 0);
    ASSERT_EQ(api->MAPI_getArpeggioParam(arpeggio), 0);
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 0), 0);
    // The blocks are copied from the model, so they have the sizes it expects. A snapshot counts
    // as saved only when the multi, the arpeggio and the voice block are all there.
    EXPECT_EQ(api->MAPI_setSavedMultiParam(multi), 0);
    EXPECT_EQ(api->MAPI_setSavedArpeggioParam(arpeggio), 0);
    EXPECT_FALSE(api->MAPI_isSavedParam());
    // A block one byte short is accepted by the call, which answers 0, but does not complete the
    // snapshot. A caller cannot rely on the result alone and has to ask MAPI_isSavedParam.
    EXPECT_EQ(api->MAPI_setSavedVoiceParam(voice.left(voice.size() - 1), 0), 0);
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_EQ(api->MAPI_setSavedVoiceParam(voice, 0), 0);
    EXPECT_TRUE(api->MAPI_isSavedParam());
    ASSERT_EQ(api->MAPI_getSavedArpeggioParam(block), 0);
    EXPECT_EQ(block, arpeggio);
    // Only part 1 of the voice-mode snapshot exists: other parts read empty.
    block = "x";
    // The block held "x" before the call, so an empty result proves that it was cleared and not
    // just left alone.
    ASSERT_EQ(api->MAPI_getSavedVoiceParam(block, 5), 0);
    EXPECT_TRUE(block.isEmpty());
    // A part beyond the sixteen is a failure, while a valid part without a saved voice succeeds
    // with an empty block.
    EXPECT_EQ(api->MAPI_getSavedVoiceParam(block, 16), kFailure);

    api->clearAllModeParamBuffer();
    EXPECT_FALSE(api->MAPI_isSavedParam());
    EXPECT_EQ(api->MAPI_getSavedMultiParam(block), kFailure);
}

TEST_F(Mode, AVoiceModeSnapshotSetFromOutsideIsWhatVoiceModeShows)
{
    // The voice of part 6 becomes voice mode's voice.
    settleVoices();
    set(kVoiceCommonParam8, kAegAttack, 6, otherValue(kVoiceCommonParam8, kAegAttack, 6));
    QByteArray multi;
    QByteArray arpeggio;
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getMultiParam(multi), 0);
    ASSERT_EQ(api->MAPI_getArpeggioParam(arpeggio), 0);
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 6), 0);
    // The snapshot written while in multi mode is the one of the other mode, voice mode. Its
    // single voice goes in as part 0, though it was read from index 6.
    ASSERT_EQ(api->MAPI_setSavedMultiParam(multi), 0);
    ASSERT_EQ(api->MAPI_setSavedArpeggioParam(arpeggio), 0);
    ASSERT_EQ(api->MAPI_setSavedVoiceParam(voice, 0), 0);

    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_EQ(get(kVoiceCommonParam8, kAegAttack, 0), get(kVoiceCommonParam8, kAegAttack, 6));
    QByteArray shown;
    ASSERT_EQ(api->MAPI_getVoiceParam(shown, 0), 0);
    // The blocks can match byte for byte only because the voices were settled before the block was
    // read.
    EXPECT_TRUE(shown == voice) << firstDifference(shown, voice);
}

// --- voices, multis and arpeggios -------------------------------------------------------------------------

TEST_F(Mode, AVoiceSelectedOnlineGoesToThePartsAddressesOfTheMode)
{
    setOnline(true);
    const std::vector<int> before = voiceOf(2);
    EXPECT_EQ(api->MAPI_voiceChange(2, 63, 8, 5, false, false), 0);
    // One message per number: the seventh byte is the part, 2, the eighth the parameter, 1 to 3,
    // and the ninth the value, so bank 63 appears as 3F.
    const std::vector<Bytes> multiMode = {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x01, 0x3F, 0xF7},
                                          {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x02, 0x08, 0xF7},
                                          {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x37, 0x02, 0x03, 0x05, 0xF7}};
    EXPECT_EQ(sent(), multiMode);
    // Online, the model waits for the instrument's own report.
    EXPECT_EQ(voiceOf(2), before);

    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    device.clear();
    // The device number is read anew for each message: 3 fills the low half of the third byte and
    // turns 40 into 43.
    prefs.values[0] = 3;
    EXPECT_EQ(api->MAPI_voiceChange(2, 63, 8, 5, false, false), 0);
    const std::vector<Bytes> voiceMode = {{0xF0, 0x43, 0x43, 0x7F, 0x0D, 0x65, 0x02, 0x00, 0x3F, 0xF7},
                                          {0xF0, 0x43, 0x43, 0x7F, 0x0D, 0x65, 0x02, 0x01, 0x08, 0xF7},
                                          {0xF0, 0x43, 0x43, 0x7F, 0x0D, 0x65, 0x02, 0x02, 0x05, 0xF7}};
    EXPECT_EQ(sent(), voiceMode);
}

TEST_F(Mode, AVoiceSelectedOfflineOrWhileSendingStopsChangesOnlyTheModel)
{
    EXPECT_EQ(api->MAPI_voiceChange(2, 63, 8, 5, false, false), 0);
    EXPECT_EQ(voiceOf(2), (std::vector<int>{63, 8, 5}));
    setOnline(true);
    // Online but with sending stopped, the model is changed directly, just as when offline, since
    // no report from the instrument will follow.
    ASSERT_EQ(api->MAPI_setStopSendMidi(true), 0);
    EXPECT_EQ(api->MAPI_voiceChange(7, 63, 2, 9, false, false), 0);
    EXPECT_EQ(voiceOf(7), (std::vector<int>{63, 2, 9}));
    ASSERT_EQ(api->MAPI_setStopSendMidi(false), 0);
    EXPECT_TRUE(sent().empty());
    // A part is marked as changing only when a request was sent; without one nobody would confirm
    // it and a later wait could hang.
    EXPECT_FALSE(api->isPartVoiceChanging(2));

    // Forced while offline: sent and set.
    setOnline(false);
    // The last argument forces the sending: three messages go out although the editor is offline,
    // and the model is set as well because no report is awaited.
    EXPECT_EQ(api->MAPI_voiceChange(4, 63, 1, 7, false, true), 0);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(voiceOf(4), (std::vector<int>{63, 1, 7}));
}

// With wait, the selection returns only once the instrument confirmed the part's change, whichever thread
// confirms it and whether the confirmation comes before the wait or during it.
TEST_F(Mode, AVoiceSelectionWithWaitReturnsWhenThePartsChangeIsConfirmed)
{
    setOnline(true);
    std::atomic<bool> returned{false};
    std::atomic<int> result{-1};
    // The selection blocks until the confirmation, so it runs on a thread of its own while this
    // one handles events and plays the instrument.
    std::thread selector(
        [&]
        {
            result = api->MAPI_voiceChange(9, 63, 3, 4, true, false);
            returned = true;
        });
    // The third message is the last of the request. From then on only the confirmation is
    // outstanding, so the part must be marked and the selector must not have returned.
    ASSERT_TRUE(ConsoleTest::processEventsUntil([&] { return sent().size() == 3; }));
    EXPECT_TRUE(api->isPartVoiceChanging(9));
    EXPECT_FALSE(returned.load());
    api->setPartVoiceChanging(9, false);
    selector.join();
    EXPECT_EQ(result.load(), 0);

    // A confirmation that arrives while the request is still being written is not missed.
    class ConfirmingProxy : public RecordingPortProxy
    {
    public:
        R7QIMemAPI* api = nullptr;
        bool write(int length, const void* data) override
        {
            const bool written = RecordingPortProxy::write(length, data);
            // The confirmation is given inside the third write, before the caller can begin to
            // wait. It is lost if the part is marked as changing only after the writes. The local
            // bool hides the method of the same name, hence this->written().
            if (written && this->written().size() == 3)
                api->setPartVoiceChanging(9, false);
            return written;
        }
    } confirming;
    confirming.api = api;
    ASSERT_EQ(api->MAPI_associate(&confirming, &prefs, 1, nullptr), 0);
    EXPECT_EQ(api->MAPI_voiceChange(9, 63, 3, 5, true, false), 0);
    EXPECT_FALSE(api->isPartVoiceChanging(9));
    // The confirming port is local to this test, so the device is associated again before it goes
    // out of scope.
    ASSERT_EQ(api->MAPI_associate(&device, &prefs, 1, nullptr), 0);
}

// The number is split into two seven-bit halves: 200 is 1 * 128 + 72, sent as 01 48, and 16383 is
// 7F 7F. The byte before it moves on by two per assign type, from 38 in multi mode (type 1 gives
// 3A, type 4 gives 40) and from 45 in voice mode (type 2 gives 49).
TEST_F(Mode, AnArpeggioSelectedOnlineGoesToTheModesAddressWithTheNumberInTwoBytes)
{
    setOnline(true);
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 1, 200), 0);
    EXPECT_EQ(api->MAPI_arpeggioChange(5, 4, 16383), 0);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 0, 1), 0);
    // A drum voice has its own arpeggio address.
    set(61, 2, 0, 1);
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 2, 128), 0);
    const std::vector<Bytes> expected = {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x38, 0x00, 0x3A, 0x01, 0x48, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x38, 0x05, 0x40, 0x7F, 0x7F, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x40, 0x30, 0x45, 0x00, 0x01, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x46, 0x30, 0x49, 0x01, 0x00, 0xF7}};
    EXPECT_EQ(sent(), expected);
}

TEST_F(Mode, AnArpeggioSelectedOfflineSetsThePartsAssignType)
{
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 1, 200), 0);
    // The assign types count from 0 and their parameters from 1, so type 1 is parameter 2 and type
    // 4, the last, is parameter 5.
    EXPECT_EQ(get(kArpeggioPart16, 2, 0), 200);
    EXPECT_EQ(api->MAPI_arpeggioChange(11, 4, 37), 0);
    EXPECT_EQ(get(kArpeggioPart16, 5, 11), 37);
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 5, 1), kFailure);
    EXPECT_TRUE(sent().empty());

    struct Case
    {
        unsigned int type;
        int result;
        short param;
    };
    const Case cases[] = {{0, 0, 1}, {4, 0, 5}, {5, kFailure, -1}};
    for (const Case& c : cases)
    {
        // Both start at -1, so the refused type 5 also shows that a failure leaves the caller's
        // variables untouched.
        short element = -1;
        short param = -1;
        EXPECT_EQ(api->MAPI_getArpeggioAssignTypeParam(c.type, &element, &param), c.result) << c.type;
        EXPECT_EQ(element, c.result == 0 ? 57 : -1);
        EXPECT_EQ(param, c.param);
    }
    short element = 0;
    // Both outputs are required; a null pointer for one of them is refused even though the type is
    // valid.
    EXPECT_EQ(api->MAPI_getArpeggioAssignTypeParam(0, &element, nullptr), kFailure);
}

// Each condition is taken away in turn: first offline, then with sending stopped, then in voice
// mode. The record must still hold just the one message from the valid call.
TEST_F(Mode, AMultiIsSelectedOnlyOnlineInMultiModeWhileSending)
{
    EXPECT_EQ(api->MAPI_multiChange(5), kFailure);
    setOnline(true);
    EXPECT_EQ(api->MAPI_multiChange(5), 0);
    const std::vector<Bytes> expected = {{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x64, 0x04, 0x00, 0x05, 0xF7}};
    EXPECT_EQ(sent(), expected);
    ASSERT_EQ(api->MAPI_setStopSendMidi(true), 0);
    EXPECT_EQ(api->MAPI_multiChange(5), kFailure);
    ASSERT_EQ(api->MAPI_setStopSendMidi(false), 0);
    ASSERT_TRUE(api->changeMode(::Mode::kVoice));
    EXPECT_EQ(api->MAPI_multiChange(5), kFailure);
    EXPECT_EQ(sent(), expected);
}

// --- the editor's messages
// ----------------------------------------------------------------------------------

TEST_F(Mode, ModeCompareAndQuickSetupMessages)
{
    // Offline the quick setup answers 1, which is neither success nor kFailure, and sends nothing.
    // The mode change and the compare request do go out offline: they are the first two messages
    // expected below.
    EXPECT_EQ(api->MAPI_sendQuickSetup(2), 1);
    ASSERT_EQ(get(kEditorState, kMode, 0), 5);
    EXPECT_EQ(api->MAPI_sendModeChange(), 0);
    EXPECT_EQ(api->MAPI_sendCompareAuditionRequest(), 0);
    setOnline(true);
    EXPECT_EQ(api->MAPI_sendQuickSetup(2), 0);
    // Device number 15 fills the low half of the third byte, so the mode message's 10 becomes 1F.
    prefs.values[0] = 15;
    EXPECT_EQ(api->MAPI_sendModeChange(), 0);
    const std::vector<Bytes> expected = {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7},
                                         {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x0A, 0x00, 0x02, 0xF7},
                                         {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x02, 0x00, 0x02, 0xF7},
                                         {0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}};
    EXPECT_EQ(sent(), expected);

    // The request answers success whatever the write gave.
    device.writeResult = false;
    EXPECT_EQ(api->MAPI_sendCompareAuditionRequest(), 0);
    // Unlike the compare request, the mode change passes a failed write on to its caller.
    EXPECT_EQ(api->MAPI_sendModeChange(), kFailure);
}

// A device number outside 0-15 would change the kind of message, a number above 127 would put a status byte
// inside it: refused, nothing sent.
TEST_F(Mode, DeviceNumbersAbove15AndDataAbove127AreRefusedAndNothingIsSent)
{
    setOnline(true);
    struct Case
    {
        const char* name;
        // A QVariant, so that a case can also give a preference that is no number.
        QVariant device;
        std::function<int(R7QIMemAPI&)> call;
    };
    // Each case has one bad value among good ones, so the refusal can be put down to that value.
    // Device 16 would turn 40 into 50, and 16384 needs a fifteenth bit, one more than two data
    // bytes hold.
    const Case cases[] = {
        {"voice msb 128", 0, [](R7QIMemAPI& a) { return a.MAPI_voiceChange(0, 128, 0, 0, false, false); }},
        {"voice lsb 200", 0, [](R7QIMemAPI& a) { return a.MAPI_voiceChange(0, 63, 200, 0, false, false); }},
        {"voice number 128", 0, [](R7QIMemAPI& a) { return a.MAPI_voiceChange(0, 63, 0, 128, false, true); }},
        {"voice part 16", 0, [](R7QIMemAPI& a) { return a.MAPI_voiceChange(16, 63, 0, 0, false, false); }},
        {"voice device 16", 16, [](R7QIMemAPI& a) { return a.MAPI_voiceChange(0, 63, 0, 0, false, false); }},
        {"multi 128", 0, [](R7QIMemAPI& a) { return a.MAPI_multiChange(128); }},
        {"multi device 17", 17, [](R7QIMemAPI& a) { return a.MAPI_multiChange(1); }},
        {"arpeggio 16384", 0, [](R7QIMemAPI& a) { return a.MAPI_arpeggioChange(0, 0, 16384); }},
        {"arpeggio part 16", 0, [](R7QIMemAPI& a) { return a.MAPI_arpeggioChange(16, 0, 1); }},
        {"arpeggio device -1", -1, [](R7QIMemAPI& a) { return a.MAPI_arpeggioChange(0, 0, 1); }},
        {"quick setup 128", 0, [](R7QIMemAPI& a) { return a.MAPI_sendQuickSetup(128); }},
        {"quick setup -1", 0, [](R7QIMemAPI& a) { return a.MAPI_sendQuickSetup(-1); }},
        {"quick setup device 16", 16, [](R7QIMemAPI& a) { return a.MAPI_sendQuickSetup(1); }},
        {"mode device 16", 16, [](R7QIMemAPI& a) { return a.MAPI_sendModeChange(); }},
        {"compare device 255", 255, [](R7QIMemAPI& a) { return a.MAPI_sendCompareAuditionRequest(); }},
        {"compare device text", QStringLiteral("two"),
         [](R7QIMemAPI& a) { return a.MAPI_sendCompareAuditionRequest(); }},
    };
    for (const Case& c : cases)
    {
        prefs.values[0] = c.device;
        EXPECT_EQ(c.call(*api), kFailure) << c.name;
    }
    EXPECT_TRUE(sent().empty());
    // A refused selection must not leave its part marked as changing, since no confirmation would
    // ever clear the mark.
    EXPECT_FALSE(api->isPartVoiceChanging(0));
}

TEST_F(Mode, WithoutPreferencesNoMessageIsBuilt)
{
    setOnline(true);
    // The port stays associated and the editor online, so the missing preferences, and with them
    // the device number, are the one reason for the failures.
    ASSERT_EQ(api->MAPI_associate(&device, nullptr, 1, nullptr), 0);
    EXPECT_EQ(api->MAPI_voiceChange(0, 63, 0, 0, false, false), kFailure);
    EXPECT_EQ(api->MAPI_multiChange(1), kFailure);
    EXPECT_EQ(api->MAPI_arpeggioChange(0, 0, 1), kFailure);
    EXPECT_EQ(api->MAPI_sendModeChange(), kFailure);
    EXPECT_EQ(api->MAPI_sendCompareAuditionRequest(), kFailure);
    EXPECT_EQ(api->MAPI_sendQuickSetup(1), kFailure);
    EXPECT_TRUE(sent().empty());
    // The widget preferences read 0 without preferences.
    EXPECT_EQ(api->MAPI_guideMode(), 0);
    EXPECT_EQ(api->MAPI_knobMode(), 0);
}

// --- states, preferences and notes
// --------------------------------------------------------------------------

TEST_F(Mode, GoingOfflineClearsTheInstrumentsCompareAndAudition)
{
    // The editor is offline already, so nothing changes and nothing is announced. Only the step
    // from online to offline switches compare and audition off.
    EXPECT_EQ(api->MAPI_changeOffline(), 0);
    EXPECT_TRUE(heard.empty());
    setOnline(true);
    EXPECT_EQ(api->MAPI_changeOffline(), 0);
    EXPECT_EQ(get(kEditorState, kOnline, 0), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"selfCompare off", "selfAudition off"}));

    api->emitSelfJob(true);
    EXPECT_EQ(api->MAPI_cancelCompare(), 0);
    EXPECT_EQ(api->MAPI_cancelLibrary(), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"selfCompare off", "selfAudition off", "selfJob on",
                                               "cancelCompare", "cancelLibrary"}));
}

TEST_F(Mode, TheWidgetPreferences)
{
    // Knob and slider get different values, so mixed-up keys would show. The guide and the
    // increment mode are both 1, so 520 is then set to 0 to show that the guide follows that key.
    prefs.values = {{0, 0}, {517, 2}, {518, 3}, {520, 1}, {540, 1}};
    EXPECT_EQ(api->MAPI_knobMode(), 2);
    EXPECT_EQ(api->MAPI_sliderMode(), 3);
    EXPECT_EQ(api->MAPI_guideMode(), 1);
    EXPECT_EQ(api->MAPI_incDecMode(), 1);
    prefs.values[520] = 0;
    EXPECT_EQ(api->MAPI_guideMode(), 0);
}

// The notes the callbacks got, with their receivers.
struct Note
{
    QObject* receiver;
    std::vector<int> note;
    friend bool operator==(const Note&, const Note&) = default;
};
// The callback is a plain function without a context of its own, so its notes go to a global list
// that the test clears before use.
std::vector<Note> g_notes;
void recordNote(QObject* receiver, int channel, int key, int velocity)
{
    g_notes.push_back({receiver, {channel, key, velocity}});
}

TEST_F(Mode, NoteCallbacksReachALivingReceiverWhileReceptionRuns)
{
    g_notes.clear();
    // Made on the heap because one receiver has to be deleted in the middle of the test, while its
    // callback is still registered.
    auto* receiver = new QObject;
    auto* offReceiver = new QObject;
    EXPECT_EQ(api->MAPI_setNoteOnCallback(nullptr, receiver), kFailure);
    EXPECT_EQ(api->MAPI_setNoteOnCallback(&recordNote, nullptr), kFailure);
    ASSERT_EQ(api->MAPI_setNoteOnCallback(&recordNote, receiver), 0);
    ASSERT_EQ(api->MAPI_setNoteOffCallback(&recordNote, offReceiver), 0);

    // The device link hands received notes to the editor QObject, which passes them on.
    api->editorObject()->emitNoteOn(1, 60, 100);
    api->editorObject()->emitNoteOff(1, 60, 0);
    // While reception is stopped, note 61 is dropped and not kept for later: it does not turn up
    // once reception resumes.
    ASSERT_EQ(api->MAPI_stopRecieveNoteOn(true), 0);
    api->receiveNoteOn(2, 61, 90);
    ASSERT_EQ(api->MAPI_stopRecieveNoteOn(false), 0);
    delete offReceiver;
    // The note-off callback is still set but its receiver is gone, so this note must reach nobody.
    api->receiveNoteOff(3, 62, 0);
    ASSERT_EQ(api->MAPI_clearNoteOnCallback(), 0);
    api->receiveNoteOn(4, 63, 80);

    // Four later events are ruled out by this exact list: it holds only the two notes sent first,
    // each with the receiver registered for its kind.
    EXPECT_EQ(g_notes, (std::vector<Note>{{receiver, {1, 60, 100}}, {offReceiver, {1, 60, 0}}}));
    delete receiver;
}

TEST_F(Mode, ACorrectTypeIsChangedForAPartAndElementOfTheCoreOnly)
{
    // Part indexes run from 0 to 15, so 16 and -1 lie just outside on either side and 15 is the
    // last one accepted.
    EXPECT_EQ(api->MAPI_changeCorrectType(16, 0, true), kFailure);
    EXPECT_EQ(api->MAPI_changeCorrectType(0, 73, true), kFailure);
    EXPECT_EQ(api->MAPI_changeCorrectType(-1, 0, false), kFailure);
    EXPECT_EQ(api->MAPI_changeCorrectType(15, 0, false), 0);
    EXPECT_EQ(api->MAPI_changeCorrectType(15, 0, true), 0);
}

// --- widget binding
// -----------------------------------------------------------------------------------------

// An entry with channel code -3 (an effect block's widget) is bound to the block: element + block offset and
// the entry's first channel, whatever the part.
TEST_F(Mode, AWidgetWithChannelCodeMinusThreeBoundToAPartBlockGetsTheBlockAndItsFirstChannel)
{
    ConsoleTest::ValueWidget widget(api, 64, 3, 0);
    IMemAPI::TCompleteAddress& parsed = widget.parsedAddress();
    // The reference leads into the widget itself. Its old entries are freed before the pointer is
    // overwritten, since nothing else would still point to them.
    widget.freeParsedAddress();
    parsed.entries = new IMemAPI::TSingleAddress[1];
    parsed.entries[0].element = 64;
    parsed.entries[0].channel = -3;
    parsed.entries[0].param = 3;
    parsed.entries[0].first = 0;
    parsed.entries[0].span = 16;
    parsed.count = 1;
    // Disconnected first, so that the connection found at the end must come from the binding.
    widget.setConnected(false);

    // Part 5 and block 2: the element becomes 64 + 2 = 66, while the channel is the entry's first,
    // 0, and not the part.
    EXPECT_EQ(api->MAPI_assignServerPartBlock(&widget, 5, 2), 0);
    EXPECT_EQ(widget.element, 66);
    EXPECT_EQ(widget.param, 3);
    EXPECT_EQ(widget.channel, 0);
    EXPECT_TRUE(widget.isConnected());
}

} // namespace ModeTest
