// Receivers of the arpeggio, system, master and remote blocks.

#include <cstring>
#include <type_traits>

#include "Receivers.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModelTables.h"

namespace CMA
{

namespace system_receivers
{

using Arpeggio = ArpeggioParameterModel;
using System = SystemParameterModel;
using Master = MasterParameterModel;
using Remote = RemoteParameterModel;
// The alias fixes the first step, the block's node in the core model, and the pack takes the
// remaining member pointers in order from that block down to the leaves. The pack is declared with
// auto, so each step may have a different member type.
template <auto... Path> using InArpeggio = Place<CoreNode<&CoreModel::arpeggio>, Path...>;
template <auto... Path> using InSystem = Place<CoreNode<&CoreModel::system>, Path...>;
template <auto... Path> using InMaster = Place<CoreNode<&CoreModel::master>, Path...>;
template <auto... Path> using InRemote = Place<CoreNode<&CoreModel::remote>, Path...>;

// --- arpeggio ---

using RecevedArpeggioCommonParam8 =
    RecevedAt<RecevedParam8, InArpeggio<&Arpeggio::common, &decltype(Arpeggio::common)::param8>>;
using RecevedArpeggioCommonParam16 =
    RecevedAt<RecevedParam16, InArpeggio<&Arpeggio::common, &decltype(Arpeggio::common)::param16>>;
using RecevedArpeggioCommonParam8ForVoiceMode = VoiceModeOnly<RecevedArpeggioCommonParam8>;
using RecevedArpeggioCommonParam16ForVoiceMode = VoiceModeOnly<RecevedArpeggioCommonParam16>;

// Takes a bare part number, unlike the finders below that get the whole address. That lets
// RecevedPartAt and its PartZero twin share one finder and differ only in the number handed in.
// Null means that the block or the part could not be reached.
ArpeggioParameterModel::PartNode* arpeggioPart(AssistantAccess* assistant, unsigned char part)
{
    ArpeggioParameterModel* arpeggio = assistant->getCoreModel().arpeggio();
    // The block is tested before its parts are touched, because the lookup goes through that
    // pointer.
    return arpeggio == nullptr ? nullptr : arpeggio->parts.getElement(part);
}

// The part blocks take the part from the mid byte; their voice-area twins always use part 0.
using RecevedArpeggioPartParam8 =
    RecevedPartAt<RecevedParam8, Place<FoundNode<arpeggioPart>, &Arpeggio::PartNode::param8>>;
using RecevedArpeggioPartParam16 =
    RecevedPartAt<RecevedParam16, Place<FoundNode<arpeggioPart>, &Arpeggio::PartNode::param16>>;
using RecevedArpeggioPartParam8ForVoiceMode = PartZero<RecevedArpeggioPartParam8>;
using RecevedArpeggioPartParam16ForVoiceMode = PartZero<RecevedArpeggioPartParam16>;

// --- system ---

// The number of programs of a voice bank, 0 for a bank number past the table.
unsigned short programsOfBank(unsigned char bank)
{
    // The bank comes from stored model data, so it is checked before it indexes the table; the
    // last usable bank is voiceBankSelCount - 1. Callers must treat 0 as "no program can be
    // stored" and not subtract from it.
    return bank < voiceBankSelCount ? voiceProgramNumberSum[bank] : 0;
}

// Writes most system leaves through the base class and takes over only two kinds: a byte that
// carries several switches, and program numbers whose limit depends on a bank held in the
// neighbouring leaf.
class RecevedSystemParam8
    : public RecevedAt<RecevedParam8, InSystem<&System::system, &decltype(System::system)::param8>>
{
public:
    using RecevedAt::RecevedAt;

protected:
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        const unsigned char d0 = data[0];
        switch (index())
        {
        // One data byte feeds leaves 16, 17 and 18 from bits 0, 1 and 2. With d0 = 0x05, leaves 16
        // and 18 get a set switch and leaf 17 a clear one.
        case 16: // 1A: panel lock of all, transpose, numbers 1-16
            // The leading leaves of a shared byte go through writePackedLeaf and the last one
            // through writeLeaf, the same split that writeBits makes for the master zone. A leaf
            // added here must keep that order.
            writePackedLeaf<unsigned char>(assistant, target, convertSwitch(d0, 0x01), 16);
            writePackedLeaf<unsigned char>(assistant, target, convertSwitch(d0, 0x02), 17);
            writeLeaf<unsigned char>(target, convertSwitch(d0, 0x04), 18);
            return JOB::Result_Success;
        // Leaves 40, 43 and 47 each have their bank in the leaf just before, so 39, 42 and 46. The
        // limit is taken from the bank stored at this moment, so a sender has to write the bank
        // first for the program to be held to the right count.
        case 40: // performance-creator programs: kept below their bank's program count
        case 43:
        case 47:
        {
            const unsigned short bankLeaf = static_cast<unsigned short>(index() - 1);
            // The current element is moved to the bank leaf before the read, so that the element
            // and the index passed to get agree.
            target.currentElement = bankLeaf;
            // Starts at 0 because the result of get is dropped: if the read leaves the variable
            // untouched, the limit is that of bank 0.
            unsigned char bank = 0;
            (void)target.get(bank, bankLeaf, false);
            const unsigned short programs = programsOfBank(bank);
            // Has to come before the clamp. With a count of 0, programs - 1 would be -1, which the
            // cast turns into 255.
            if (programs == 0)
                return JOB::Result_DoNothing;
            // A number past the end becomes the last program: with 100 programs, 99 stays 99 and
            // 120 becomes 99. The cast loses nothing, since this branch is reached only when
            // programs is not above d0, so programs - 1 is at most 254.
            writeLeaf<unsigned char>(target, d0 < programs ? d0 : static_cast<unsigned char>(programs - 1),
                                     index());
            return JOB::Result_Success;
        }
        // Includes leaves 17 and 18 when they are addressed by themselves: only index 16 is
        // unpacked.
        default:
            return RecevedParam8::write(assistant, target, data);
        }
    }
};

// Master tune: four data bytes, one nibble each, most significant first.
class RecevedSystemParam16
    : public RecevedAt<RecevedParam16, InSystem<&System::system, &decltype(System::system)::param16>>
{
public:
    using RecevedAt::RecevedAt;

protected:
    // Joins the nibbles first and writes the leaf once, so no half-built tune value reaches the
    // model.
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        // The join reads data[0] to data[3], so it runs only for a receiver built with exactly
        // four data bytes; other sizes take the base class path.
        if (dataSize() != 4)
            return RecevedParam16::write(assistant, target, data);
        // Each byte gives four bits, so the result fills 16 bits exactly and cannot overflow. The
        // bytes 00 04 0A 01 give 0x04A1, which is 1185.
        const unsigned short value =
            static_cast<unsigned short>((convertSub4Bit(data[0]) << 12) | (convertSub4Bit(data[1]) << 8) |
                                        (convertSub4Bit(data[2]) << 4) | convertSub4Bit(data[3]));
        writeLeaf<unsigned short>(target, value, index());
        return JOB::Result_Success;
    }
};

