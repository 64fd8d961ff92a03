// The multi jobs: the multi record, the reflect jobs and their compare lock, the store and initialise jobs,
// and temporary multis and voices reflected into the live models or loaded from content.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../../jobs/tests/JobsTestSupport.h"
#include "../CoreTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "contsrv/Constants.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/TemporaryCoreModel.h"

namespace multi_jobs_test
{

using namespace JobsTest;

namespace
{

constexpr unsigned int Success = 0x00100001;
// JobMixStore returns this while the content service has still to finish; the outcome known so far
// goes into the reply.
constexpr unsigned int Void = 0x00100000;
constexpr unsigned int OpenContentsError = 0x80110000;
constexpr unsigned int NoneArgumentBufferError = 0x80110001;
constexpr unsigned int ArgumentError = 0x80110002;
constexpr unsigned int MixingVoiceFullError = 0x8011000A;

// Leaves the tests probe (multi common "Pan" initial 64, part "Receive Channel" initially the part's own
// position, arpeggio "Tempo" initially 90).
constexpr unsigned short commonPan = 3;
// Channels count from 0, so part 3 initially holds 3, which is channel 4.
constexpr unsigned short partReceiveChannel = 1;
constexpr unsigned short partEqFirst = 0;
constexpr unsigned short arpeggioPartLeaf = 2;
constexpr unsigned short audioInputVolume = 1;
// The same position serves the additional model's common leaves, for the multi, and its part
// leaves, for each part's voice. 1 means edited and 0 unedited.
constexpr unsigned short modeEditCompare = 2;

// The change-multi message in Multi mode, device "all".
const Bytes changeMulti = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x04, 0xF7};

// The receive channel a marked multi gives part p (channels 0 to 15).
unsigned char marked(unsigned short part)
{
    // The offset of 5 makes the mark differ from the part's own position for each part: part 0
    // gives 5 and part 12 wraps to 1. A loaded part can therefore not be mistaken for an initial
    // one.
    return static_cast<unsigned char>((part + 5) % 16);
}

// A tool box that remembers the contents it opens and the mixing-voice copies and removals it is asked for.
class WatchedTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    using CMA::JobTools::openContentDataFile;

    // The call is noted and then passed on, so contents really open. This override would hide the
    // base's other overloads, which the using-declaration above keeps reachable.
    ContSrv::DataFile* openContentDataFile(ContSrv::_ContType type, unsigned int number,
                                           unsigned int mode) override
    {
        opened.push_back(type);
        return CMA::JobTools::openContentDataFile(type, number, mode);
    }
    // Nothing is copied here: the request is noted and copyAnswer returned, which lets a test make
    // the copy fail.
    unsigned int copyMixingVoiceAll(ContSrv::_ContType sourceType, unsigned int sourceNumber,
                                    ContSrv::_ContType destinationType,
                                    unsigned int destinationNumber) override
    {
        copies.emplace_back(sourceType, sourceNumber, destinationType, destinationNumber);
        return copyAnswer;
    }
    // The removal is only noted and not passed on, so the content keeps its mixing voices.
    unsigned int removeMixingVoice(ContSrv::_ContType type, unsigned int number, unsigned int voice) override
    {
        removals.emplace_back(type, number, voice);
        return CMA::JOB::Result_Success;
    }

    std::vector<ContSrv::_ContType> opened;
    std::vector<std::tuple<unsigned int, unsigned int, unsigned int, unsigned int>> copies;
    std::vector<std::tuple<unsigned int, unsigned int, unsigned int>> removals;
    unsigned int copyAnswer = CMA::JOB::Result_Success;
};

// One piece of a hand-made record: a u32 word or raw bytes.
struct Piece
{
    // Selects the member that counts: value when true, bytes when false.
    bool word;
    unsigned int value;
    Bytes bytes;
};
Piece word(unsigned int value)
{
    return {true, value, {}};
}
Piece raw(Bytes bytes)
{
    return {false, 0, std::move(bytes)};
}

} // namespace

class MultiJobs : public ToolBoxTest
{
protected:
    MultiJobs()
    {
        startContentServer();
        auto tb = std::make_unique<WatchedTools>(&core, &sendTools, &general, &action, &groupId,
                                                 &receivedMidiCtrl, work.get(), &manager);
        // The plain pointer must be taken before the move empties tb. It stays valid for as long
        // as tools keeps this tool box.
        watched = tb.get();
        tools = std::move(tb);
        // The fixture starts in the Multi state, which decides the change message and the initial
        // multi; tests about Voice or Performance switch afterwards.
        general.changeState(StmcSrv::StateTyp_GeneralMulti);
    }

