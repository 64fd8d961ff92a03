// What the editor saves, it loads back the same: after every step a user or a host takes (a new document, an
// opened document in either mode, the presets a host hands over, edits, a mode switch), the document saved
// then loads and saves as the same bytes, into the same editor and into another with a history of its own.
#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Result.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QQObject.h"

namespace DocumentFixedPointTest
{

// Element number under which the preset helpers read parameter 9, the value they pass as the first
// argument of MAPI_voiceChange.
constexpr short kEditorState = 220;
// Both mode numbers are cast straight to Mode::Mode in switchMode, so they must stay equal to that
// enumeration's values.
constexpr int kVoiceMode = 0;
constexpr int kMultiMode = 5;

int get(R7QIMemAPI* api, short e, short p, short c)
{
    return api->MAPI_getIndParam(e, p, c, false, nullptr);
}

void set(R7QIMemAPI* api, short e, short p, short c, int v)
{
    (void)api->MAPI_setIndParam(e, p, c, v, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
}

// A failed save is recorded but does not stop the caller, which goes on with whatever bytes came
// back.
QByteArray save(R7QIMemAPI* api)
{
    QByteArray file;
    EXPECT_TRUE(api->getR7QEditorFileData(file));
    return file;
}

// Opens a document as File > Open does: through the editor QObject's stream load.
int open(R7QIMemAPI* api, const QByteArray& file)
{
    // The data must be set before the buffer is opened, since QBuffer ignores setData while open.
    // The result is taken before the pending events run, and those run before returning so that a
    // following save sees their effect.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    const int result = api->editorObject()->DSL_loadViaStream(in, 0);
    QCoreApplication::processEvents();
    return result;
}

void switchMode(R7QIMemAPI* api, int mode)
{
    api->MAPI_doModeChange(static_cast<Mode::Mode>(mode));
    QCoreApplication::processEvents();
}

// Gives -1 for equal arrays. When one is the start of the other, the answer is the shorter length:
// "abc" against "abd" gives 2, "abc" against "abcd" gives 3.
int firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return static_cast<int>(i);
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

// Where in a file a byte lies: the content type and entry whose data holds it, or the chunk.
std::string where(const QByteArray& file, int offset)
{
    // Equal files give the offset -1, and the failure messages build this text only when a
    // comparison fails.
    if (offset < 0)
        return "nowhere";
    ContSrv::Data data(ContSrv::OpenMode_Read, static_cast<unsigned int>(file.size()));
    std::memcpy(data.payloadBytes(), file.constData(), static_cast<std::size_t>(file.size()));
    (void)data.seekPayload(0);
    unsigned int result = 0;
    ContSrv::ProjectFile parsed(&data, ContSrv::OpenMode_Read, nullptr, 1, result);
    std::string found = "byte " + std::to_string(offset);
    for (const auto& [type, info] : parsed.getCatalogue())
    {
        // An entry's item is 8 bytes of header followed by dataSize bytes, and the position
        // reported counts from after the header. With dataOffset 1000 and dataSize 50, byte 1010
        // is "at byte 2 of 50", while the header bytes 1000 to 1007 come out as -8 to -1.
        for (const auto& entry : info.entries)
            if (static_cast<unsigned int>(offset) >= entry.dataOffset &&
                static_cast<unsigned int>(offset) < entry.dataOffset + 8 + entry.dataSize)
                return found + ": type " + std::to_string(type) + " entry " + std::to_string(entry.number) +
                       " (\"" + entry.fileName + "\") at byte " +
                       std::to_string(offset - static_cast<int>(entry.dataOffset) - 8) + " of " +
                       std::to_string(entry.dataSize);
        // No return here: a later type may still hold the byte in one of its entries, and
        // otherwise the last type whose entry chunk starts at or before the byte names the place.
        // An entry chunk offset of 0 means there is no chunk to compare with.
        if (info.entryChunkOffset != 0 && static_cast<unsigned int>(offset) >= info.entryChunkOffset)
            found =
                "byte " + std::to_string(offset) + ": after the entry chunk of type " + std::to_string(type);
    }
    return found;
}

// A host's preset as the editor server hands it over: voice mode, MIDI stopped, the voice selected.
void programPreset(R7QIMemAPI* api, VoiceBank::Bank bank, int number)
{
    (void)api->MAPI_setStopSendMidi(true);
    // Called directly instead of through switchMode, so events are not processed between the mode
    // change and the voice change, but only once MIDI is released again.
    api->MAPI_doModeChange(Mode::kVoice);
    unsigned int msb = 0;
    unsigned int lsb = 0;
    // ASSERT_EQ returns from this helper alone, which is why the helper must return void; the walk
    // notices the failure through HasFailure.
    ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb), 0);
    EXPECT_EQ(api->MAPI_voiceChange(get(api, kEditorState, 9, 0), msb, lsb, static_cast<unsigned int>(number),
                                    false, false),
              0);
    (void)api->MAPI_setStopSendMidi(false);
    QCoreApplication::processEvents();
}

