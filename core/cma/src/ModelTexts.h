// Display texts shared by the multi, voice, additional and system parameter tables.
//
// Each array is indexed by the stored value (or, for the value-list rows, by the position in the list) and is
// read through the parameter rows only. The arrays that follow a numeric rule are generated once while the
// library loads; the short lists are plain constant data. Nothing here is exported: the tables of the models
// are the only readers.
#pragma once

#include <cstddef>
#include <string>

namespace CMA::ModelTexts
{

// Owns a generated list of texts and the pointer array the parameter rows point to. A slot whose generator
// answers the empty string holds a null pointer, so lookups past the texts of a row find "no text" instead of
// garbage.
template <std::size_t N> class GeneratedTexts
{
public:
    template <class Make> explicit GeneratedTexts(Make make, bool emptyIsNull = false)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            texts_[i] = make(static_cast<int>(i));
            ptrs[i] = (emptyIsNull && texts_[i].empty()) ? nullptr : texts_[i].c_str();
        }
    }
    GeneratedTexts(const GeneratedTexts&) = delete;
    GeneratedTexts& operator=(const GeneratedTexts&) = delete;

    const char* ptrs[N];

private:
    std::string texts_[N];
};

std::string signedText(int v);  // "+0", "-5", "+12"
std::string threeDigits(int v); // "001"

// Rule-based arrays (index = stored value unless said otherwise).
extern GeneratedTexts<128> programNumberWithUnit; // "001(A01)" .. "128(H16)"
extern GeneratedTexts<128> keyFollowPercent;      // "-200%" .. "+0%" (64) .. "+200%"
extern GeneratedTexts<256> eqFrequency;           // voice and part EQ frequencies, by value
extern GeneratedTexts<32> eqQ;                    // "0.7" .. "10.3"
extern GeneratedTexts<128> eqGain;                // "-12.00dB" at 32 .. "+12.00dB" at 96
extern GeneratedTexts<128> transmitChannel;       // "1" .. "16", "off" for 0..16; no text above 16
extern GeneratedTexts<65> monitorPart;            // "part1".."part16", "---", "A/D part" at 64
extern GeneratedTexts<101> fsAssign;              // "off", "1".."95", then the five functions
extern GeneratedTexts<70> lfoDestination;         // element LFO destinations
extern GeneratedTexts<102> controllerDestinationNormal;
extern GeneratedTexts<36> controllerDestinationDrum;

extern const char* const tempoNote[25]; // "32nd/3" .. "4th x 64" by value
extern const char* const assignableSwitchMode[2];
extern const char* const holdReset[2];
extern const char* const insertionConnectType[4];
extern const char* const monoPoly[2];
extern const char* const portamentoMode[2];
extern const char* const splitHiLo[3];
extern const char* const partOutputSelect[5];
extern const char* const drumPartOutputSelect[5];
extern const char* const audioInputOutputSelect[5];
extern const char* const audioInputMode[3];
extern const char* const keyOnAssign[2];
extern const char* const microTuningScale[21];
extern const char* const microTuningRoot[12];
extern const char* const portamentoTimeMode[4];
extern const char* const lfoPhase[6];
extern const char* const lfoWave[13];
extern const char* const lfoKeyOnReset[3];
extern const char* const lfoPlayMode[2];
extern const char* const userLfoCycle[7];
extern const char* const userLfoSlope[4];
extern const char* const waveSelect[1];
extern const char* const saMode[8];
extern const char* const insertionEffectSwitch[3];
extern const char* const outputSelect[4];
extern const char* const egTimeVelocitySegment[5];
extern const char* const filterType[19];
extern const char* const eqType[6];
extern const char* const elementLfoWave[3];
// Additional model
extern const char* const arpFxFunctionSelect[2];
extern const char* const lastOperatedController[12];
extern const char* const partMuteSolo[3];
extern const char* const monitorEffect[2];
extern const char* const monitorBlock[2];
extern const char* const monitorType[4];
extern const char* const favoriteFlag[4];
// System model
extern const char* const outputGain[2];
extern const char* const keyboardVelocityCurve[5];
extern const char* const midiInOut[2];
extern const char* const sliderMode[2];
extern const char* const knobDisplayTime[8];
extern const char* const powerOnMode[6];
extern const char* const sustainPedalSelect[3];
extern const char* const perfCreatorType[2];
extern const char* const perfCreatorVoiceBank[16];
extern const char* const bulkReceiveSwitch[2];
extern const char* const lcdMode[2];
extern const char* const clickOutputSelect[5];
extern const char* const sequencerMidiSync[3];
extern const char* const sequencerControl[4];
extern const char* const arpMidiOutSwitch[2];
extern const char* const dawSelect[4];
extern const char* const programChangeMode[3];

} // namespace CMA::ModelTexts
