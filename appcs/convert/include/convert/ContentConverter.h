#pragma once
// The content converter: turns content data of the older family (Brindle, Wendle) and of the sibling family
// (Ferrule, Ferrule Module) into this model's content data.
//
// The converter owns private instances of this model's parameter models. A conversion initialises the models
// it uses, sets their leaves from the foreign structures and appends each node to the target as a node record
// (a big-endian 32-bit byte count, then the node's memory image). Content data begins with the 32-byte header
// of its record; every conversion reads the source from payload offset 0.
//
// This model's voice content data is, after the header: the voice common record, the voice insertion record,
// the reverb record, the chorus record, a big-endian 32-bit element count, that many element records, the
// part EQ record, the arpeggio common record and the arpeggio part record.
//
// Threads: the private models are shared by every entry point and the converter takes no lock of its own;
// conversions are not re-entrant. The station server runs them one at a time under its conversion lock.
#include <map>
#include <memory>

#include "appcs/krvappcs_export.h"
#include "cma/SystemModel.h"
#include "contsrv/WaveformData.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{
class MultiParameterModel;
class VoiceParameterModel;
class ArpeggioParameterModel;
class MasterParameterModel;
class SystemParameterModel;
} // namespace CMA

namespace ContSrv
{

class Data;
class Server;

class KRVAPPCS_EXPORT ContentConverter
{
public:
    // Builds the five models on the manager, starts each as an in-process server and initialises them. The
    // server is read for its number of user waveforms.
    ContentConverter(EvtSrv::EventPortManager* manager, Server* server,
                     const CMA::SystemModelSpec& systemSpec);
    virtual ~ContentConverter();
    ContentConverter(const ContentConverter&) = delete;
    ContentConverter& operator=(const ContentConverter&) = delete;

    // Voices of the older family.
    unsigned int convertNormalVoiceForBrindle(Data& source, Data& target);
    unsigned int convertNormalVoiceForWendle(Data& source, Data& target);
    unsigned int convertDrumVoiceForBrindle(Data& source, Data& target);
    unsigned int convertSampleVoiceForBrindle(Data& source, Data& target);
    // Voices of the sibling family and its rack model.
    unsigned int convertVoiceForFerrule(Data& source, Data& target);
    unsigned int convertVoiceForFerruleModule(Data& source, Data& target);

    // Performances (older family; the sibling family's are its multis), multis, masters and system settings.
    // The older forms refuse a payload shorter than their structure with ContRes_BadFileFormat.
    unsigned int convertPerformanceForBrindle(Data& source, Data& target);
    unsigned int convertPerformanceForFerrule(Data& source, Data& target);
    unsigned int convertMultiForBrindle(Data& source, Data& target);
    unsigned int convertMultiForWendle(Data& source, Data& target);
    unsigned int convertMultiForFerrule(Data& source, Data& target);
    unsigned int convertMasterForBrindle(Data& source, Data& target);
    unsigned int convertMasterForWendle(Data& source, Data& target);
    unsigned int convertMasterForFerrule(Data& source, Data& target);
    unsigned int convertSystemForBrindle(Data& source, Data& target);
    unsigned int convertSystemForSennet(Data& source, Data& target);
    unsigned int convertSystemForWendle(Data& source, Data& target);
    unsigned int convertSystemForFerrule(Data& source, Data& target);

    // Older-family waveform headers (a big-endian 16-bit count, then 64-byte headers) into keybanks.
    unsigned int convertWaveformForBrindle(Data& source, WaveformData& target);

    // Services on this model's own content data, changed in place.
    unsigned int exchangeWaveformNumber(Data& voice, const std::map<unsigned int, unsigned int>& numbers);
    unsigned int exchangeVoiceName(Data& voice, const char* name);
    unsigned int exchangeMultiName(Data& multi, const char* name);
    bool isUserVoiceInPerformance(Data& multi);

    // Category maps of the older family: main category in the low byte, sub category in the high byte.
    static unsigned short getVoiceCategory(unsigned char main, unsigned char sub);
    static unsigned short getPerformanceCategory(unsigned char category);

    // One 64-byte older-family waveform header into a keybank; true when the header is the left channel of a
    // stereo pair (the next header holds the right channel).
    static bool setDetaToWaveformKeybank(WaveformData::Keybank& keybank, const unsigned char* header);
    static void setDetaToWaveformKeybankStereoR(WaveformData::Keybank& keybank, const unsigned char* header);
    // The sampling rate of an older-family coarse and fine sample-rate key, with the keys' offsets from the
    // row of the rate table that gave it.
    static unsigned int convertTuneToFs(unsigned char coarse, unsigned char fine, signed char& coarseOffset,
                                        signed char& fineOffset);

    Server* server() const { return server_; }

private:
    Server* server_;
    std::unique_ptr<CMA::MultiParameterModel> multi_;
    std::unique_ptr<CMA::VoiceParameterModel> voice_;
    std::unique_ptr<CMA::ArpeggioParameterModel> arpeggio_;
    std::unique_ptr<CMA::MasterParameterModel> master_;
    std::unique_ptr<CMA::SystemParameterModel> system_;
};

} // namespace ContSrv