    std::string multiName()
    {
        // There is room for 20 characters and a terminator, and the zeroed array keeps the text
        // terminated when the name is shorter.
        char text[21] = {};
        (void)multi().common.name.getText(text, false);
        return text;
    }
    unsigned char pan() { return get8(multi().common.param8, commonPan); }
    unsigned char receiveChannel(unsigned short part)
    {
        return get8(multi().part(part)->param8, partReceiveChannel);
    }
    // Tempo is a 16-bit leaf, which the byte helper get8 cannot read, and the element cursor is
    // set to the same leaf that is passed as index.
    unsigned short tempo()
    {
        unsigned short value = 0;
        arpeggio().common.param16.currentElement = 0;
        (void)arpeggio().common.param16.get(value, 0, false);
        return value;
    }
    void setTempo(unsigned short value)
    {
        arpeggio().common.param16.currentElement = 0;
        (void)arpeggio().common.param16.set(value, 0, false);
    }
    unsigned char multiEdit() { return get8(additional().common.param8, modeEditCompare); }
    unsigned char voiceEdit(unsigned short part)
    {
        return get8(additional().part(part)->param8, modeEditCompare);
    }
    unsigned char partVoice(unsigned short part, unsigned short leaf)
    {
        return get8(multi().part(part)->voice, leaf);
    }
    void setPartVoice(unsigned short part, unsigned char msb, unsigned char lsb, unsigned char program)
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = multi().part(part)->voice;
        for (const auto& [leaf, value] : {std::pair{0, msb}, std::pair{1, lsb}, std::pair{2, program}})
        {
            leaves.currentElement = static_cast<unsigned short>(leaf);
            (void)leaves.set(value, static_cast<unsigned short>(leaf), true);
        }
    }
    void setCurrentMulti(unsigned char number) { set8(additional().multi.param8, 1, number); }

    // Stores the live multi as multi `number`.
    void storeLiveMulti(unsigned int number)
    {
        CMA::MultiStoreBase store(tools.get(), CMA::EvtTyp_StoreOfMix);
        // A failed ASSERT leaves only this helper and not the calling test, which would go on
        // without a stored multi.
        ASSERT_EQ(store.storeMultiFile(ContSrv::ContType_MultiTemplate, number, 16), Success);
    }

    // The records of the live multi with `count` parts: part i and arpeggio part i are the live part i % 16.
    std::vector<Piece> livePieces(unsigned int count)
    {
        std::vector<Piece> pieces;
        auto record = [&](ModelSrv::ModelPart& node)
        {
            // Each record is a four-byte length followed by the model's image, which makes two
            // pieces per record.
            const Bytes image = imageOf(node);
            pieces.push_back(word(static_cast<unsigned int>(image.size())));
            pieces.push_back(raw(image));
        };
        // The order of these calls is the order of the record. Six records of two pieces fill
        // positions 0 to 11, which puts the count word at 12 and the first part's length at 13.
        record(multi().common);
        record(multi().reverb);
        record(multi().chorus);
        record(multi().adInsertion);
        record(multi().masterEq);
        record(multi().masterEffect);
        // The count stands once, before the parts, and holds for the arpeggio parts further down
        // as well.
        pieces.push_back(word(count));
        for (unsigned int i = 0; i < count; ++i)
            record(*multi().part(static_cast<unsigned short>(i % 16)));
        // The two audio-input records and the arpeggio common lie between the two part lists, so a
        // reader that miscounts the parts reads these from the wrong place.
        record(*multi().audioInputPart(0));
        record(*multi().audioInputPart(1));
        record(arpeggio().common);
        for (unsigned int i = 0; i < count; ++i)
            record(arpeggio().part(static_cast<unsigned short>(i % 16)));
        return pieces;
    }

    // A block holding the pieces, cut to `keep` payload bytes when that is smaller, rewound to its payload.
    static std::unique_ptr<ContSrv::Data> blockOf(const std::vector<Piece>& pieces,
                                                  std::size_t keep = SIZE_MAX)
    {
        // The pieces are first written whole to get their plain bytes, which are then cut and
        // written to a second block. A cut can so fall anywhere, even inside a length word.
        auto whole = newBlock();
        for (const Piece& piece : pieces)
        {
            if (piece.word)
                (void)whole->write(piece.value);
            else if (!piece.bytes.empty())
                (void)whole->write(piece.bytes.data(), static_cast<unsigned int>(piece.bytes.size()));
        }
        Bytes payload = payloadOf(*whole);
        if (keep < payload.size())
            payload.resize(keep);
        auto block = newBlock();
        if (!payload.empty())
            (void)block->write(payload.data(), static_cast<unsigned int>(payload.size()));
        (void)block->seekPayload(0);
        // Writing moved the position to the end, and the readers start from the current position.
        return block;
    }

    // Marks the live multi so that each part, arpeggio part and audio-input part can be told apart.
    void markLiveMulti()
    {
        (void)multi().common.name.setText("Marked", false);
        set8(multi().common.param8, commonPan, 20);
        for (unsigned short part = 0; part < 16; ++part)
        {
            // Each value depends on the part's position, so a record loaded into the wrong part is
            // noticed as well as one not loaded at all.
            set8(multi().part(part)->param8, partReceiveChannel, marked(part));
            set8(arpeggio().part(part).param8, arpeggioPartLeaf, static_cast<unsigned char>(part + 1));
        }
        set8(multi().audioInputPart(1)->param8, audioInputVolume, 33);
        // 140 differs from the initial tempo of 90, as pan 20 does from the initial 64.
        setTempo(140);
    }

    WatchedTools* watched = nullptr;
};

// --- the record ---

