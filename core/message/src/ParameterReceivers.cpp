// Receivers of the multi, performance and voice blocks.

#include <cstring>

#include "Receivers.h"
#include "cma/MultiModelTables.h"

namespace CMA
{

// --- names ---

bool RecevedName::readText(ModelSrv::ModelPart* leaf, char* buffer)
{
    // The memory size counts the terminator, so a field of length_ characters needs a leaf of at
    // least length_ + 1 bytes. With a length of 20, sizes 21 to 64 pass. The upper limit is the
    // 64-byte buffer both callers pass in, so raising it means enlarging those buffers too.
    const unsigned int size = leaf->getMemorySize(ModelSrv::ModelPartIndex_All);
    if (size == 0 || size > 64 || length_ >= size)
        return false;
    (void)leaf->getFromServer(buffer, ModelSrv::ModelPartIndex_All, leaf->getRoot(), false);
    // The last byte is forced to zero whatever the server delivered, so the text always ends
    // inside the buffer.
    buffer[size - 1] = 0;
    return true;
}

// Changes one character by read, modify and write: the whole text is fetched, the character at
// index() is replaced, and the whole text is stored again. The leaf has no access by single
// character here, so a name of 20 characters takes 20 such messages.
unsigned int RecevedName::parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                          const unsigned char* data, unsigned int)
{
    ModelSrv::ModelPart* leaf = text(assistant, address);
    char name[64] = {};
    // The order of the tests matters: readText dereferences the leaf, so the null test must come
    // first. The range test keeps index() inside the field, and readText has then made sure that
    // the field fits the buffer.
    if (leaf == nullptr || index() >= length_ || !readText(leaf, name))
        return JOB::Result_DoNothing;
    char character = static_cast<char>(data[0]);
    if (colonToSpace_ && character == ':')
        character = ' ';
    // The colon has been replaced before this store, so the text written back never receives one
    // from this message when colonToSpace_ is set.
    name[index()] = character;
    // Only the text up to the first zero, and at most length_ characters, is copied into a zeroed
    // buffer, so no stale bytes follow it. Storing 0 at position 3 of "Piano" therefore leaves
    // "Pia". A character stored beyond the end of the text is cut off as well: with "AB" and index
    // 5, the zero at position 2 ends the copy.
    char written[64] = {};
    std::memcpy(written, name, strnlen(name, length_));
    (void)leaf->setToServer(written, ModelSrv::ModelPartIndex_All, leaf->getRoot(), true);
    return JOB::Result_Success;
}

// Answers with the one character at index(), under the same checks as a change, so a position that
// cannot be changed gets no reply either. The reply repeats the three address bytes of the
// request.
unsigned int RecevedName::request(AssistantAccess* assistant, const unsigned char* address)
{
    // A missing leaf, a position outside the field or an unreadable text ends the request before
    // anything is sent.
    ModelSrv::ModelPart* leaf = text(assistant, address);
    char name[64] = {};
    if (leaf == nullptr || index() >= length_ || !readText(leaf, name))
        return JOB::Result_DoNothing;
    // Past the end of the text every position answers 0.
    const unsigned char character =
        index() < strnlen(name, length_) ? static_cast<unsigned char>(name[index()]) & 0x7F : 0;
    // The mask above keeps the character within seven bits, because a MIDI data byte must have its
    // top bit clear. The port flag changes only where the reply goes, not its content.
    SendMessageTools& tools = assistant->getSendTools();
    if (remotePort_)
        tools.sendSysExToRemotePort(address[0], address[1], address[2], character);
    else
        tools.sendSysEx(address[0], address[1], address[2], character);
    return JOB::Result_Success;
}