// Returns the part's param8 leaves themselves, so the Place built on this finder needs no further
// member step. The unnamed flag is part of the finder signature and is not used.
auto* systemAudioInPart(AssistantAccess* assistant, const unsigned char* address, bool)
{
    SystemParameterModel* system = assistant->getCoreModel().system();
    // The part number is worked out from the mid byte with 0x40 as the first byte of the range.
    auto* part = system == nullptr
                     ? nullptr
                     : system->audioInputParts.getElement(SysExLowBase::getPartIndx(address[1], 0x40));
    // The null test is needed because taking the address of a member through a null part would not
    // give a null pointer, and the caller could no longer tell that nothing was found.
    return part == nullptr ? nullptr : &part->param8;
}
using RecevedSystemAudioInPartParam8 = RecevedAt<RecevedParam8, Place<FoundNode<systemAudioInPart>>>;

// Both insertion receivers share this template and differ only in the element of adInsertion they
// reach: 0 for A and 1 for B.
template <unsigned short Block>
using RecevedSystemInsertionParam16 =
    RecevedAt<RecevedEffectParam16,
              Place<BlockOf<InSystem<&System::adInsertion>, Block>, &BlockNode::param16>>;
using RecevedSystemInsertionAParam16 = RecevedSystemInsertionParam16<0>;
using RecevedSystemInsertionBParam16 = RecevedSystemInsertionParam16<1>;

using RecevedSystemMasterEqParam8 =
    RecevedAt<RecevedParam8, InSystem<&System::masterEq, &decltype(System::masterEq)::param8>>;