TEST_F(MultiJobs, AStoredMultiComesBackThroughAReflect)
{
    markLiveMulti();
    storeLiveMulti(5);
    CMA::JobMixInit scratch(tools.get());
    // The live models are reset after the store, so the marks found further down can have come
    // only from the stored content. The pan check confirms that the reset took place.
    ASSERT_EQ(scratch.initMixAll(), Success);
    ASSERT_EQ(pan(), 64);

    CMA::MultiReflect job(tools.get());
    // A full reflect names the content type first, then the content number, each in four bytes,
    // and a last single byte follows.
    auto argument = cells({{1, 4}, {5, 4}, {1, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "Marked");
    EXPECT_EQ(pan(), 20);
    EXPECT_EQ(tempo(), 140);
    for (unsigned short part = 0; part < 16; ++part)
    {
        EXPECT_EQ(receiveChannel(part), marked(part)) << "part " << part;
        EXPECT_EQ(get8(arpeggio().part(part).param8, arpeggioPartLeaf), part + 1) << "arpeggio part " << part;
    }
    EXPECT_EQ(get8(multi().audioInputPart(1)->param8, audioInputVolume), 33);
    // Loading a multi replaces whatever was edited, so the edit flag ends cleared.
    EXPECT_EQ(multiEdit(), 0);
}

// count is what the record claims and holds, loaded what must be reported: the smaller of count
// and 16.
struct CountRow
{
    const char* name;
    unsigned int count;
    unsigned int loaded;
};

class MultiPartCount : public MultiJobs, public ::testing::WithParamInterface<CountRow>
{
};

// A record names its part count; at most sixteen part and arpeggio part records are read, the others are
// passed over, and the records after them are still read in their places.
TEST_P(MultiPartCount, LoadsAtMostSixteenPartsAndKeepsTheRestInPlace)
{
    const CountRow& row = GetParam();
    markLiveMulti();
    // The block is built while the live multi is marked, and the models are then set back to their
    // initial state, so no mark can be left over from before the load.
    auto block = blockOf(livePieces(row.count));
    // The block is rewound, so its offset is the start of the payload and the sum is the position
    // just behind the last record.
    const unsigned int end = block->getOffset() + block->payloadSize();
    multi().initialize(true);
    arpeggio().initialize(false, true, true);

    CMA::MultiRecallBase job(tools.get(), CMA::EvtTyp_ReflectOfMulti);
    // 99 is no possible answer, so the check below also shows that the job wrote the count.
    unsigned int loaded = 99;
    ASSERT_EQ(job.recallMultiData(block.get(), loaded), Success);
    EXPECT_EQ(loaded, row.loaded);
    // The whole record must be consumed even when parts are passed over. With a count of 40, that
    // means skipping 24 part records and later 24 arpeggio part records.
    EXPECT_EQ(block->getOffset(), end);
    for (unsigned short part = 0; part < 16; ++part)
    {
        const bool read = part < row.loaded;
        // A part beyond the loaded count keeps its initial channel, which is its own position. In
        // the row with 4 parts, part 3 reads 8 and part 4 stays at 4.
        EXPECT_EQ(receiveChannel(part), read ? marked(part) : part) << "part " << part;
        EXPECT_EQ(get8(arpeggio().part(part).param8, arpeggioPartLeaf) == part + 1, read)
            << "arpeggio part " << part;
    }
    EXPECT_EQ(get8(multi().audioInputPart(1)->param8, audioInputVolume), 33)
        << "audio-input part 1 in its place";
    EXPECT_EQ(tempo(), 140) << "arpeggio common in its place";
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Records, MultiPartCount,
                         ::testing::Values(CountRow{"Performance", 4, 4}, CountRow{"Multi", 16, 16},
                                           CountRow{"Seventeen", 17, 16}, CountRow{"Forty", 40, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DamageRow
{
    // See the instantiation for the names; damage is a plain function pointer, so the lambdas
    // given there must not capture anything.
    const char* name;
    // Changes a whole 16-part record (the pieces); `keep` cuts the payload.
    void (*damage)(std::vector<Piece>& pieces, std::size_t& keep, std::size_t whole);
};

// Piece positions of a 16-part record: 0/1 common length and image, 12 the count, 13.. the parts.
constexpr std::size_t commonLength = 0;
constexpr std::size_t commonImage = 1;
constexpr std::size_t countWord = 12;
// Part i has its length at 13 + 2i and its image right behind, so part 7 is at positions 27 and
// 28.
constexpr std::size_t firstPartLength = 13;

class DamagedMultiRecord : public MultiJobs, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(DamagedMultiRecord, IsRefusedBeforeAnythingIsWritten)
{
    std::vector<Piece> pieces = livePieces(16);
    std::size_t whole = payloadOf(*blockOf(pieces)).size();
    // SIZE_MAX leaves the payload uncut unless the row sets a smaller size.
    std::size_t keep = SIZE_MAX;
    GetParam().damage(pieces, keep, whole);
    auto block = blockOf(pieces, keep);
    // Marking comes after the pieces were taken, so the record differs from the live multi and
    // even a partial load would change one of the images below.
    markLiveMulti();
    const Bytes common = imageOf(multi().common);
    const Bytes part0 = imageOf(*multi().part(0));
    const Bytes arpeggioCommon = imageOf(arpeggio().common);
    const unsigned int start = block->getOffset();

    CMA::MultiRecallBase job(tools.get(), CMA::EvtTyp_ReflectOfMulti);
    unsigned int loaded = 99;
    // The damage may sit in the last record, yet the common block must stay untouched, so the
    // record has to be checked to its end before the first write.
    EXPECT_EQ(job.recallMultiData(block.get(), loaded), OpenContentsError);
    // Checking moves the read position, and a refusal has to put it back.
    EXPECT_EQ(block->getOffset(), start);
    EXPECT_EQ(imageOf(multi().common), common);
    EXPECT_EQ(imageOf(*multi().part(0)), part0);
    EXPECT_EQ(imageOf(arpeggio().common), arpeggioCommon);
}

// The rows cover payloads cut short, images of the wrong size, and counts that disagree with the
// records behind them. With a count of 17 an audio-input record stands where a seventeenth part is
// expected; with 15 the last part stands where an audio input is expected.
INSTANTIATE_TEST_SUITE_P(Records, DamagedMultiRecord,
                         ::testing::Values(
                             DamageRow{"Empty",
                                       [](std::vector<Piece>&, std::size_t& keep, std::size_t) { keep = 0; }},
                             DamageRow{"CutInTheFirstLength",
                                       [](std::vector<Piece>&, std::size_t& keep, std::size_t) { keep = 2; }},
                             DamageRow{"CutInTheCommonImage",
                                       [](std::vector<Piece>& p, std::size_t& keep, std::size_t)
                                       { keep = 4 + p[commonImage].bytes.size() - 1; }},
                             DamageRow{"CutInTheCountWord",
                                       [](std::vector<Piece>& p, std::size_t& keep, std::size_t)
                                       {
                                           // Adds up the twelve pieces before the count, four
                                           // bytes for a length word and the image's size
                                           // otherwise. The extra 2 ends the payload halfway
                                           // through the four-byte count.
                                           keep = 0;
                                           for (std::size_t i = 0; i < countWord; ++i)
                                               keep += p[i].word ? 4 : p[i].bytes.size();
                                           keep += 2;
                                       }},
                             DamageRow{"CutInTheLastArpeggioPart",
                                       [](std::vector<Piece>&, std::size_t& keep, std::size_t whole)
                                       { keep = whole - 1; }},
                             DamageRow{"CommonOneByteLonger",
                                       [](std::vector<Piece>& p, std::size_t&, std::size_t)
                                       {
                                           // Length and image grow together, so the record still
                                           // agrees with itself and only its size is wrong for the
                                           // common model.
                                           p[commonLength].value += 1;
                                           p[commonImage].bytes.push_back(0);
                                       }},
                             DamageRow{"CommonOneByteShorter",
                                       [](std::vector<Piece>& p, std::size_t&, std::size_t)
                                       {
                                           p[commonLength].value -= 1;
                                           p[commonImage].bytes.pop_back();
                                       }},
                             DamageRow{"PartOneByteShorter",
                                       [](std::vector<Piece>& p, std::size_t&, std::size_t)
                                       {
                                           // Damages part 7, in the middle of the list, so
                                           // checking only the first part would not be enough.
                                           p[firstPartLength + 2 * 7].value -= 1;
                                           p[firstPartLength + 2 * 7 + 1].bytes.pop_back();
                                       }},
                             DamageRow{"CountAboveTheRecords", [](std::vector<Piece>& p, std::size_t&,
                                                                  std::size_t) { p[countWord].value = 17; }},
                             DamageRow{"CountBelowTheRecords", [](std::vector<Piece>& p, std::size_t&,
                                                                  std::size_t) { p[countWord].value = 15; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiJobs, AStoredRecordTheWalkRefusesCountsAsMissing)
{
    std::vector<Piece> pieces = livePieces(16);
    // The count claims one part more than the record holds. The store below accepts the block all
    // the same, so the fault is found only on reading.
    pieces[countWord].value = 17;
    auto damaged = blockOf(pieces);
    ASSERT_EQ(tools->storeBlock(ContSrv::ContType_MultiTemplate, 6, *damaged), Success);
    markLiveMulti();

    CMA::MultiReflect reflect(tools.get());
    auto block = newBlock();
    // The last argument decides what a missing or refused record means: false reports the error,
    // true puts the initial multi in its place.
    EXPECT_EQ(reflect.getMultiData(ContSrv::ContType_MultiTemplate, 6, *block, false), OpenContentsError);
    EXPECT_EQ(reflect.getMultiData(ContSrv::ContType_MultiTemplate, 6, *block, true), Success);
    // Arpeggio part 15 is the last record of a 16-part multi, so finding it means that everything
    // before it is there too.
    EXPECT_TRUE(tools->multiSearchHead(block.get(), CMA::JobTools::SearchPos_ArpeggioPart, 15))
        << "the initial multi's record, whole";

    auto argument = cells({{1, 4}, {6, 4}, {1, 1}});
    // For the job, a damaged multi ends like one never stored: it succeeds and loads the initial
    // multi, which wipes the marks set above.
    EXPECT_EQ(reflect.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(pan(), 64);
    EXPECT_EQ(receiveChannel(3), 3);
}

TEST_F(MultiJobs, GetMultiDataTakesOnlyMultiPerformanceAndPresetMultiTypes)
{
    CMA::MultiRecallBase job(tools.get(), CMA::EvtTyp_ReflectOfMulti);
    auto block = newBlock();
    for (const ContSrv::_ContType type :
         {ContSrv::ContType_Master, ContSrv::ContType_Voice, ContSrv::ContType_PresetSongMulti,
          ContSrv::ContType_InitMultiTemplate})
    {
        // The fallback is allowed here, yet an unsuitable type is still refused instead of being
        // answered with the initial multi.
        EXPECT_EQ(job.getMultiData(type, 0, *block, true), ArgumentError) << "type " << type;
    }
    EXPECT_TRUE(watched->opened.empty()) << "nothing opened";

    // A performance never stored gives the initial record of four parts, a multi one of sixteen.
    ASSERT_EQ(job.getMultiData(ContSrv::ContType_Performance, 9, *block, true), Success);
    // The parts count from 0, so finding arpeggio part 3 but no part 4 means exactly four parts.
    EXPECT_TRUE(tools->multiSearchHead(block.get(), CMA::JobTools::SearchPos_ArpeggioPart, 3));
    EXPECT_FALSE(tools->multiSearchHead(block.get(), CMA::JobTools::SearchPos_Part, 4));
    ASSERT_EQ(job.getMultiData(ContSrv::ContType_MultiTemplate, 9, *block, true), Success);
    EXPECT_TRUE(tools->multiSearchHead(block.get(), CMA::JobTools::SearchPos_ArpeggioPart, 15));
    // With the fallback off, a preset type passes the type check but reports that the content
    // cannot be opened.
    EXPECT_EQ(job.getMultiData(ContSrv::ContType_PresetMultiTemplate, 9, *block, false), OpenContentsError);
}

// The initial multi stands for a multi never stored, and its insertion switches depend on the mode it is
// asked in: Multi keeps parts 0 to 7 on and the audio input off, Voice only part 0 and the audio input on,
// Performance parts 0 to 3 and the audio input. Asked again in a mode met before, it is that mode's again.
TEST_F(MultiJobs, TheInitialMultiBlockFollowsTheModeItIsAskedIn)
{
    struct Row
    {
        unsigned int state;
        unsigned char part1;
        unsigned char part5;
        unsigned char part9;
        unsigned char audioInput;
    };
    // Multi and Voice come up a second time after other modes, so a block kept from an earlier
    // call and handed out for the wrong mode would be caught.
    const Row rows[] = {
        {StmcSrv::StateTyp_GeneralMulti, 1, 1, 0, 0},       {StmcSrv::StateTyp_GeneralVoice, 0, 0, 0, 1},
        {StmcSrv::StateTyp_GeneralPerformance, 1, 0, 0, 1}, {StmcSrv::StateTyp_GeneralMulti, 1, 1, 0, 0},
        {StmcSrv::StateTyp_GeneralVoice, 0, 0, 0, 1},
    };
    CMA::MultiRecallBase job(tools.get(), CMA::EvtTyp_ReflectOfMulti);
    for (const Row& row : rows)
    {
        // The state has to change before the request, since the initial block is made for the mode
        // in force at that moment.
        general.changeState(row.state);
        auto block = newBlock();
        ASSERT_EQ(job.getMultiData(ContSrv::ContType_MultiTemplate, 9, *block, true), Success);
        EXPECT_EQ(block->getOffset(), ContSrv::Data::HeaderSize) << "rewound to its payload";
        std::unique_ptr<CMA::TemporaryCoreModel> read(tools->createTemporaryModel());
        unsigned int parts = 0;
        // The block is read into a temporary model, so the live multi plays no part in these
        // checks.
        ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(read.get(), block.get(), parts), Success);
        EXPECT_EQ(parts, 16u);
        CMA::MultiParameterModel& multi = *read->multi();
        const std::string mode = "state " + std::to_string(row.state);
        // The probed parts tell the modes apart: part 0 is on in each, part 1 is off only in
        // Voice, part 5 is on only in Multi, and part 9 is off in each.
        EXPECT_EQ(get8(multi.part(0)->param8, 54), 1) << mode;
        EXPECT_EQ(get8(multi.part(1)->param8, 54), row.part1) << mode;
        EXPECT_EQ(get8(multi.part(5)->param8, 54), row.part5) << mode;
        EXPECT_EQ(get8(multi.part(9)->param8, 54), row.part9) << mode;
        EXPECT_EQ(get8(multi.audioInputPart(0)->param8, 7), row.audioInput) << mode;
        EXPECT_EQ(get8(multi.part(3)->param8, 1), 3) << mode << ": part 3 receives on channel 4";
    }
}

// --- reflect jobs ---

TEST_F(MultiJobs, AMissingMultiEndsAsTheInitialMulti)
{
    markLiveMulti();
    // The flag is set first so that the zero checked below is the work of the reflect and not its
    // starting value.
    tools->setEditFlagToMulti();
    CMA::MultiReflect job(tools.get());
    auto argument = cells({{1, 4}, {77, 4}, {1, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(pan(), 64);
    EXPECT_EQ(tempo(), 90);
    EXPECT_EQ(receiveChannel(4), 4);
    // 63 is 0x3F, the bank MSB that the parts of the initial multi play.
    EXPECT_EQ(partVoice(4, 0), 63);
    EXPECT_EQ(multiEdit(), 0);
    EXPECT_TRUE(watched->removals.empty()) << "the fallback keeps the mixing voices";

    EXPECT_EQ(job.execEvent(nullptr, nullptr), NoneArgumentBufferError);
}

TEST_F(MultiJobs, ACommonBlockReflectKeepsThePartVoices)
{
    set8(multi().common.param8, commonPan, 20);
    storeLiveMulti(5);
    // The live pan moves away from the stored 20, so that reading 20 later proves the load.
    set8(multi().common.param8, commonPan, 30);
    (void)voice(2).common.name.setText("Part Two", false);
    const Bytes voice2 = imageOf(voice(2));
    tools->setEditFlagToMulti();

    CMA::MultiCommonReflect job(tools.get());
    // The common block's argument starts with the multi number and has no content type in front,
    // unlike that of the full reflect.
    auto stored = cells({{5, 4}, {0, 1}, {1, 1}});
    EXPECT_EQ(job.execEvent(stored.get(), nullptr), Success);
    EXPECT_EQ(pan(), 20);
    EXPECT_EQ(multiEdit(), 0);
    EXPECT_EQ(imageOf(voice(2)), voice2);

    // The initial-multi fallback of a common block does not reload the part voices either.
    auto missing = cells({{99, 4}, {0, 1}, {1, 1}});
    EXPECT_EQ(job.execEvent(missing.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(imageOf(voice(2)), voice2);
}

// message tells whether exactly one change-multi message is expected; otherwise none at all may go
// out.
struct PartRow
{
    const char* name;
    unsigned char part;
    bool compare;
    unsigned int result;
    bool message;
};

class PartReflect : public MultiJobs, public ::testing::WithParamInterface<PartRow>
{
};

TEST_P(PartReflect, PartSixteenOnlyTellsTheInstrument)
{
    const PartRow& row = GetParam();
    (void)tools->setCompareStateFlag(row.compare);
    (void)voice(3).common.name.setText("Untouched", false);
    const Bytes voice3 = imageOf(voice(3));
    // The set-up above may have sent messages, which must not count as the job's.
    bridge.clear();
    CMA::MultiPartReflect job(tools.get());
    // Part 16 names no part but marks the end of a part-by-part reflect, so nothing is loaded and
    // only the change message goes out. In the compare state even that is left out, and 17 is an
    // error.
    auto argument = cells({{row.part, 1}, {0, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), row.result);
    EXPECT_EQ(bridge.messages(), row.message ? std::vector<Bytes>{changeMulti} : std::vector<Bytes>{});
    EXPECT_TRUE(bridge.tg.empty());
    EXPECT_EQ(imageOf(voice(3)), voice3);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartReflect,
                         ::testing::Values(PartRow{"AllDone", 16, false, Success, true},
                                           PartRow{"AllDoneInCompare", 16, true, Success, false},
                                           PartRow{"PastTheLast", 17, false, ArgumentError, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiJobs, AReflectBeforeAStoreLeavesEveryEditFlag)
{
    set8(multi().common.param8, commonPan, 20);
    storeLiveMulti(5);
    tools->setEditFlagToMulti();
    // Parts 0 and 7 are flagged and the others not, so the loop below notices both a cleared flag
    // and one set by mistake.
    tools->setEditFlagToVoice(0);
    tools->setEditFlagToVoice(7);
    CMA::MultiReflectAtPreStore job(tools.get());
    auto argument = cells({{5, 4}});
    // The reflect loads the stored multi like any other but leaves the flags alone, so the edits
    // still count as unsaved when the store follows.
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiEdit(), 1);
    for (unsigned short part = 0; part < 16; ++part)
        EXPECT_EQ(voiceEdit(part), part == 0 || part == 7 ? 1 : 0) << "part " << part;

    set8(multi().common.param8, commonPan, 30);
    EXPECT_EQ(pan(), 30) << "models that were not locked take edits afterwards";

    // Locked before (the compare state), they are locked again afterwards.
    job.changeModelsSetting(false);
    auto locked = cells({{5, 4}});
    // The job has to unlock the models for its own writes and then return them to the state it
    // found, which is why this round starts locked and the first one did not.
    EXPECT_EQ(job.execEvent(locked.get(), nullptr), Success);
    EXPECT_EQ(pan(), 20) << "the stored multi reached the locked models";
    set8(multi().common.param8, commonPan, 30);
    EXPECT_EQ(pan(), 20) << "locked again";
    // The models are unlocked again for the full reflect below.
    job.changeModelsSetting(true);

    // The same multi reflected as the user's own choice clears them.
    CMA::MultiReflect plain(tools.get());
    // The contrast to the reload before a store: a full reflect clears the multi's flag and the
    // flags of the part voices.
    auto again = cells({{1, 4}, {5, 4}, {1, 1}});
    EXPECT_EQ(plain.execEvent(again.get(), nullptr), Success);
    EXPECT_EQ(multiEdit(), 0);
    EXPECT_EQ(voiceEdit(0), 0);
    EXPECT_EQ(voiceEdit(7), 0);
}

TEST_F(MultiJobs, InTheCompareStateABlockReflectReachesTheLockedModelsAndLocksThemAgain)
{
    set8(multi().common.param8, commonPan, 20);
    storeLiveMulti(5);
    set8(multi().common.param8, commonPan, 30);
    (void)voice(3).common.name.setText("Before", false);
    tools->setEditFlagToMulti();
    (void)tools->setCompareStateFlag(true);
    CMA::MultiCommonReflect common(tools.get());
    common.changeModelsSetting(false);
    // The write is dropped because the models are locked, which leaves pan at 30, still different
    // from the stored 20.
    set8(multi().common.param8, commonPan, 40);
    ASSERT_EQ(pan(), 30) << "locked";

    auto argument = cells({{5, 4}, {0, 1}, {1, 1}});
    // A plain write has just been refused, so the job must lift the lock while it loads and set it
    // again at the end.
    EXPECT_EQ(common.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(pan(), 20);
    EXPECT_EQ(multiEdit(), 1) << "the compare state keeps the edit flag";
    set8(multi().common.param8, commonPan, 50);
    EXPECT_EQ(pan(), 20) << "locked again";

    // A part block reloads the part's voice the same way.
    const Bytes before = imageOf(voice(3));
    CMA::MultiPartReflect part(tools.get());
    auto three = cells({{3, 1}, {0, 1}});
    EXPECT_EQ(part.execEvent(three.get(), nullptr), Success);
    // The test does not say which voice the part plays, so it checks only that the renamed one has
    // been replaced.
    EXPECT_NE(imageOf(voice(3)), before);
    const Bytes after = imageOf(voice(3));
    (void)voice(3).common.name.setText("Again", false);
    EXPECT_EQ(imageOf(voice(3)), after) << "locked again";
    // Lifts the lock so that the fixture is not left with models that refuse writes.
    part.changeModelsSetting(true);
}

TEST_F(MultiJobs, AFullBracketSavesTheEditedMultiFirstAndEveryPartSwitchIsAnnouncedAfterwards)
{
    std::vector<CoreTest::JobCall> calls;
    // Stands in for the recall job: it answers Success and logs its calls, so the test sees what
    // the reflect asks for without a real save.
    CoreTest::RecordingReceiver recall(CMA::EvtTyp_JobMixRecall, Success, calls);
    CMA::MultiReflect job(tools.get());
    job.push_back(&recall);
    tools->setEditFlagToMulti();
    set8(additional().common.param8, 0, 5); // "Current Select Part"
    // An arpeggio switch and an insertion switch are turned on so that it can be seen that the
    // opening step turns both off.
    set8(arpeggio().part(2).param8, 0, 1);
    set8(multi().part(3)->param8, 54, 1);
    for (unsigned short part = 0; part < 16; ++part)
        listen(multi().part(part)->param8, ("part" + std::to_string(part)).c_str());

    // The short bracket turns the switches off but neither saves the edit nor moves the selected
    // part.
    EXPECT_EQ(job.preReflect(false), Success);
    EXPECT_TRUE(calls.empty()) << "only the full bracket saves the edit";
    EXPECT_EQ(get8(arpeggio().part(2).param8, 0), 0);
    EXPECT_EQ(get8(multi().part(3)->param8, 54), 0);
    EXPECT_EQ(get8(additional().common.param8, 0), 5);

    EXPECT_EQ(job.preReflect(true), Success);
    // Exactly one call, with operation 3, the one by which the recall keeps the edit. It must come
    // before the load, which overwrites the live multi.
    EXPECT_EQ(calls, (std::vector<CoreTest::JobCall>{{false, 3, true, {}}}));
    EXPECT_EQ(get8(additional().common.param8, 0), 0) << "the first part selected";

    // The opening step has written part leaves too, and only what the closing step tells is
    // counted.
    heard.clear();
    EXPECT_EQ(job.postReflect(true), Success);
    for (unsigned short part = 0; part < 16; ++part)
    {
        // Each part is told once, with the value it already has, so listeners are brought up to
        // date though nothing changed.
        const std::vector<Heard> told = heardOf("part" + std::to_string(part));
        ASSERT_EQ(told.size(), 1u) << "part " << part;
        EXPECT_EQ(told[0].index, 0);
        EXPECT_EQ(told[0].value, 0u);
        EXPECT_EQ(told[0].groupId, 40) << "no SysEx while the switches are told";
    }

    // Nothing is saved in the compare state.
    (void)tools->setCompareStateFlag(true);
    // What is live in the compare state is the stored multi and not the edit, so saving here would
    // overwrite the kept edit. The count therefore stays at 1.
    EXPECT_EQ(job.preReflect(true), Success);
    EXPECT_EQ(calls.size(), 1u);
    job.clear();
}

TEST_F(MultiJobs, ACommonBlockWithTheAudioInputKeptLeavesTheConnectionLeafAsItIs)
{
    constexpr unsigned short connectType = 40;
    (void)multi().common.name.setText("Stored Common", false);
    set8(multi().common.param8, commonPan, 20);
    set8(multi().common.param8, connectType, 2);
    // Takes the opposite of the current value, so the check works whatever the initial setting of
    // the effect is.
    const unsigned char effectOn = get8(multi().masterEffect.param8, 0) == 0 ? 1 : 0;
    set8(multi().masterEffect.param8, 0, effectOn);
    CMA::MultiRecallBase job(tools.get(), CMA::EvtTyp_JobMixCopy_Part);
    auto block = newBlock();
    // The block is filled from the live multi, which at this point holds the stored values. The
    // loop then gives the models others, so the source of each value can be told.
    job.escapeMultiData(block.get(), 16);

    for (const bool keep : {true, false})
    {
        (void)multi().common.name.setText("Live", false);
        set8(multi().common.param8, commonPan, 64);
        set8(multi().common.param8, connectType, 1);
        set8(multi().masterEffect.param8, 0, static_cast<unsigned char>(effectOn ^ 1));
        // The first round leaves the position behind what it has read, so the second must start
        // again from the payload's beginning.
        ASSERT_TRUE(block->seekPayload(0));
        EXPECT_EQ(job.recallMultiDataToCommonBlock(block.get(), keep), Success);
        EXPECT_EQ(multiName(), "Stored Common");
        EXPECT_EQ(pan(), 20);
        // 1 is the live value and 2 the stored one: keeping the audio input skips just this leaf,
        // while name and pan are loaded both times.
        EXPECT_EQ(get8(multi().common.param8, connectType), keep ? 1 : 2) << "keep " << keep;
        // The master effect lies behind the insertion record, so reading it right shows that the
        // insertion record was passed over by its full length in both cases.
        EXPECT_EQ(get8(multi().masterEffect.param8, 0), effectOn) << "read after the insertion record";
    }
}

// --- store and initialise ---

TEST_F(MultiJobs, AGeneralMidiInitialiseNamesTheMultiGmAndGivesTheTenthPartTheDrumBank)
{
    (void)multi().common.name.setText("Before", false);
    setTempo(140);
    setCurrentMulti(3);
    bridge.clear();
    CMA::JobMixInit job(tools.get());
    // The cells are three one-byte switches, a two-byte mask and a one-byte mask. The second
    // switch asks for General MIDI.
    auto argument = cells({{1, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "GM");
    for (unsigned short part = 0; part < 16; ++part)
    {
        // Parts count from 0, so the tenth part is 9. Its MSB 127 is the drum bank 0x7F, and the
        // other parts get bank 0.
        EXPECT_EQ(partVoice(part, 0), part == 9 ? 127 : 0) << "part " << part;
        EXPECT_EQ(partVoice(part, 1), 0) << "part " << part;
    }
    // The tempo survives here, while a full initialise sets it back to 90.
    EXPECT_EQ(tempo(), 140);
    EXPECT_TRUE(watched->removals.empty());
    EXPECT_EQ(multiEdit(), 1);
    EXPECT_EQ(bridge.messages().back(), changeMulti);
}

TEST_F(MultiJobs, AFullInitialiseRemovesTheMixingVoicesOfTheMultiInUse)
{
    setTempo(140);
    setCurrentMulti(3);
    markLiveMulti();
    CMA::JobMixInit job(tools.get());
    // All mask bits are set, and 0xFFFF has one for each of the sixteen parts.
    auto argument = cells({{1, 1}, {0, 1}, {1, 1}, {0xFFFF, 2}, {0xFF, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    using Removal = std::tuple<unsigned int, unsigned int, unsigned int>;
    // A single request names content type 1, multi 3 as set by setCurrentMulti, and all of its
    // voices, so there is no removal voice by voice.
    EXPECT_EQ(watched->removals, (std::vector<Removal>{{1, 3, ContSrv::ContentNumber_All}}));
    EXPECT_EQ(tempo(), 90);
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(receiveChannel(12), 12);
    EXPECT_EQ(partVoice(12, 0), 63);
}

TEST_F(MultiJobs, ACommonInitialiseWithoutMasksResetsOnlyTheCommonBlock)
{
    markLiveMulti();
    // The part gets a change in its equaliser too, so an initialise that resets only this nested
    // block is noticed.
    set8(multi().part(3)->eq.param8, partEqFirst, 1);
    const Bytes part3 = imageOf(*multi().part(3));
    const Bytes arpeggio3 = imageOf(arpeggio().part(3));
    const Bytes audio0 = imageOf(*multi().audioInputPart(0));
    CMA::JobMixInit job(tools.get());
    // Only the switch for the common block is on, and both masks are 0, so no part and no audio
    // input may be reset.
    auto argument = cells({{0, 1}, {0, 1}, {1, 1}, {0, 2}, {0, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Success);
    EXPECT_EQ(multiName(), "Initialized Multi");
    EXPECT_EQ(pan(), 64);
    // The arpeggio's common leaves belong to the common block, so the tempo goes back although the
    // arpeggio parts stay.
    EXPECT_EQ(tempo(), 90);
    EXPECT_EQ(imageOf(*multi().part(3)), part3);
    EXPECT_EQ(imageOf(arpeggio().part(3)), arpeggio3);
    EXPECT_EQ(imageOf(*multi().audioInputPart(0)), audio0);
    EXPECT_TRUE(watched->removals.empty());
}

TEST_F(MultiJobs, AStoreCompletesOnlyWhenTheContentServiceIsDone)
{
    set8(multi().common.param8, commonPan, 20);
    (void)multi().common.name.setText("Night Drive", false);
    setCurrentMulti(5);
    tools->setEditFlagToMulti();
    CMA::JobMixStore job(tools.get());
    CMA::JOB::ArgumentMemory reply;
    (void)reply.writeU32(0); // the dispatcher's cell
    // The cells are the multi to store to, the copy flag for mixing voices, select after store,
    // and the origin.
    auto argument = cells({{5, 1}, {1, 1}, {1, 1}, {2, 1}});
    // The job has done its own share, but the store counts as finished only when postStore is
    // called, so the return value is not yet Success.
    EXPECT_EQ(job.execEvent(argument.get(), &reply), Void);
    reply.rewind();
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // The dispatcher's cell comes first and the job's result is appended behind it, so the first
    // word is read only to get past it.
    ASSERT_TRUE(reply.readU32(first));
    ASSERT_TRUE(reply.readU32(second));
    EXPECT_EQ(second, Success);
    // Source and destination are both multi 5, so the copy flag has no effect.
    EXPECT_TRUE(watched->copies.empty()) << "the multi in use copies no mixing voice onto itself";
    std::string stored;
    (void)work->getContentName(ContSrv::ContType_MultiTemplate, 5, stored);
    EXPECT_EQ(stored, "Night Drive") << "the stored multi is named";
    // The edit flag goes as soon as the data is written, while the dialog result has to wait for
    // postStore.
    EXPECT_EQ(multiEdit(), 0);
    EXPECT_EQ(get8(additional().dialogResult.param8, 0), 0) << "not before the content service is done";
    // The number is remembered between the two steps, because postStore gets only a result and
    // must still know which multi was stored.
    EXPECT_EQ(job.getMultiNumber(), 5);

    bridge.clear();
    (void)job.postStore(Success);
    // The byte before the closing F7 is the number of the stored multi.
    const Bytes storeNumber = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x09, 0x05, 0xF7};
    EXPECT_EQ(bridge.messages(), std::vector<Bytes>{storeNumber}) << "origin 2: the instrument is told";
    EXPECT_EQ(get8(additional().dialogResult.param8, 0), 1);
    EXPECT_EQ(get8(additional().multi.param8, 1), 5) << "Current Number";
    EXPECT_EQ(get8(additional().multi.param8, 0), 5) << "Program Number (select after store)";
    // The remembered values are back at rest, with 255 for no multi, so a late second completion
    // would find no store waiting.
    EXPECT_EQ(job.getMultiNumber(), 255);
    EXPECT_EQ(job.getSelectAfterStore(), 0);
    EXPECT_EQ(job.getOrigin(), 0);

    // Moves pan off the stored 20, so that the reflect has to bring it from the content.
    set8(multi().common.param8, commonPan, 64);
    CMA::MultiReflect reflect(tools.get());
    auto load = cells({{1, 4}, {5, 4}, {1, 1}});
    ASSERT_EQ(reflect.execEvent(load.get(), nullptr), Success);
    EXPECT_EQ(pan(), 20) << "stored";
}

TEST_F(MultiJobs, AStoreOntoAnotherMultiCopiesTheMixingVoicesAndAFailedCopyEndsTheStore)
{
    setCurrentMulti(3);
    CMA::JobMixStore job(tools.get());
    // The copy flag is on and the destination is not the multi in use, so the voices must go from
    // 3 to 6. Type 1 stands for multis on both sides.
    auto argument = cells({{6, 1}, {1, 1}, {0, 1}, {0, 1}});
    EXPECT_EQ(job.execEvent(argument.get(), nullptr), Void);
    using Copy = std::tuple<unsigned int, unsigned int, unsigned int, unsigned int>;
    EXPECT_EQ(watched->copies, (std::vector<Copy>{{1, 3, 1, 6}}));
    (void)job.postStore(Success);

    // The first store has left a copy request behind, and the failing round must start with clean
    // records.
    watched->copies.clear();
    watched->copyAnswer = MixingVoiceFullError;
    set8(additional().dialogResult.param8, 0, 0); // as the dispatcher leaves it before a job
    setCurrentMulti(3);
    tools->setEditFlagToMulti();
    CMA::JOB::ArgumentMemory reply;
    (void)reply.writeU32(0);
    bridge.clear();
    // Select after store is on, so the unchanged Program Number below shows that the failure
    // stopped that step as well.
    auto failing = cells({{7, 1}, {1, 1}, {1, 1}, {0, 1}});
    // A failed copy is the final result: the job returns it directly instead of waiting for the
    // content service.
    EXPECT_EQ(job.execEvent(failing.get(), &reply), MixingVoiceFullError);
    reply.rewind();
    std::uint32_t cell = 0;
    ASSERT_TRUE(reply.readU32(cell));
    // Reads into the same variable twice on purpose: the first word is the dispatcher's cell, the
    // second the job's result.
    ASSERT_TRUE(reply.readU32(cell));
    EXPECT_EQ(cell, MixingVoiceFullError);
    EXPECT_EQ(get8(additional().dialogResult.param8, 0), 0);
    EXPECT_EQ(get8(additional().multi.param8, 1), 3) << "the multi in use stays";
    EXPECT_EQ(get8(additional().multi.param8, 0), 0) << "select after store is not carried out";
    // The flag must stay, or the user's unsaved edits would look stored.
    EXPECT_EQ(multiEdit(), 1) << "the edits are not saved";
    EXPECT_EQ(job.getMultiNumber(), 255) << "completed at once";
    EXPECT_TRUE(bridge.messages().empty());

    // Without the copy flag nothing is copied.
    watched->copies.clear();
    auto plain = cells({{4, 1}, {0, 1}, {0, 1}, {0, 1}});
    EXPECT_EQ(job.execEvent(plain.get(), nullptr), Void);
    EXPECT_TRUE(watched->copies.empty());
}

// --- temporary models ---

TEST_F(MultiJobs, AReflectedTemporaryPerformanceBringsItsFourPartsAndTheirVoices)
{
    general.changeState(StmcSrv::StateTyp_GeneralPerformance);
    // The temporary model must be handed back with destroyTemporaryModel, which the test does in
    // its last step.
    CMA::TemporaryCoreModel* temporary = tools->createTemporaryModel();
    CMA::MultiParameterModel* other =
        tools->initTemporaryMultiModel(temporary, StmcSrv::StateTyp_GeneralPerformance);
    (void)tools->initTemporaryArpeggioModel(temporary);
    auto setVoice = [&](unsigned short part, unsigned char msb, unsigned char lsb, unsigned char program)
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = other->part(part)->voice;
        set8(leaves, 0, msb);
        set8(leaves, 1, lsb);
        set8(leaves, 2, program);
    };
    // Drum and normal banks alternate over the four parts, so a voice that lands in the
    // neighbouring part is noticed.
    setVoice(0, 0x7F, 0x00, 0x00); // a drum bank
    setVoice(1, 0x00, 0x00, 0x05);
    setVoice(2, 0x7F, 0x00, 0x02);
    setVoice(3, 0x00, 0x00, 0x07);
    CMA::JobVoiceInitDrum drum(tools.get());
    ASSERT_EQ(drum.initialize(1, 1, 1, 1, 1, static_cast<unsigned char>(0)), Success);
    // Arpeggio switches beyond the four parts are turned on, because the reflect has to turn off
    // what the performance does not use.
    for (unsigned short part = 4; part < 8; ++part)
        set8(arpeggio().part(part).param8, 0, 1);
    ASSERT_EQ(get8(arpeggio().part(4).param8, 0), 1);

    EXPECT_EQ(tools->reflectMultiFromTemporaryModel(temporary, 4), Success);
    // Leaf 22 of a voice's common block reads 73 for the drum bank and 8 for the normal one, so it
    // shows that each part's voice was reloaded and not just its numbers.
    const unsigned char elements[4] = {73, 8, 73, 8};
    for (unsigned short part = 0; part < 4; ++part)
    {
        EXPECT_EQ(get8(voice(part).common.param8, 22), elements[part]) << "part " << part;
        EXPECT_EQ(partVoice(part, 0), part % 2 == 0 ? 0x7F : 0x00) << "part " << part;
    }
    EXPECT_EQ(partVoice(1, 2), 5);
    for (unsigned short part = 4; part < 16; ++part)
        EXPECT_EQ(get8(arpeggio().part(part).param8, 0), 0) << "arpeggio part " << part;
    // The live multi did not come from stored content, so it counts as edited.
    EXPECT_EQ(multiEdit(), 1);
    tools->destroyTemporaryModel(temporary);
}

TEST_F(MultiJobs, AVoiceLoadedIntoATemporaryModelAlwaysLandsInPartZero)
{
    CMA::TemporaryCoreModel* temporary = tools->createTemporaryModel();
    (void)tools->initTemporaryVoiceModels(temporary);
    const Bytes part5 = imageOf(*tools->getTemporaryVoiceModel(temporary, 5));
    // 0x7F0000 is MSB 0x7F, LSB 0 and program 0, a drum voice. The part asked for is 5, yet the 73
    // turns up in part 0 and part 5 keeps its image.
    EXPECT_EQ(tools->loadVoiceFromTemporaryModel(temporary, 0x7F0000, 5), Success);
    EXPECT_EQ(get8(tools->getTemporaryVoiceModel(temporary, 0)->common.param8, 22), 73);
    EXPECT_EQ(imageOf(*tools->getTemporaryVoiceModel(temporary, 5)), part5);
    tools->destroyTemporaryModel(temporary);
}

TEST_F(MultiJobs, APerformanceNeverStoredLoadsTheInitialMulti)
{
    general.changeState(StmcSrv::StateTyp_GeneralPerformance);
    CMA::TemporaryCoreModel* temporary = tools->createTemporaryModel();
    CMA::MultiParameterModel* other = tools->getTemporaryMultiModel(temporary);
    (void)other->common.name.setText("Scratch", false);
    // These values differ from the initial ones, so a load that wrote nothing would still show
    // them.
    set8(other->common.param8, commonPan, 20);
    set8(other->part(2)->param8, partReceiveChannel, 9);
    // The missing performance is reported as Success, because the initial multi is loaded in its
    // place.
    EXPECT_EQ(tools->loadMultiFromTemporaryModel(temporary, ContSrv::ContType_Performance, 9), Success);
    char name[21] = {};
    (void)other->common.name.getText(name, false);
    EXPECT_STREQ(name, "Initialized Multi");
    EXPECT_EQ(get8(other->common.param8, commonPan), 64);
    EXPECT_EQ(get8(other->part(2)->param8, partReceiveChannel), 2);
    // A voice is no multi, so the type is refused and not answered with the initial multi.
    EXPECT_EQ(tools->loadMultiFromTemporaryModel(temporary, ContSrv::ContType_Voice, 9), ArgumentError);
    tools->destroyTemporaryModel(temporary);
}

// --- the assembled assistant ---

class MultiAssistant : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    CMA::MultiReflect* reflectOf(unsigned int type)
    {
        for (CMA::JobReceiver* receiver : assistant->getReflectReceiveHolder())
        {
            if (receiver->getEventType() == type)
                return dynamic_cast<CMA::MultiReflect*>(receiver);
        }
        return nullptr;
    }
};

TEST_F(MultiAssistant, TheMultiReflectsHoldThePartVoiceUpdaterAndTheReloadBeforeAStoreDoesNot)
{
    ASSERT_NE(assistant->getPartVoiceUpdater(), nullptr);
    for (const unsigned int type : {CMA::EvtTyp_ReflectOfMulti, CMA::EvtTyp_ReflectOfMultiCommonBlock,
                                    CMA::EvtTyp_ReflectOfMultiPartBlock, CMA::EvtTyp_ReflectOfDemoCommonBlock,
                                    CMA::EvtTyp_ReflectOfDemoPartBlock})
    {
        CMA::MultiReflect* reflect = reflectOf(type);
        ASSERT_NE(reflect, nullptr) << "type " << type;
        // The jobs share the assistant's one updater, so the pointers are compared and not just
        // checked for null.
        EXPECT_EQ(reflect->getConvertUpdater(), assistant->getPartVoiceUpdater()) << "type " << type;
    }
    CMA::MultiReflect* preStore = reflectOf(CMA::EvtTyp_ReflectOfMultiAtPreStore);
    ASSERT_NE(preStore, nullptr);
    // The reload before a store is the exception: it carries no updater.
    EXPECT_EQ(preStore->getConvertUpdater(), nullptr);
}

TEST_F(MultiAssistant, AGeneralMidiModeOnMessageInitialisesTheMultiAsGeneralMidi)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    CMA::MultiParameterModel& multi = *assistant->getCoreModel().multi();
    (void)multi.common.name.setText("Before", false);
    // The bytes are the universal SysEx message General MIDI System On, sent to all devices (7F).
    EXPECT_EQ(receive({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 7), CMA::JOB::Result_Success);
    char name[21] = {};
    (void)multi.common.name.getText(name, false);
    EXPECT_STREQ(name, "GM");
    // Starting from 0 means that the 127 checked below must have been read from the model. Part 9
    // is the tenth part, which gets the drum bank.
    unsigned char msb = 0;
    multi.part(9)->voice.currentElement = 0;
    (void)multi.part(9)->voice.get(msb, 0, false);
    EXPECT_EQ(msb, 127);
}

} // namespace multi_jobs_test
