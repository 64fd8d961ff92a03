#pragma once
// Job results and the argument record of a job event.

#include "cma/cma_export.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelDefs.h"

namespace CMA::JOB
{

// The first four are the model framework's own results; the errors carry the model framework's category.
inline constexpr unsigned int Result_Void = ModelSrv::ModelRes_Void;
inline constexpr unsigned int Result_Success = ModelSrv::ModelRes_Success;
inline constexpr unsigned int Result_UnknownError = ModelSrv::ModelRes_UnknownError;
inline constexpr unsigned int Result_DoNothing = ModelSrv::ModelRes_DoNothing;

inline constexpr unsigned int jobError(unsigned int number)
{
    return 0x80000000u | (ModelSrv::ModelRes_ErrCategory << 16) | number;
}

inline constexpr unsigned int Result_OpenContentsError = jobError(0);
inline constexpr unsigned int Result_NoneArgumentBufferError = jobError(1);
inline constexpr unsigned int Result_ArgumentError = jobError(2);
inline constexpr unsigned int Result_CurrentStateError = jobError(3);
inline constexpr unsigned int Result_VoiceTypeError = jobError(4);
inline constexpr unsigned int Result_EditCompareModeError = jobError(5);
inline constexpr unsigned int Result_IllegalContentsNumberError = jobError(6);
inline constexpr unsigned int Result_MixingVoiceContentsError = jobError(7);
inline constexpr unsigned int Result_SampleVoiceContentsError = jobError(8);
inline constexpr unsigned int Result_SampleAuditionError = jobError(9);
inline constexpr unsigned int Result_MixingVoiceFullError = jobError(10);

// Operation byte of an argument record (its first cell).
inline constexpr unsigned char Operation_Execute = 1;
inline constexpr unsigned char Operation_Recall = 2;
inline constexpr unsigned char Operation_Escape = 3;

// ArgumentMemory: the argument record of a job event. Each value sits in its own 4-byte cell, the operation
// byte first; the core's senders make it with room for 992 bytes and rewind it to the first cell before
// sending. Receivers read cells with the holder's bounded readU8 / readU16 / readU32 and answer
// Result_ArgumentError when a cell is missing.
class CMA_EXPORT ArgumentMemory : public EvtSrv::MemoryHolder
{
public:
    static constexpr unsigned int DefaultSize = 992;

    explicit ArgumentMemory(unsigned int size = DefaultSize);
    ~ArgumentMemory() override;

    // Back to the first cell, keeping what was written.
    void rewind();
};

} // namespace CMA::JOB