namespace parameter_receivers
{

using Multi = MultiParameterModel;
using Voice = VoiceParameterModel;
// Puts the step from the core model to its multi in front of a path, so the aliases below name
// only the members beneath the multi.
template <auto... Path> using InMulti = Place<CoreNode<&CoreModel::multi>, Path...>;

// The result can be null, and the callers in this namespace test it before use.
MultiParameterModel* multiModel(AssistantAccess* assistant)
{
    return assistant->getCoreModel().multi();
}

// The multi's common, effect and master blocks: one place each.
using RecevedMultiCommonName =
    RecevedNameAt<InMulti<&Multi::common, &decltype(Multi::common)::name>, 20, true, false>;

using RecevedMultiCommonParam8 =
    RecevedCommonParam8<InMulti<&Multi::common, &decltype(Multi::common)::param8>, 2, 2, 33>;

using RecevedMultiReverbParam8 =
    RecevedAt<RecevedParam8, InMulti<&Multi::reverb, &decltype(Multi::reverb)::param8>>;
using RecevedMultiReverbParam16 =
    RecevedAt<RecevedEffectParam16, InMulti<&Multi::reverb, &decltype(Multi::reverb)::param16>>;
using RecevedMultiChorusParam8 =
    RecevedAt<RecevedParam8, InMulti<&Multi::chorus, &decltype(Multi::chorus)::param8>>;
using RecevedMultiChorusParam16 =
    RecevedAt<RecevedEffectParam16, InMulti<&Multi::chorus, &decltype(Multi::chorus)::param16>>;
using RecevedMultiMasterEqParam8 =
    RecevedAt<RecevedParam8, InMulti<&Multi::masterEq, &decltype(Multi::masterEq)::param8>>;
using RecevedMultiMasterEffParam8 =
    RecevedAt<RecevedParam8, InMulti<&Multi::masterEffect, &decltype(Multi::masterEffect)::param8>>;
using RecevedMultiMasterEffParam16 =
    RecevedAt<RecevedEffectParam16, InMulti<&Multi::masterEffect, &decltype(Multi::masterEffect)::param16>>;

using RecevedMultiReverbParam8ForVoiceMode = VoiceModeOnly<RecevedMultiReverbParam8>;
using RecevedMultiReverbParam16ForVoiceMode = VoiceModeOnly<RecevedMultiReverbParam16>;
using RecevedMultiChorusParam8ForVoiceMode = VoiceModeOnly<RecevedMultiChorusParam8>;
using RecevedMultiChorusParam16ForVoiceMode = VoiceModeOnly<RecevedMultiChorusParam16>;

// The A/D insertion blocks A (0) and B (1) of the multi.
template <unsigned short Block>
using RecevedMultiInsertionParam16 =
    RecevedAt<RecevedEffectParam16, Place<BlockOf<InMulti<&Multi::adInsertion>, Block>, &BlockNode::param16>>;
using RecevedMultiInsertionAParam16 = RecevedMultiInsertionParam16<0>;
using RecevedMultiInsertionBParam16 = RecevedMultiInsertionParam16<1>;

// Turns a part number into its node and passes a missing multi on as null, so callers need only
// one test for both cases.
MultiParameterModel::PartNode* multiPart(AssistantAccess* assistant, unsigned char part)
{
    MultiParameterModel* multi = multiModel(assistant);
    return multi == nullptr ? nullptr : multi->part(part);
}

// The part blocks: the part's node found from the part number.
template <auto... Path> using InMultiPart = Place<FoundNode<multiPart>, Path...>;

// Bank and program of a part: a bank byte is only remembered; the program number applies the remembered
// pair when it is a voice bank, and is kept below the program count of the part's bank.
class RecevedMultiPartVoice : public RecevedPartAt<RecevedParam8, InMultiPart<&Multi::PartNode::voice>>
{
public:
    using RecevedPartAt::RecevedPartAt;

