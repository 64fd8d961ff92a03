#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/WaveformData.h"
#include "convert/ContentConverter.h"
#include "evtsrv/EventPortManager.h"
#include "modelsrv/ModelDefs.h"

namespace converter_frame_test
{

using namespace ContSrv;
using Keybank = WaveformData::Keybank;
using Header = std::vector<unsigned char>;

namespace
{

// A 64-byte older-family waveform header.
Header header()
{
    Header h(64, 0);
    h[0] = 10; // level attenuation
    h[1] = 60; // centre note
    h[2] = 1;  // fine tune 128: centre
    h[3] = 0;
    h[4] = 5;  // loop tune
    h[30] = 1; // play mode high bit
    h[31] = 0x40 | (9 << 1);
    h[32] = 0xA0;
    h[33] = 20; // note limits
    h[35] = 100;
    h[36] = 0; // velocity limit low 0 becomes 1
    h[37] = 127;
    h[38] = 64; // 44100 Hz exactly
    h[39] = 64;
    h[56] = 3;
    h[58] = 30; // pan
    h[60] = 1;
    return h;
}

void putNibbles(Header& h, std::size_t at, unsigned int value)
{
    for (int i = 7; i >= 0; --i, value >>= 4)
        h[at + i] = static_cast<unsigned char>(value & 0xF);
}

void prepareEventService()
{
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_STOP_CGCP", "0", 1);
}

// Appends a node as a record: its image's byte count (big-endian), then the image.
void appendRecord(Data& data, ModelSrv::ModelPart& node)
{
    unsigned int size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
    ASSERT_EQ(data.write(size), 1u);
    ASSERT_EQ(data.write(static_cast<const unsigned char*>(image), size), size);
    ModelSrv::ModelPart::destroyMemoryImage(image);
}

} // namespace

class ContentConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        converter =
            std::make_unique<ContentConverter>(&manager, nullptr, CMA::SystemModelSpec{1, 1, 2, 1, 3});
        voice = std::make_unique<CMA::VoiceParameterModel>(&manager, 0, CMA::VoiceModelSpec{1, 2, 1});
        voice->startAsLocalServer("", false);
        voice->initialize(0, true);
    }
    void TearDown() override
    {
        voice.reset();
        converter.reset();
    }

    // A voice's content data: common, insertion, two effect records, then the elements, each with its wave
    // select and wave number.
    std::unique_ptr<Data> voiceData(const std::vector<std::pair<unsigned char, unsigned short>>& elements)
    {
        auto data = std::make_unique<Data>();
        (void)voice->common.name.setText("Original Name", true);
        appendRecord(*data, voice->common);
        appendRecord(*data, voice->insertion);
        appendRecord(*data, voice->insertion);
        appendRecord(*data, voice->insertion);
        data->write(static_cast<unsigned int>(elements.size()));
        for (const auto& [select, number] : elements)
        {
            CMA::VoiceParameterModel::ElementNode* element = voice->element(0);
            (void)element->param16.set(number, 0, true);
            // This model offers preset waveforms only, so a user bank's wave select (1) is written into the
            // image itself, as converted data carries it: the element's 8-bit parameters come first.
            unsigned int size = 0;
            void* image = element->createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
            static_cast<unsigned char*>(image)[1] = select;
            data->write(size);
            data->write(static_cast<const unsigned char*>(image), size);
            ModelSrv::ModelPart::destroyMemoryImage(image);
        }
        return data;
    }

    // The wave number of element i read back from the data.
    unsigned short waveNumber(Data& data, unsigned int index)
    {
        data.seekPayload(0);
        unsigned int size = 0;
        for (int record = 0; record < 4; ++record)
        {
            EXPECT_EQ(data.read(&size), 1u);
            data.seek(size, 1);
        }
        unsigned int count = 0;
        EXPECT_EQ(data.read(&count), 1u);
        for (unsigned int i = 0; i < index; ++i)
        {
            EXPECT_EQ(data.read(&size), 1u);
            data.seek(size, 1);
        }
        EXPECT_EQ(data.read(&size), 1u);
        voice->element(0)->setMemoryImage(data.getBuffer() + data.getOffset(), size, true,
                                          ModelSrv::ModelPartIndex_All);
        unsigned short number = 0;
        (void)voice->element(0)->param16.get(number, 0, false);
        unsigned char select = 0;
        (void)voice->element(0)->param8.get(select, 1, false);
        lastSelect = select;
        return number;
    }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::unique_ptr<ContentConverter> converter;
    std::unique_ptr<CMA::VoiceParameterModel> voice;
    unsigned char lastSelect = 0;
};

