#pragma once
// The clipboard payload of page copy and paste: a parameter list (named-address text -> int or text value)
// with the voice mode and voice type of the copy, in 32-bit words of the host's byte order:
//   voice-mode word (1 voice mode, 0 multi mode), voice-type word (0 normal voice, else drum voice),
//   entry count (signed), then per entry: value type (2 integer, 10 text), key length, the key's 8-bit
//   characters, then an integer value or a text length and its 8-bit characters.
// The reader trusts nothing in the data: a payload under 12 bytes is no payload, the count is capped at what
// the bytes left could hold, every length is checked against the bytes left, and reading stops at the first
// entry that does not fit. An entry of another type ends after its key and is skipped. Pure functions.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

class QMimeData;

namespace PageClipboard
{

using ParameterList = QHash<QString, QVariant>;

// The types, one per kind of selection of the part tree.
extern const char* const PartCommonMimeSignature;
extern const char* const PartCommonGeneralMimeSignature;
extern const char* const PartCommonArpeggiatorMimeSignature;
extern const char* const PartCommonControlSetMimeSignature;
extern const char* const PartCommonLFOMimeSignature;
extern const char* const PartCommonEffectMimeSignature;
extern const char* const PartElementMimeSignature;
extern const char* const PartElementOscillatorPitchMimeSignature;
extern const char* const PartElementFilterTypeFEGMimeSignature;
extern const char* const PartElementFilterScaleMimeSignature;
extern const char* const PartElementAmplitudeLevelPanAEGMimeSignature;
extern const char* const PartElementAmplitudeScaleMimeSignature;
extern const char* const PartElementLFOEQMimeSignature;
extern const char* const PartElementAllMimeSignature;

// The type of a selection of the part tree (copy scope 0 whole part common, 1 a part-common page, 2 whole
// element, 3 an element page, 4 all elements; the tree's page indexes), or null when it has none.
const char* mimeTypeFor(int copyScope, int partCommonEditor, int elementEditor, int filterEditor,
                        int amplitudeEditor, bool drumVoice);

// The payload of the list; empty when no entry could be written (an empty list, or values of other types).
QByteArray writePayload(const ParameterList& list, bool voiceMode, int voiceType);

struct Payload
{
    // False for data under 12 bytes.
    bool valid = false;
    bool voiceMode = false;
    std::int32_t voiceType = 0;
    ParameterList list;
};
Payload readPayload(const QByteArray& data);

// The data holds a payload under the type whose voice type fits the current part's.
bool isEnableMimeData(const QMimeData* data, const char* type, bool drumVoice);
// The list under the type (empty when there is none); modeDiffers tells whether the copy was made in the
// other mode than voiceModeNow.
ParameterList parseMimeData(const QMimeData* data, const char* type, bool voiceModeNow, bool* modeDiffers);

} // namespace PageClipboard