    // Index 0 holds back the upper bank byte, index 1 the lower one, and index 2 applies them with
    // the program number. Nothing in the model changes until index 2 arrives, so a sender has to
    // give the bank bytes before the program.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int) override
    {
        MultiParameterModel::PartNode* part = multiPart(assistant, address[1]);
        if (part == nullptr)
            return JOB::Result_DoNothing;
        // The pending bank bytes belong to the part number in address[1], the same number that
        // selected the node, so bank messages for different parts do not mix.
        BankSelectManagementTool& tool = assistant->getSysExBankSelectTools(address[1]);
        // The tool decides whether it takes the byte, and a refusal is reported as nothing done.
        if (index() == 0)
            return tool.setMsb(data[0]) ? JOB::Result_Success : JOB::Result_DoNothing;
        if (index() == 1)
            return tool.setLsb(data[0]) ? JOB::Result_Success : JOB::Result_DoNothing;
        if (index() != 2)
            return JOB::Result_DoNothing;
        // The part's stored bank is the starting point, and each pending byte replaces its half.
        // If the part holds 63 and 2 and only a lower byte of 5 is pending, the pair to check is
        // 63 and 5.
        unsigned char msb = 0;
        unsigned char lsb = 0;
        (void)part->voice.get(msb, 0, false);
        (void)part->voice.get(lsb, 1, false);
        if (tool.isMsbEffective())
            msb = tool.getMsb();
        if (tool.isLsbEffective())
            lsb = tool.getLsb();
        // Both halves are written together or not at all, so a refused pair leaves the stored bank
        // as it was.
        if (MultiParameterModel::checkBankSelect(msb, lsb, true))
        {
            writeLeaf<unsigned char>(part->voice, msb, 0);
            writeLeaf<unsigned char>(part->voice, lsb, 1);
        }
        // The pending bytes are dropped whether or not the pair was accepted, so they cannot
        // affect a later program change. The bank is then read again from the part, because msb
        // and lsb may still hold a refused pair, and the program limit must come from the bank
        // really in force.
        tool.reset();
        (void)part->voice.get(msb, 0, false);
        (void)part->voice.get(lsb, 1, false);
        unsigned short bank = 0;
        unsigned short count = 0;
        // When the bank has no entry in the program table, the program stays unchanged but the
        // result is still success, since the message was handled and the bank may already have
        // been written. The comparison with voiceBankSelCount guards the table access below.
        if (!MultiParameterModel::getBankSelectIndx(msb, lsb, bank, count, true) || bank >= voiceBankSelCount)
            return JOB::Result_Success;
        // The program is limited to the last one in the bank: with 100 programs, a received 120
        // becomes 99 and a received 99 stays. A bank with no programs gives 0, which avoids
        // wrapping below zero.
        const unsigned short programs = voiceProgramNumberSum[bank];
        const unsigned char program =
            data[0] < programs ? data[0] : static_cast<unsigned char>(programs == 0 ? 0 : programs - 1);
        writeLeaf<unsigned char>(part->voice, program, 2);
        return JOB::Result_Success;
    }
};

// Part parameters. Packed: 11 detune (two nibbles), 20-22 receive switches, and 4D (common block) the
// insertion switches of all parts and of audio-input part 0.
class RecevedMultiPartParam8 : public RecevedPartAt<RecevedParam8, InMultiPart<&Multi::PartNode::param8>>
{
public:
    using RecevedPartAt::RecevedPartAt;

    // The insertion switches are taken out here rather than in write(), because write() is handed
    // the leaves of a single part while this message sets all sixteen. Every other index takes the
    // base class route.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        if (index() != insertionSwitch)
            return RecevedParam8::parameterChange(assistant, address, data, dataLength);
        MultiParameterModel* multi = multiModel(assistant);
        // The highest byte read below is data[3], hence the minimum of four.
        if (multi == nullptr || dataSize() < 4)
            return JOB::Result_DoNothing;
        // Each data byte carries seven switches, with the lowest parts in the last byte. Parts 0
        // to 6 use data[3], parts 7 to 13 use data[2], and parts 14 and 15 use bits 0 and 1 of
        // data[1]. Part 9, for example, is bit 2 (0x04) of data[2].
        for (unsigned char p = 0; p < 16; ++p)
        {
            MultiParameterModel::PartNode* part = multi->part(p);
            // A missing part is skipped without shifting the bits of the others, since the bit
            // comes from the part number.
            if (part == nullptr)
                continue;
            unsigned char on;
            if (p < 7)
                on = convertSwitch(data[3], static_cast<unsigned char>(1u << p));
            else if (p < 14)
                on = convertSwitch(data[2], static_cast<unsigned char>(1u << (p - 7)));
            else
                on = convertSwitch(data[1], static_cast<unsigned char>(1u << (p - 14)));
            writePackedLeaf<unsigned char>(assistant, part->param8, on, insertionSwitch);
        }
        // Bit 5 of data[1], above the two bits used for parts 14 and 15, belongs to the audio
        // input. Its switch is leaf 7 of that node, not leaf 54 as in the parts.
        MultiParameterModel::AudioInputPartNode* audio = multi->audioInputPart(0);
        if (audio != nullptr)
            writeLeaf<unsigned char>(audio->param8, convertSwitch(data[1], 0x20), 7);
        return JOB::Result_Success;
    }

protected:
    // These are leaf positions in param8, in decimal, and not the hexadecimal addresses named
    // above the class. For a packed group the value is the first leaf of the group.
    static constexpr unsigned short detune = 13;
    static constexpr unsigned short receiveSwitch1 = 24;
    // Follows directly on the five leaves 24 to 28 of the first group.
    static constexpr unsigned short receiveSwitch2 = 29;
    // Follows directly on the six leaves 29 to 34 of the second group; the third group covers 35
    // to 41.
    static constexpr unsigned short receiveSwitch3 = 35;
    static constexpr unsigned short insertionSwitch = 54;

