#pragma once
// Shared by the performance, multi, master and system conversion tests: content data built from bytes, the
// record layout of converted data, and the converter with the job tool box that reads multis and masters
// back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/ContentConverter.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace conversion_test_support
{

using Bytes = std::vector<unsigned char>;

using ContSrvTest::prepareEventService;

// Content data holding exactly `bytes` as its payload.
inline std::unique_ptr<ContSrv::Data> dataOf(const Bytes& bytes)
{
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_ReadWrite, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

inline Bytes payloadOf(const ContSrv::Data& data)
{
    return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

inline void putBe32(Bytes& b, unsigned int v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (24 - 8 * i)));
}

inline void putText(Bytes& b, std::size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

// A sized record: its big-endian size, then its bytes.
inline void putRecord(Bytes& out, const Bytes& record)
{
    putBe32(out, static_cast<unsigned int>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
}

// One record of converted data: where its image starts in the payload and how long it is.
struct Record
{
    unsigned int at;
    unsigned int size;
};

// Splits converted data into records; `countAfter` records in, a bare count word (no image) is expected and
// returned through `count`.
inline std::vector<Record> recordsOf(const ContSrv::Data& data, int countAfter, unsigned int* count = nullptr)
{
    std::vector<Record> out;
    const unsigned char* p = data.payloadBytes();
    const unsigned int size = data.payloadSize();
    unsigned int at = 0;
    const auto be32 = [p](unsigned int i)
    { return (static_cast<unsigned int>(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]; };
    while (at + 4 <= size)
    {
        if (static_cast<int>(out.size()) == countAfter && count != nullptr)
        {
            *count = be32(at);
            at += 4;
            countAfter = -1;
            continue;
        }
        const unsigned int length = be32(at);
        if (length > size - at - 4)
            break;
        out.push_back({at + 4, length});
        at += 4 + length;
    }
    return out;
}

template <typename T> T leaf(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    T value = 0;
    leaves.currentElement = index;
    (void)leaves.get(value, index, false);
    return value;
}

template <unsigned int N>
std::string text(ModelSrv::ModelLeafString<N>& leafString, ModelSrv::ModelRoot* root)
{
    char buffer[N] = {};
    (void)leafString.getFromServer(buffer, ModelSrv::ModelPartIndex_All, root, false);
    buffer[N - 1] = 0;
    return buffer;
}

// The converter and the scratch models of the job tool box.
class ConversionFixture : public ::testing::Test
{
protected:
    ConversionFixture()
        : environment((prepareEventService(), 0)),
          converter(&manager, nullptr, CMA::SystemModelSpec{0, 2, 2, 8, 3}),
          core(&manager, CMA::editorCoreModelSpec),
          tools(&core, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &manager)
    {
    }

    // Reads converted multi data into the scratch multi and arpeggio models; answers the part count.
    unsigned int readMultiBack(ContSrv::Data& target)
    {
        (void)target.seekPayload(0);
        unsigned int parts = 0;
        EXPECT_EQ(CMA::JOB::Result_Success,
                  tools.deserializeMultiDataToTemporaryModel(&core, &target, parts));
        return parts;
    }
    void readMasterBack(ContSrv::Data& target)
    {
        (void)target.seekPayload(0);
        EXPECT_EQ(CMA::JOB::Result_Success, tools.deserializeMasterDataToTemporaryModel(&core, &target));
    }

    CMA::MultiParameterModel& multi() { return *core.multi(); }
    CMA::ArpeggioParameterModel& arpeggio() { return *core.arpeggio(); }
    CMA::MasterParameterModel& master() { return *core.master(); }
    unsigned char part(unsigned short p, unsigned short index)
    {
        return leaf(multi().part(p)->param8, index);
    }
    unsigned char audio(unsigned short p, unsigned short index)
    {
        return leaf(multi().audioInputPart(p)->param8, index);
    }
    unsigned char common(unsigned short index) { return leaf(multi().common.param8, index); }

    int environment;
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ContentConverter converter;
    CMA::TemporaryCoreModel core;
    CMA::JobTools tools;
};

} // namespace conversion_test_support