TEST(ContentConverterKeybank, AMonoHeaderFillsEveryKeybankField)
{
    Header h = header();
    putNibbles(h, 6, 100);     // A: start to loop start
    putNibbles(h, 14, 50);     // L: loop length
    putNibbles(h, 22, 0x1234); // W: wave start
    putNibbles(h, 40, 400);    // S: loop start
    putNibbles(h, 48, 80);     // E: loop start to end
    Keybank k;
    EXPECT_FALSE(ContentConverter::setDetaToWaveformKeybank(k, h.data()));
    EXPECT_EQ(k.noteLimitLow, 20);
    EXPECT_EQ(k.noteLimitHigh, 100);
    EXPECT_EQ(k.velocityLimitLow, 1);
    EXPECT_EQ(k.velocityLimitHigh, 127);
    // (63 - 10) x 2 = 106, bit 0 set.
    EXPECT_EQ(k.volume, 107);
    EXPECT_EQ(k.pan, 30);
    EXPECT_EQ(k.reserved, 1);
    EXPECT_EQ(k.centerNote, 60);
    EXPECT_EQ(k.sampleBlockCount, 1);
    EXPECT_EQ(k.loopTune, 5);
    EXPECT_EQ(k.format, 3);
    EXPECT_EQ(k.loopFraction, 5);
    EXPECT_EQ(k.playMode, 3);
    EXPECT_EQ(k.lpcCoef, 9);
    EXPECT_EQ(k.padding, 255);
    EXPECT_EQ(k.sampleRate, 44100u);
    // Centre fine tune and an exact rate: coarse 64, fine 64.
    EXPECT_EQ(k.tuneCoarse, 64);
    EXPECT_EQ(k.tuneFine, 64);
    EXPECT_EQ(k.startSamplePoint, 300u);
    EXPECT_EQ(k.loopStartSamplePoint, 400u);
    EXPECT_EQ(k.loopEndSamplePoint, 450u);
    EXPECT_EQ(k.sampleLength, 480u);
    EXPECT_EQ(k.waveStartAddressL, 0x1234u);
    EXPECT_EQ(k.waveStartAddressR, 0u);
}

TEST(ContentConverterKeybank, LevelsTuneAndRateOffsets)
{
    struct Case
    {
        unsigned char level;
        unsigned char volume;
        unsigned char tuneHigh;
        unsigned char tuneLow;
        unsigned char coarseKey;
        unsigned char fineKey;
        unsigned char tuneCoarse;
        unsigned char tuneFine;
    };
    const Case cases[] = {
        {63, 0, 1, 0, 64, 64, 64, 64},
        {0, 127, 1, 0, 64, 64, 64, 64},
        // Fine key 60 on the 5513 Hz row: offsets 0 and -4; t = 64 - 2.
        {0, 127, 1, 0, 28, 60, 64, 62},
        // Coarse key 66 next to 48000 Hz: coarse +1, fine -123; t = 64 - 61 = 3.
        {0, 127, 1, 0, 66, 0, 65, 3},
        // Lowest fine tune: raw 0, base (0 - 128) / 2 + 64 = 0; with fine -123: t = -61.
        {0, 127, 0, 0, 66, 0, 64, 67},
        // Highest fine tune: raw 16383, base kept to 8 bits: 255, t = 255 >= 128.
        {0, 127, 127, 127, 64, 64, 65, 127},
    };
    for (const Case& c : cases)
    {
        Header h = header();
        h[0] = c.level;
        h[2] = c.tuneHigh;
        h[3] = c.tuneLow;
        h[38] = c.coarseKey;
        h[39] = c.fineKey;
        Keybank k;
        ContentConverter::setDetaToWaveformKeybank(k, h.data());
        EXPECT_EQ(k.volume, c.volume) << int(c.level);
        EXPECT_EQ(k.tuneCoarse, c.tuneCoarse)
            << int(c.coarseKey) << "/" << int(c.fineKey) << " " << int(c.tuneHigh);
        EXPECT_EQ(k.tuneFine, c.tuneFine)
            << int(c.coarseKey) << "/" << int(c.fineKey) << " " << int(c.tuneHigh);
    }
}