    // Spreads one message over the leaves it packs. In the three switch groups, all leaves but the
    // last go through writePackedLeaf and the last through writeLeaf, so changing the size of a
    // group also means moving that boundary. Indexes without packing fall through to the base
    // class.
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        const unsigned char d0 = data[0];
        switch (index())
        {
        case detune:
            if (dataSize() < 2)
                return JOB::Result_DoNothing;
            // The first byte gives the upper half and the second the lower half: nibbles 8 and 3
            // are stored as 0x83.
            writeLeaf<unsigned char>(
                target, static_cast<unsigned char>((convertSub4Bit(d0) << 4) | convertSub4Bit(data[1])),
                detune);
            return JOB::Result_Success;
        case receiveSwitch1:
        {
            // Bits 2 to 6; the performance always receives bank select and program change.
            const bool performance = assistant->isStatePerformance();
            // Leaf 24 takes bit 2 (0x04) and leaf 28 takes bit 6 (0x40). Bits 0 and 1 are not
            // read.
            for (unsigned short i = 0; i < 5; ++i)
            {
                const unsigned short leaf = static_cast<unsigned short>(receiveSwitch1 + i);
                unsigned char on = convertSwitch(d0, static_cast<unsigned char>(1u << (i + 2)));
                // Leaves 25 and 26 correspond to bits 3 and 4. In a performance they are set to 1
                // even if the sender cleared those bits.
                if (performance && (leaf == 25 || leaf == 26))
                    on = 1;
                if (i < 4)
                    writePackedLeaf<unsigned char>(assistant, target, on, leaf);
                else
                    writeLeaf<unsigned char>(target, on, leaf);
            }
            return JOB::Result_Success;
        }
        case receiveSwitch2:
        {
            // Bits 0 to 3, 5 and 6 (bit 4 is not read); the performance always receives pan.
            static constexpr unsigned char bits[6] = {0, 1, 2, 3, 5, 6};
            const bool performance = assistant->isStatePerformance();
            // The table is needed because the bits have a gap while the leaves do not: leaf 32
            // takes bit 3, leaf 33 takes bit 5 and leaf 34 takes bit 6.
            for (unsigned short i = 0; i < 6; ++i)
            {
                const unsigned short leaf = static_cast<unsigned short>(receiveSwitch2 + i);
                unsigned char on = convertSwitch(d0, static_cast<unsigned char>(1u << bits[i]));
                // Leaf 30 is the one fed by bit 1, so a performance ignores that bit.
                if (performance && leaf == 30)
                    on = 1;
                if (i < 5)
                    writePackedLeaf<unsigned char>(assistant, target, on, leaf);
                else
                    writeLeaf<unsigned char>(target, on, leaf);
            }
            return JOB::Result_Success;
        }
        // All seven bits are used in order, bit 0 for leaf 35 up to bit 6 for leaf 41, and no leaf
        // is forced on for a performance.
        case receiveSwitch3:
            for (unsigned short i = 0; i < 7; ++i)
            {
                const unsigned short leaf = static_cast<unsigned short>(receiveSwitch3 + i);
                const unsigned char on = convertSwitch(d0, static_cast<unsigned char>(1u << i));
                if (i < 6)
                    writePackedLeaf<unsigned char>(assistant, target, on, leaf);
                else
                    writeLeaf<unsigned char>(target, on, leaf);
            }
            return JOB::Result_Success;
        default:
            // Called with the class name so that the base version runs; a plain call to write()
            // would come back to this override.
            return RecevedParam8::write(assistant, target, data);
        }
    }
};

// Part EQ; the voice-area addresses always write part 0.
using RecevedMultiPartEqParam8 =
    RecevedPartAt<RecevedParam8, InMultiPart<&Multi::PartNode::eq, &decltype(Multi::PartNode::eq)::param8>>;
using RecevedMultiPartEqParam8ForVoiceMode = PartZero<RecevedMultiPartEqParam8>;

// Finds the audio-input part from the address. The part index is worked out from address[1] with
// 0x40 as the base, unlike multiPart, which takes the part number directly. The unnamed flag is
// ignored because changes and requests use the same node.
MultiParameterModel::AudioInputPartNode* multiAudioInPart(AssistantAccess* assistant,
                                                          const unsigned char* address, bool)
{
    MultiParameterModel* multi = assistant->getCoreModel().multi();
    return multi == nullptr ? nullptr : multi->audioInputPart(SysExLowBase::getPartIndx(address[1], 0x40));
}
using RecevedMultiAudioInPartParam8 =
    RecevedAt<RecevedParam8, Place<FoundNode<multiAudioInPart>, &Multi::AudioInputPartNode::param8>>;

