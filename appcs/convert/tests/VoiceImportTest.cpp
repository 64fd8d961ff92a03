#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../station/tests/StationTestSupport.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "station/StationServer.h"

namespace voice_import_test
{

namespace
{

using Bytes = std::vector<unsigned char>;

std::unique_ptr<ContSrv::Data> dataOf(const Bytes& bytes)
{
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_ReadWrite, static_cast<unsigned int>(bytes.size()));
    std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

constexpr std::size_t ElementsAt = 312;

// An older normal voice whose first element plays user waveform 5 and whose second plays preset waveform 3.
Bytes olderVoiceOnAUserWaveform()
{
    Bytes b(948);
    std::memcpy(b.data(), "User Wave ", 10);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const std::size_t at = ElementsAt + i * 159;
        b[at] = 1;
        b[at + 1] = i == 0 ? 1 : 0; // bank: user, preset
        b[at + 4] = i == 0 ? 5 : 3;
    }
    return b;
}

class VoiceImport : public ::testing::TestWithParam<unsigned short>
{
protected:
    void SetUp() override
    {
        StationTest::prepareEventService();
        root = StationTest::uniqueRoot("import");
        ContSrv::StationSizes sizes;
        sizes.userWaveformSum = GetParam();
        server = ContSrv::startServer<ContSrv::StationServer>(&manager, sizes, (root + "/preset").c_str(),
                                                              (root + "/user").c_str());
    }
    void TearDown() override { server.reset(); }

    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    std::string root;
    ContSrv::ServerHandle<ContSrv::StationServer> server;
    CMA::TemporaryCoreModel core{&manager, CMA::editorCoreModelSpec};
    CMA::JobTools tools{&core, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &manager};
};

} // namespace

// Through the station server's slot, the converter reads the server's own number of user waveforms: with the
// one of this system an element on a user waveform is switched off on waveform 1; with two or more it keeps
// its waveform (number + 1).
TEST_P(VoiceImport, UserWaveformsFollowTheServersWaveformCount)
{
    auto source = dataOf(olderVoiceOnAUserWaveform());
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, server->convertFromBrindle(ContSrv::ContType_Voice, *source, target));
    (void)target.seekPayload(0);
    ASSERT_EQ(CMA::JOB::Result_Success, tools.deserializeVoiceDataToTemporaryModel(&core, &target, 0));
    CMA::VoiceParameterModel::ElementNode& element = *core.voice(0)->element(0);
    unsigned char on = 0;
    unsigned short wave = 0;
    (void)element.param8.get(on, 0, false);
    (void)element.param16.get(wave, 0, false);
    EXPECT_EQ(GetParam() < 2 ? 0 : 1, on);
    EXPECT_EQ(GetParam() < 2 ? 1 : 6, wave);
}

INSTANTIATE_TEST_SUITE_P(Waveforms, VoiceImport, ::testing::Values<unsigned short>(1, 2));

} // namespace voice_import_test