using RecevedSystemMasterEffParam16 =
    RecevedAt<RecevedEffectParam16,
              InSystem<&System::masterEffect, &decltype(System::masterEffect)::param16>>;
using RecevedSystemMasterEffParam8 =
    RecevedAt<RecevedParam8, InSystem<&System::masterEffect, &decltype(System::masterEffect)::param8>>;
using RecevedSystemSeqSetupParam8 =
    RecevedAt<RecevedParam8, InSystem<&System::sequencer, &decltype(System::sequencer)::param8>>;
using RecevedSystemRemoteParam8 =
    RecevedAt<RecevedParam8, InSystem<&System::remote, &decltype(System::remote)::param8>>;

// A micro tuning; its parameters stand from mid byte 30, its name from 50.
template <unsigned char First>
auto* microTuning(AssistantAccess* assistant, const unsigned char* address, bool)
{
    // First is a template argument because the same tunings are reached through two address
    // ranges: 0x30 for the parameters and 0x50 for the name. Each range counts from its own first
    // byte and both end in the same microTunings elements.
    SystemParameterModel* system = assistant->getCoreModel().system();
    return system == nullptr ? nullptr
                             : system->microTunings.getElement(SysExLowBase::getPartIndx(address[1], First));
}
using MicroTuningNode = std::remove_pointer_t<decltype(microTuning<0x30>(nullptr, nullptr, false))>;
using RecevedSystemMicroTuningParam8 =
    RecevedAt<RecevedParam8, Place<FoundNode<microTuning<0x30>>, &MicroTuningNode::param8>>;
using RecevedMicroTuningName =
    RecevedNameAt<Place<FoundNode<microTuning<0x50>>, &MicroTuningNode::name>, 20, false, false>;

// Returns the whole node, since the name and the parameters of a quick setup share the one address
// range from 0x60. The aliases below pick the member.
SystemParameterModel::QuickSetupNode* quickSetup(AssistantAccess* assistant, const unsigned char* address,
                                                 bool)
{
    SystemParameterModel* system = assistant->getCoreModel().system();
    return system == nullptr ? nullptr
                             : system->quickSetups.getElement(SysExLowBase::getPartIndx(address[1], 0x60));
}
using RecevedQuickSetupName =
    RecevedNameAt<Place<FoundNode<quickSetup>, &System::QuickSetupNode::name>, 8, false, false>;
using RecevedSystemQuickSetupParam8 =
    RecevedAt<RecevedParam8, Place<FoundNode<quickSetup>, &System::QuickSetupNode::param8>>;

// --- master ---

using RecevedMasterCommonName =
    RecevedNameAt<InMaster<&Master::common, &decltype(Master::common)::nameLeaf>, 20, true, false>;

using RecevedMasterCommonParam8 =
    RecevedCommonParam8<InMaster<&Master::common, &decltype(Master::common)::param8>, 5, 5, 6>;

// A packed zone byte: leaf and the bit that carries it (0xFF: the low nibble).
struct ZoneBit
{
    // The number of the leaf in the zone's param8, not an offset from the first leaf of the packed
    // byte.
    unsigned short leaf;
    // A bit position, not a mask; writeBits does the shift. 0xFF can stand for the nibble because
    // no bit of a byte has that position.
    unsigned char bit;
};

// Uses the mid byte directly as the zone number, with no first byte taken off as in the other
// finders. It hands out the leaves and not the zone, so a missing zone is turned into null before
// the member is reached.
auto* masterZone(AssistantAccess* assistant, const unsigned char* address, bool)
{
    MasterParameterModel* master = assistant->getCoreModel().master();
    auto* zone = master == nullptr ? nullptr : master->zone.getElement(address[1]);
    return zone == nullptr ? nullptr : &zone->param8;
}