TEST_F(ContentConverterTest, AStereoPairBecomesOneKeybank)
{
    Header left = header();
    left[59] = 1;
    putNibbles(left, 22, 0x100);
    Header right = header();
    putNibbles(right, 22, 0x200);
    Header mono = header();

    Data image;
    const unsigned short count = 3;
    image.write(&count, 1);
    image.write(left.data(), 64);
    image.write(right.data(), 64);
    image.write(mono.data(), 64);
    image.seekPayload(0);

    WaveformData waveform;
    ASSERT_EQ(converter->convertWaveformForBrindle(image, waveform), ContRes_Success);
    ASSERT_EQ(waveform.getKeybankSum(), 2);
    Keybank k;
    ASSERT_EQ(waveform.getKeybank(k, 0), ContRes_Success);
    EXPECT_EQ(k.sampleBlockCount, 2);
    EXPECT_EQ(k.pan, 64);
    EXPECT_EQ(k.waveStartAddressL, 0x100u);
    EXPECT_EQ(k.waveStartAddressR, 0x200u);
    ASSERT_EQ(waveform.getKeybank(k, 1), ContRes_Success);
    EXPECT_EQ(k.sampleBlockCount, 1);

    // A header cut short: the keybanks before it stay.
    Data cut;
    cut.write(&count, 1);
    cut.write(mono.data(), 64);
    cut.write(mono.data(), 40);
    cut.seekPayload(0);
    WaveformData partial;
    EXPECT_EQ(converter->convertWaveformForBrindle(cut, partial), ContRes_ReadError);
    EXPECT_EQ(partial.getKeybankSum(), 1);
    Data none;
    EXPECT_EQ(converter->convertWaveformForBrindle(none, partial), ContRes_ReadError);
}

// This model's elements select preset waveforms only: a wave select of 1 (user bank) in the bytes reads as
// the preset bank, so no element of this model's voice data has a number to exchange.
TEST_F(ContentConverterTest, WaveformNumbersOfPresetWaveformsStayAsTheyAre)
{
    auto data = voiceData({{0, 3}, {1, 3}, {0, 4}});
    const std::vector<unsigned char> before(data->payloadBytes(), data->payloadBytes() + data->payloadSize());
    ASSERT_EQ(converter->exchangeWaveformNumber(*data, {{3, 9}, {4, 10}}), ContRes_Success);
    EXPECT_EQ(std::vector<unsigned char>(data->payloadBytes(), data->payloadBytes() + data->payloadSize()),
              before);
    EXPECT_EQ(waveNumber(*data, 1), 3);
    EXPECT_EQ(lastSelect, 0);

    // Cut short inside the elements, or before the element count: a read error and nothing changed.
    auto cut = voiceData({{0, 3}, {0, 3}});
    cut->resizePayload(cut->payloadSize() - 10);
    const std::vector<unsigned char> cutBefore(cut->payloadBytes(), cut->payloadBytes() + cut->payloadSize());
    EXPECT_EQ(converter->exchangeWaveformNumber(*cut, {{3, 9}}), ContRes_ReadError);
    EXPECT_EQ(std::vector<unsigned char>(cut->payloadBytes(), cut->payloadBytes() + cut->payloadSize()),
              cutBefore);
    Data empty;
    EXPECT_EQ(converter->exchangeWaveformNumber(empty, {{3, 9}}), ContRes_ReadError);
}