// Selects the slot as programPreset does, then loads the given voice bytes into that same bank and
// number, still with MIDI stopped.
void userBankPreset(R7QIMemAPI* api, VoiceBank::Bank bank, int number, const QByteArray& voice)
{
    (void)api->MAPI_setStopSendMidi(true);
    api->MAPI_doModeChange(Mode::kVoice);
    unsigned int msb = 0;
    unsigned int lsb = 0;
    ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb), 0);
    EXPECT_EQ(api->MAPI_voiceChange(get(api, kEditorState, 9, 0), msb, lsb, static_cast<unsigned int>(number),
                                    false, false),
              0);
    EXPECT_EQ(api->MAPI_loadUserBankData(bank, static_cast<unsigned int>(number), voice.constData(),
                                         static_cast<unsigned int>(voice.size()), false),
              0);
    (void)api->MAPI_setStopSendMidi(false);
    QCoreApplication::processEvents();
}

struct Step
{
    // Serves both as the key by which the test looks a step up and as the text of its failure
    // messages, so names must be unique.
    std::string name;
    std::function<void(R7QIMemAPI*)> run;
};

} // namespace DocumentFixedPointTest

using namespace DocumentFixedPointTest;

class DocumentFixedPoint : public ConsoleTest::MemApiTest
{
};