// Spreads four packed bytes over the zone's leaves. The receiver's index names the first leaf of a
// group, and the tables in write say which bit goes to which leaf.
class RecevedMasterZoneParam8 : public RecevedAt<RecevedParam8, Place<FoundNode<masterZone>>>
{
public:
    using RecevedAt::RecevedAt;

protected:
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        // The low nibble fills leaf 0, so the two switches start at bit 4. The byte 0x23 gives 3
        // to leaf 0, a clear switch to leaf 1 and a set one to leaf 2.
        static constexpr ZoneBit channel[] = {{0, 0xFF}, {1, 4}, {2, 5}};
        // The leaves do not follow the bit order here: bit 2 belongs to leaf 16, while bits 3 and
        // 4 belong to leaves 14 and 15. The byte 0x04 therefore sets leaf 16 alone.
        static constexpr ZoneBit transmit1[] = {{12, 0}, {13, 1}, {14, 3}, {15, 4}, {16, 2}};
        // The leaf is 17 plus the bit. Bit 7 has no entry, as a MIDI data byte carries seven bits.
        static constexpr ZoneBit transmit2[] = {{17, 0}, {18, 1}, {19, 2}, {20, 3},
                                                {21, 4}, {22, 5}, {23, 6}};
        // The leaf is 24 plus the bit, up to leaf 30 for bit 6.
        static constexpr ZoneBit transmit3[] = {{24, 0}, {25, 1}, {26, 2}, {27, 3},
                                                {28, 4}, {29, 5}, {30, 6}};
        // Only the first leaf of each group unpacks. An index inside a group, such as 13, falls to
        // the default and is written as a plain byte.
        switch (index())
        {
        case 0:
            // The array is passed as a pointer, so its length is lost and the count given here
            // must match the table, in this case and in the three below.
            return writeBits(assistant, target, data[0], channel, 3);
        case 12:
            return writeBits(assistant, target, data[0], transmit1, 5);
        case 17:
            return writeBits(assistant, target, data[0], transmit2, 7);
        case 24:
            return writeBits(assistant, target, data[0], transmit3, 7);
        default:
            return RecevedParam8::write(assistant, target, data);
        }
    }

private:
    // Walks one bit table and writes a leaf for each entry, all from the same data byte. It
    // reports success whatever the single writes do.
    static unsigned int writeBits(AssistantAccess* assistant, Leaves& target, unsigned char d0,
                                  const ZoneBit* bits, unsigned short count)
    {
        for (unsigned short i = 0; i < count; ++i)
        {
            // The 0xFF mark is tested before the shift, because shifting by 255 would be
            // undefined.
            const unsigned char value =
                bits[i].bit == 0xFF ? convertSub4Bit(d0)
                                    : convertSwitch(d0, static_cast<unsigned char>(1u << bits[i].bit));
            // Only the last entry goes through writeLeaf, so the order of the tables decides which
            // leaf ends the group.
            if (i + 1 < count)
                writePackedLeaf<unsigned char>(assistant, target, value, bits[i].leaf);
            else
                writeLeaf<unsigned char>(target, value, bits[i].leaf);
        }
        return JOB::Result_Success;
    }
};

// --- remote ---

RemoteParameterModel::ControllerNode* remoteController(AssistantAccess* assistant,
                                                       const unsigned char* address, bool)
{
    RemoteParameterModel* remote = assistant->getCoreModel().remote();
    // The controllers count from mid byte 0x10. This finder is also called directly by the
    // parameter id receiver, which passes false for the unused flag.
    return remote == nullptr ? nullptr
                             : remote->controllers.getElement(SysExLowBase::getPartIndx(address[1], 0x10));
}

using RecevedRemoteCommonTemplateName =
    RecevedNameAt<InRemote<&Remote::common, &decltype(Remote::common)::templateName>, 13, true, true>;
using RecevedRemoteCommonVSTiName =
    RecevedNameAt<InRemote<&Remote::common, &decltype(Remote::common)::vstiName>, 12, true, true>;
using RecevedRemoteCommonParam8 =
    RecevedAt<RecevedParam8, InRemote<&Remote::common, &decltype(Remote::common)::param8>>;
using RecevedRemoteControllerParameterName =
    RecevedNameAt<Place<FoundNode<remoteController>, &Remote::ControllerNode::parameterName>, 15, false,
                  true>;
using RecevedRemoteControllerParam8 =
    RecevedAt<RecevedParam8, Place<FoundNode<remoteController>, &Remote::ControllerNode::param8>>;

// The controller's parameter id: nine data bytes of text, ending at the first zero byte.
class RecevedRemoteControllerParameterId : public SysExLowBase
{
public:
    using SysExLowBase::SysExLowBase;
    // Counts the text bytes only; the buffers below add one for the closing zero.
    static constexpr unsigned int idLength = 9;