TEST_F(ContentConverterTest, AVoiceNameKeepsItsFirstTwentyCharacters)
{
    auto data = voiceData({});
    ASSERT_EQ(converter->exchangeVoiceName(*data, "ABCDEFGHIJKLMNOPQRSTUVWXY"), ContRes_Success);
    data->seekPayload(0);
    unsigned int size = 0;
    ASSERT_EQ(data->read(&size), 1u);
    voice->common.setMemoryImage(data->getBuffer() + data->getOffset(), size, true,
                                 ModelSrv::ModelPartIndex_All);
    char name[21] = {};
    (void)voice->common.name.getText(name, false);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRST");

    // Data too short for its common record: nothing changes.
    Data empty;
    EXPECT_EQ(converter->exchangeVoiceName(empty, "Name"), ContRes_Success);
    EXPECT_EQ(empty.payloadSize(), 0u);
}

TEST_F(ContentConverterTest, DataWithoutPartsHoldsNoUserVoice)
{
    auto data = voiceData({});
    EXPECT_FALSE(converter->isUserVoiceInPerformance(*data));
    Data empty;
    EXPECT_FALSE(converter->isUserVoiceInPerformance(empty));
}

// A multi's content data: six records before the parts (their contents are not looked at), the part count,
// the parts with their voice bank MSB and LSB.
TEST_F(ContentConverterTest, APartOnAUserBankMakesAPerformanceUseUserVoices)
{
    CMA::MultiParameterModel multi(&manager, CMA::MultiModelSpec{1, 1, 2});
    multi.startAsLocalServer("", false);
    multi.initialize(true);
    auto multiData = [&](const std::vector<std::pair<unsigned char, unsigned char>>& banks)
    {
        auto data = std::make_unique<Data>();
        for (int i = 0; i < 6; ++i)
            appendRecord(*data, multi.common);
        data->write(static_cast<unsigned int>(banks.size()));
        for (const auto& [msb, lsb] : banks)
        {
            // The bank bytes go into the image itself, whatever the part's own bank rules allow.
            unsigned int size = 0;
            void* image = multi.part(0)->createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
            static_cast<unsigned char*>(image)[0] = msb;
            static_cast<unsigned char*>(image)[1] = lsb;
            data->write(size);
            data->write(static_cast<const unsigned char*>(image), size);
            ModelSrv::ModelPart::destroyMemoryImage(image);
        }
        return data;
    };
    struct Case
    {
        std::vector<std::pair<unsigned char, unsigned char>> banks;
        bool user;
    };
    // User banks: MSB 63 with LSB 8, 9, 10, 11 or 40.
    const Case cases[] = {
        {{{63, 0}, {63, 8}}, true},  {{{63, 11}}, true},
        {{{63, 40}}, true},          {{{63, 0}, {63, 7}, {63, 32}}, false},
        {{{0, 0}, {127, 0}}, false}, {{}, false},
    };
    for (const Case& c : cases)
    {
        auto data = multiData(c.banks);
        EXPECT_EQ(converter->isUserVoiceInPerformance(*data), c.user) << c.banks.size();
    }
    // A part record cut short: no answer from what cannot be read.
    auto cut = multiData({{63, 8}});
    cut->resizePayload(cut->payloadSize() - 1);
    EXPECT_FALSE(converter->isUserVoiceInPerformance(*cut));
}

TEST_F(ContentConverterTest, AMultiNameKeepsItsFirstTwentyCharacters)
{
    CMA::MultiParameterModel multi(&manager, CMA::MultiModelSpec{1, 1, 2});
    multi.startAsLocalServer("", false);
    multi.initialize(true);
    Data data;
    appendRecord(data, multi.common);
    const unsigned int size = data.payloadSize();
    ASSERT_EQ(converter->exchangeMultiName(data, "Multi name of 25 letters"), ContRes_Success);
    EXPECT_EQ(data.payloadSize(), size);
    data.seekPayload(4);
    multi.common.setMemoryImage(data.getBuffer() + data.getOffset(), size - 4, true,
                                ModelSrv::ModelPartIndex_All);
    char name[21] = {};
    (void)multi.common.name.getText(name, false);
    EXPECT_STREQ(name, "Multi name of 25 let");
}

} // namespace converter_frame_test