// --- voice ---

// The voice a change writes (part 0 for a request).
struct EditedVoice
{
    // Starting point for the voice paths. The address plays no role in choosing the voice; only
    // the request flag is passed on, so a read and a write may reach different voices.
    static VoiceParameterModel* get(AssistantAccess* assistant, const unsigned char*, bool request)
    {
        return editedVoice(assistant, request);
    }
};
// Counterpart of InMulti for paths that begin at the voice chosen by EditedVoice.
template <auto... Path> using InVoice = Place<EditedVoice, Path...>;

// A name request reads the voice a change would write.
using RecevedVoiceCommonName =
    RecevedNameAt<InVoice<&Voice::common, &decltype(Voice::common)::name>, 20, true, false>;

class RecevedVoiceCommonParam8
    : public RecevedCommonParam8<InVoice<&Voice::common, &decltype(Voice::common)::param8>, 3, 4, 3>
{
public:
    using RecevedCommonParam8::RecevedCommonParam8;

protected:
    // Handles the six leaves 40, 43, 46, 49, 52 and 55 itself and leaves the rest to the base
    // class.
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        // The controller-set destinations carry their value in the second byte.
        const unsigned short leaf = index();
        // Every third leaf from 40 to 55 matches: leaf 46 gives 6 % 3 = 0 and is taken here, while
        // leaf 47 gives 1 and goes to the base class. The size test protects the read of data[1];
        // a one-byte message for these leaves also goes to the base class.
        if (leaf >= 40 && leaf <= 55 && (leaf - 40) % 3 == 0 && dataSize() >= 2)
        {
            // The first byte is ignored, so the value stored is limited to what one byte carries.
            writeLeaf<unsigned char>(target, data[1], leaf);
            return JOB::Result_Success;
        }
        return RecevedCommonParam8::write(assistant, target, data);
    }
};

using RecevedVoiceInsertionParam8 =
    RecevedAt<RecevedParam8, InVoice<&Voice::insertion, &decltype(Voice::insertion)::param8>>;
using RecevedVoiceInsertionParam16 =
    RecevedAt<RecevedEffectParam16, InVoice<&Voice::insertion, &decltype(Voice::insertion)::param16>>;

// The block number is a template argument, so the two blocks become separate types, and each needs
// its own alias and factory.
template <unsigned short Block>
using RecevedVoiceInsertionBlockParam16 =
    RecevedAt<RecevedEffectParam16, Place<BlockOf<InVoice<&Voice::insertion>, Block>, &BlockNode::param16>>;
using RecevedVoiceInsertionAParam16 = RecevedVoiceInsertionBlockParam16<0>;
using RecevedVoiceInsertionBParam16 = RecevedVoiceInsertionBlockParam16<1>;

// Picks the voice first, by the request flag, and then the element by address[1]. A missing voice
// is passed on as null.
VoiceParameterModel::ElementNode* voiceElement(AssistantAccess* assistant, const unsigned char* address,
                                               bool request)
{
    VoiceParameterModel* voice = editedVoice(assistant, request);
    return voice == nullptr ? nullptr : voice->element(address[1]);
}

// Element (or drum key) parameters. Packed: 19 the controller-set switches, 1B the LFO-set switches, both in
// the second data byte.
class RecevedVoiceElementParam8
    : public RecevedAt<RecevedParam8, Place<FoundNode<voiceElement>, &Voice::ElementNode::param8>>
{
public:
    using RecevedAt::RecevedAt;

protected:
    // Sets a run of on/off leaves from one message when the index starts a packed group; other
    // indexes are written by the base class.
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        // The count serves both as the group size and as the sign that the index is packed. Index
        // 22 covers leaves 22 to 27 from bits 0 to 5, and index 28 covers leaves 28 to 30 from
        // bits 0 to 2.
        unsigned short count = 0;
        if (index() == 22)
            count = 6;
        else if (index() == 28)
            count = 3;
        if (count == 0)
            return RecevedParam8::write(assistant, target, data);
        // The switches are in the second byte, so a shorter message is refused before any leaf is
        // touched.
        if (dataSize() < 2)
            return JOB::Result_DoNothing;
        for (unsigned short i = 0; i < count; ++i)
        {
            const unsigned short leaf = static_cast<unsigned short>(index() + i);
            const unsigned char on = convertSwitch(data[1], static_cast<unsigned char>(1u << i));
            // Writing i + 1 < count singles out the last leaf for both group sizes: leaf 27 for
            // six switches and leaf 30 for three. As in the part receivers, that last leaf goes
            // through writeLeaf.
            if (i + 1 < count)
                writePackedLeaf<unsigned char>(assistant, target, on, leaf);
            else
                writeLeaf<unsigned char>(target, on, leaf);
        }
        return JOB::Result_Success;
    }
};