    // Checks the length through dataSize(), not through the unnamed last argument.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address, false);
        // The loop may read all nine bytes, so a receiver built for fewer does nothing.
        if (controller == nullptr || dataSize() < idLength)
            return JOB::Result_DoNothing;
        // Zero-filled, so the text is closed in both cases: an early zero byte stops the copy, and
        // nine non-zero bytes leave text[9] untouched.
        char text[idLength + 1] = {};
        for (unsigned int i = 0; i < idLength && data[i] != 0; ++i)
            text[i] = static_cast<char>(data[i]);
        (void)controller->parameterId.setText(text, true);
        return JOB::Result_Success;
    }

    // Writing the id back under the request's group makes its send updater send it.
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address, false);
        if (controller == nullptr)
            return JOB::Result_DoNothing;
        // Cleared before the read, so if the read stores nothing, an empty id is written back.
        char stored[idLength + 1] = {};
        (void)controller->parameterId.getFromServer(stored, ModelSrv::ModelPartIndex_All,
                                                    controller->parameterId.getRoot(), false);
        char text[idLength + 1] = {};
        // strnlen stops at nine, so the copy cannot reach the last element of text and the closing
        // zero stays.
        std::memcpy(text, stored, strnlen(stored, idLength));
        (void)controller->parameterId.setText(text, true);
        return JOB::Result_Success;
    }
};

} // namespace system_receivers
using system_receivers::RecevedArpeggioCommonParam16;
using system_receivers::RecevedArpeggioCommonParam16ForVoiceMode;
using system_receivers::RecevedArpeggioCommonParam8;
using system_receivers::RecevedArpeggioCommonParam8ForVoiceMode;
using system_receivers::RecevedArpeggioPartParam16;
using system_receivers::RecevedArpeggioPartParam16ForVoiceMode;
using system_receivers::RecevedArpeggioPartParam8;
using system_receivers::RecevedArpeggioPartParam8ForVoiceMode;
using system_receivers::RecevedMasterCommonName;
using system_receivers::RecevedMasterCommonParam8;
using system_receivers::RecevedMasterZoneParam8;
using system_receivers::RecevedMicroTuningName;
using system_receivers::RecevedQuickSetupName;
using system_receivers::RecevedRemoteCommonParam8;
using system_receivers::RecevedRemoteCommonTemplateName;
using system_receivers::RecevedRemoteCommonVSTiName;
using system_receivers::RecevedRemoteControllerParam8;
using system_receivers::RecevedRemoteControllerParameterId;
using system_receivers::RecevedRemoteControllerParameterName;
using system_receivers::RecevedSystemAudioInPartParam8;
using system_receivers::RecevedSystemInsertionAParam16;
using system_receivers::RecevedSystemInsertionBParam16;
using system_receivers::RecevedSystemMasterEffParam16;
using system_receivers::RecevedSystemMasterEffParam8;
using system_receivers::RecevedSystemMasterEqParam8;
using system_receivers::RecevedSystemMicroTuningParam8;
using system_receivers::RecevedSystemParam16;
using system_receivers::RecevedSystemParam8;
using system_receivers::RecevedSystemQuickSetupParam8;
using system_receivers::RecevedSystemRemoteParam8;
using system_receivers::RecevedSystemSeqSetupParam8;

// Defines one factory function per receiver, for example newRecevedSystemParam8. The name is
// pasted onto "new", so it must be a plain identifier; the using declarations above provide that.
// The object comes from new and is returned as a bare pointer, so the caller takes it over.
#define TARNLOW_DEFINE_RECEIVER_FACTORY(name)                                                                \
    MIDIBase* new##name(unsigned short index, unsigned char dataSize)                                        \
    {                                                                                                        \
        return new name(index, dataSize);                                                                    \
    }
// Each line expands to a whole function definition and so needs no semicolon. A new receiver needs
// both a using declaration above and a line here.
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemAudioInPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemInsertionAParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemInsertionBParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEqParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEffParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEffParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMicroTuningParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMicroTuningName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedQuickSetupName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemQuickSetupParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemSeqSetupParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemRemoteParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterCommonName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterZoneParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonTemplateName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonVSTiName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParameterId)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParameterName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParam8)
#undef TARNLOW_DEFINE_RECEIVER_FACTORY

} // namespace CMA
