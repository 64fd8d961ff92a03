#pragma once
// Blocks that stand alone, outside any group: the screen capture (a request is answered with the display's
// size, no picture) and the editor's name lists (request only: waveform, arpeggio and multi names from the
// content service).

#include "bda/BulkExecuter.h"

namespace BDA
{

inline constexpr std::uint32_t DISPLAY_X_SIZE = 160;
inline constexpr std::uint32_t DISPLAY_Y_SIZE = 64;

class KRVBDA_EXPORT BulkExecuterScreenCap : public BulkExecuter
{
public:
    explicit BulkExecuterScreenCap(const BulkExecuterContext& context);
    ~BulkExecuterScreenCap() override;
    // One message: header, count 7, address 51 00 00, 00 00, the width and height in two 7-bit bytes each,
    // 00, checksum, F7.
    std::uint32_t getBulkDumpMessage(BulkMessageList& messages) override;
    // Fills nothing: the editor holds no picture of the display.
    std::uint32_t getScreenData(unsigned char* data);
};

class KRVBDA_EXPORT BulkExecuterEditorBase : public BulkExecuter
{
public:
    using BulkExecuter::BulkExecuter;
};

// Sixteen user waveform names of 28 bytes: block 70 20 nn carries waveforms 16 nn + 1 to 16 nn + 16.
class KRVBDA_EXPORT BulkExecuterEditorWaveName : public BulkExecuterEditorBase
{
public:
    explicit BulkExecuterEditorWaveName(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// Sixteen user arpeggio names of 28 bytes: block 70 10 nn carries arpeggios 16 nn to 16 nn + 15.
class KRVBDA_EXPORT BulkExecuterEditorArpName : public BulkExecuterEditorBase
{
public:
    explicit BulkExecuterEditorArpName(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// The names of multis 0 to 127, 20 bytes each.
class KRVBDA_EXPORT BulkExecuterEditorMultiName : public BulkExecuterEditorBase
{
public:
    explicit BulkExecuterEditorMultiName(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

} // namespace BDA