// One editor takes all the steps; the other only opens the documents the first one saved, so the
// two arrive at each document by different histories.
TEST_F(DocumentFixedPoint, EveryStepLeavesADocumentThatLoadsAndSavesAsItself)
{
    R7QIMemAPI* api = make();
    R7QIMemAPI* other = make();
    ASSERT_NE(api, nullptr);
    ASSERT_NE(other, nullptr);

    // The documents to open: the fresh editor's own, and that of a fresh editor in voice mode.
    const QByteArray fresh = save(api);
    R7QIMemAPI* voiceEditor = make();
    switchMode(voiceEditor, kVoiceMode);
    const QByteArray freshVoice = save(voiceEditor);
    QByteArray normalVoice;
    QByteArray drumVoice;
    // Voice images read once from the preset banks; the user-bank steps hand these same bytes over
    // later.
    ASSERT_EQ(api->MAPI_getBankVoiceParam(normalVoice, VoiceBank::kNormalPreset3, 17), 0);
    ASSERT_EQ(api->MAPI_getBankVoiceParam(drumVoice, VoiceBank::kDrumPreset, 5), 0);
    ASSERT_FALSE(normalVoice.isEmpty());
    ASSERT_FALSE(drumVoice.isEmpty());
    // Grows by one document with each completed check. The steps that open an earlier document
    // hold it by reference and so pick from what it contains when they run.
    std::vector<QByteArray> documents{fresh, freshVoice};

    // The opening steps set the mode first, so each document meets both modes. The edits wrap
    // within 0 to 127 and still change the value: a volume of 125 becomes 4. The shuffle works on
    // positions in this list, so adding or moving a step changes the walk.
    const std::vector<Step> steps{
        {"new document", [](R7QIMemAPI* a) { (void)a->MAPI_editorDataInit(); }},
        {"open the factory document in voice mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kVoiceMode);
             EXPECT_EQ(open(a, fresh), 0);
         }},
        {"open the factory document in multi mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kMultiMode);
             EXPECT_EQ(open(a, fresh), 0);
         }},
        {"open the voice-mode document in voice mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kVoiceMode);
             EXPECT_EQ(open(a, freshVoice), 0);
         }},
        {"open the voice-mode document in multi mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kMultiMode);
             EXPECT_EQ(open(a, freshVoice), 0);
         }},
        {"open an earlier document in voice mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kVoiceMode);
             // With 7 documents, as at the first shuffled step, this is index 3: the one saved
             // after the first step of the walk.
             EXPECT_EQ(open(a, documents[documents.size() / 2]), 0);
         }},
        {"open an earlier document in multi mode",
         [&](R7QIMemAPI* a)
         {
             switchMode(a, kMultiMode);
             // The newest document, saved by the check after the preceding step.
             EXPECT_EQ(open(a, documents[documents.size() - 1]), 0);
         }},
        {"normal program preset", [](R7QIMemAPI* a) { programPreset(a, VoiceBank::kNormalPreset2, 5); }},
        {"drum program preset", [](R7QIMemAPI* a) { programPreset(a, VoiceBank::kDrumPreset, 3); }},
        {"normal user-bank preset",
         [&](R7QIMemAPI* a) { userBankPreset(a, VoiceBank::kNormalUser4, 9, normalVoice); }},
        {"drum user-bank preset",
         [&](R7QIMemAPI* a) { userBankPreset(a, VoiceBank::kDrumUser, 2, drumVoice); }},
        {"edit a part volume", [](R7QIMemAPI* a) { set(a, 50, 12, 0, (get(a, 50, 12, 0) + 7) % 128); }},
        {"edit an element pan", [](R7QIMemAPI* a) { set(a, 67, 7, 0, (get(a, 67, 7, 0) + 5) % 128); }},
        {"switch to voice mode", [](R7QIMemAPI* a) { switchMode(a, kVoiceMode); }},
        {"switch to multi mode", [](R7QIMemAPI* a) { switchMode(a, kMultiMode); }},
    };

    // Reloading comes first in the stepped editor itself, so the next step starts from the
    // reloaded document. A failed ASSERT leaves only this lambda, before the document is added to
    // the list.
    const auto check = [&](const std::string& after)
    {
        const QByteArray s1 = save(api);
        ASSERT_EQ(open(api, s1), 0) << after;
        const QByteArray s2 = save(api);
        EXPECT_TRUE(s2 == s1) << "after " << after << ": reloaded into the same editor, first difference at "
                              << where(s1, firstDifference(s1, s2));
        // Given s1 and not s2, so both comparisons are against the same bytes.
        ASSERT_EQ(open(other, s1), 0) << after;
        const QByteArray s3 = save(other);
        EXPECT_TRUE(s3 == s1) << "after " << after << ": loaded into another editor, first difference at "
                              << where(s1, firstDifference(s1, s3));
        documents.push_back(s1);
    };

    check("the start");
    // The orders that broke documents before, then every step twice in a shuffled order: each step
    // comes after many others, and the other editor has loaded every document so far.
    const auto named = [&](const std::string& name)
    {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].name == name)
                return i;
        ADD_FAILURE() << "no step " << name;
        // A valid index keeps the walk runnable after the recorded failure; its type must match
        // the other return, as the lambda's return type is deduced.
        return std::size_t{0};
    };
    std::vector<std::size_t> walk{named("drum program preset"), named("normal user-bank preset"),
                                  named("switch to voice mode"),
                                  named("open the factory document in voice mode")};
    // A fixed seed gives the same walk on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(109);
    for (int round = 0; round < 2; ++round)
    {
        // Each round is a full permutation of the 15 steps, which with the four fixed ones makes a
        // walk of 34.
        std::vector<std::size_t> order(steps.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), random);
        walk.insert(walk.end(), order.begin(), order.end());
    }
    std::string history;
    for (std::size_t step : walk)
    {
        steps[step].run(api);
        history += (history.empty() ? "" : ", ") + steps[step].name;
        check(steps[step].name);
        // Counts failures recorded inside the steps and helpers as well. The walk stops at the
        // first, since later steps would build on that document, and prints the steps that led
        // there.
        if (HasFailure())
        {
            ADD_FAILURE() << "the steps: " << history;
            break;
        }
    }
}