using RecevedVoiceElementParam16 =
    RecevedAt<RecevedParam16, Place<FoundNode<voiceElement>, &Voice::ElementNode::param16>>;

using RecevedVoiceAuditionParam8 =
    RecevedAt<RecevedParam8, InVoice<&Voice::audition, &decltype(Voice::audition)::param8>>;
using RecevedVoiceAuditionParam16 =
    RecevedAt<RecevedParam16, InVoice<&Voice::audition, &decltype(Voice::audition)::param16>>;

} // namespace parameter_receivers
using parameter_receivers::RecevedMultiAudioInPartParam8;
using parameter_receivers::RecevedMultiChorusParam16;
using parameter_receivers::RecevedMultiChorusParam16ForVoiceMode;
using parameter_receivers::RecevedMultiChorusParam8;
using parameter_receivers::RecevedMultiChorusParam8ForVoiceMode;
using parameter_receivers::RecevedMultiCommonName;
using parameter_receivers::RecevedMultiCommonParam8;
using parameter_receivers::RecevedMultiInsertionAParam16;
using parameter_receivers::RecevedMultiInsertionBParam16;
using parameter_receivers::RecevedMultiMasterEffParam16;
using parameter_receivers::RecevedMultiMasterEffParam8;
using parameter_receivers::RecevedMultiMasterEqParam8;
using parameter_receivers::RecevedMultiPartEqParam8;
using parameter_receivers::RecevedMultiPartEqParam8ForVoiceMode;
using parameter_receivers::RecevedMultiPartParam8;
using parameter_receivers::RecevedMultiPartVoice;
using parameter_receivers::RecevedMultiReverbParam16;
using parameter_receivers::RecevedMultiReverbParam16ForVoiceMode;
using parameter_receivers::RecevedMultiReverbParam8;
using parameter_receivers::RecevedMultiReverbParam8ForVoiceMode;
using parameter_receivers::RecevedVoiceAuditionParam16;
using parameter_receivers::RecevedVoiceAuditionParam8;
using parameter_receivers::RecevedVoiceCommonName;
using parameter_receivers::RecevedVoiceCommonParam8;
using parameter_receivers::RecevedVoiceElementParam16;
using parameter_receivers::RecevedVoiceElementParam8;
using parameter_receivers::RecevedVoiceInsertionAParam16;
using parameter_receivers::RecevedVoiceInsertionBParam16;
using parameter_receivers::RecevedVoiceInsertionParam16;
using parameter_receivers::RecevedVoiceInsertionParam8;

// Defines a function whose name is "new" joined to the receiver's name. The joining needs a single
// identifier, which is why template receivers get an alias first, and the using declarations above
// make the names visible here. All factories share one signature, and the object comes from plain
// new, so the caller takes over its ownership.
#define TARNLOW_DEFINE_RECEIVER_FACTORY(name)                                                                \
    MIDIBase* new##name(unsigned short index, unsigned char dataSize)                                        \
    {                                                                                                        \
        return new name(index, dataSize);                                                                    \
    }
// A new receiver needs both a using declaration above and a line in this list; without the line it
// has no factory function. The macro is undefined after the last entry so that it does not reach
// later code.
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiCommonName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiReverbParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiReverbParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiReverbParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiReverbParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiChorusParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiChorusParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiChorusParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiChorusParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiInsertionAParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiInsertionBParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiMasterEqParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiMasterEffParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiMasterEffParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiPartVoice)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiPartEqParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiPartEqParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMultiAudioInPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceCommonName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceInsertionParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceInsertionParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceInsertionAParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceInsertionBParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceElementParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceElementParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceAuditionParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedVoiceAuditionParam16)
#undef TARNLOW_DEFINE_RECEIVER_FACTORY

} // namespace CMA
