/*
 * Turns stored parameter values into the texts shown for them. Texts that follow a rule are built
 * by small generator functions, run once per index while the program's static objects are
 * initialised; the others are constant lists whose position is the value. The generators share the
 * formatting helpers and the EQ frequency curve at the top. Code that runs during static
 * initialisation elsewhere must not read the generated texts, as they may not exist yet.
 */
#include "ModelTexts.h"

#include <cmath>
#include <cstdio>

namespace CMA::ModelTexts
{

namespace model_texts
{

// The pattern must consume exactly one double. Results longer than 31 characters are cut, not
// overrun.
std::string format(const char* pattern, double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, v);
    return buffer;
}

// Same as format, but the pattern must take one int; mixing up the two helpers is undefined
// behaviour.
std::string formatInt(const char* pattern, int v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, v);
    return buffer;
}

// The instrument's EQ frequencies follow a logarithmic curve through these fixed points (value, Hz).
struct FrequencyPoint
{
    int value;
    double hertz;
};
// Values must rise strictly: eqHertz walks the points in order and divides by the distance between
// neighbours.
constexpr FrequencyPoint frequencyPoints[] = {
    {46, 50.1}, {83, 139.7}, {131, 503.8}, {182, 2000.0}, {241, 10100.0}, {251, 12900.0}, {255, 14000.0},
};

// Interpolates between two neighbouring points so that equal steps multiply the frequency by an
// equal factor. For 100 the points are 83 and 131, t is 17/48, and the result is about 220 Hz.
double eqHertz(int v)
{
    constexpr std::size_t count = sizeof frequencyPoints / sizeof frequencyPoints[0];
    std::size_t segment = 0;
    // Stops at the last pair at the latest, so segment + 1 stays inside the table. Values below 46
    // stay on the first pair and are extended downwards with a negative t: 0 gives about 14 Hz.
    while (segment + 2 < count && v > frequencyPoints[segment + 1].value)
    {
        ++segment;
    }
    const FrequencyPoint& a = frequencyPoints[segment];
    const FrequencyPoint& b = frequencyPoints[segment + 1];
    const double t = static_cast<double>(v - a.value) / (b.value - a.value);
    return a.hertz * std::pow(b.hertz / a.hertz, t);
}

// Drops a decimal as the number grows to keep the text short: value 83 reads "139.7Hz", 182
// "2.00kHz" and 241 "10.1kHz".
std::string eqFrequencyText(int v)
{
    const double hz = eqHertz(v);
    if (hz < 1000.0)
    {
        return format("%.1fHz", hz);
    }
    if (hz < 10000.0)
    {
        return format("%.2fkHz", hz / 1000.0);
    }
    return format("%.1fkHz", hz / 1000.0);
}

} // namespace model_texts
using model_texts::eqFrequencyText;
using model_texts::format;
using model_texts::formatInt;

std::string signedText(int v)
{
    return formatInt("%+d", v);
}

std::string threeDigits(int v)
{
    return formatInt("%03d", v);
}

// Sixteen programs make a bank, named by a letter: index 17 gives "018(B02)".
GeneratedTexts<128> programNumberWithUnit(
    [](int i)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%03d(%c%02d)", i + 1, 'A' + i / 16, i % 16 + 1);
        return std::string(buffer);
    });
GeneratedTexts<128> keyFollowPercent(
    [](int i)
    {
        // 64 is the centre, with 64 steps below it but only 63 above. Each side has its own
        // divisor so that 0 reaches exactly -200 and 127 exactly +200.
        const int percent = i < 64 ? -static_cast<int>(std::lround((64 - i) * 200.0 / 64.0))
                                   : static_cast<int>(std::lround((i - 64) * 200.0 / 63.0));
        return signedText(percent) + "%";
    });
GeneratedTexts<256> eqFrequency([](int i) { return eqFrequencyText(i); });
// The 32 values make 31 equal steps over a span of 9.6; index 10 gives "3.8".
GeneratedTexts<32> eqQ([](int i) { return format("%.1f", 0.7 + i * (9.6 / 31.0)); });
// One step is 0.375 dB around 64, so 72 reads "+3.00dB". Values outside 32 to 96 yield an empty
// string, which the final true turns into a null pointer.
GeneratedTexts<128> eqGain(
    [](int i)
    {
        if (i < 32 || i > 96)
        {
            return std::string();
        }
        return format("%+.2fdB", (i - 64) * 0.375);
    },
    true);
// Channels are stored from 0 but shown from 1. Above 16 the pointer is null, so a reader has to
// check it.
GeneratedTexts<128> transmitChannel(
    [](int i)
    {
        if (i < 16)
        {
            return std::to_string(i + 1);
        }
        return i == 16 ? std::string("off") : std::string();
    },
    true);
// The gap from 16 to 63 gets "---" rather than a null pointer, so each index has a text.
GeneratedTexts<65> monitorPart(
    [](int i)
    {
        if (i < 16)
        {
            return formatInt("part%d", i + 1);
        }
        return i == 64 ? std::string("A/D part") : std::string("---");
    });
GeneratedTexts<101> fsAssign(
    [](int i)
    {
        static const char* const functions[5] = {"arp sw", "play/stop", "pc inc", "pc dec", "octave reset"};
        if (i == 0)
        {
            return std::string("off");
        }
        // The functions start at 96 and end at 100, the last index. Adding one means enlarging
        // both this list and the array size here and in the header.
        return i <= 95 ? std::to_string(i) : std::string(functions[i - 96]);
    });
// Effect parameters are stored from 0 but numbered from 1: 16 is "insB-prm1", 32 is "voco-prm1",
// and the named targets begin at 64.
GeneratedTexts<70> lfoDestination(
    [](int i)
    {
        static const char* const tail[6] = {"volume", "pan", "cutoff", "resonance", "pitch", "LFO spd"};
        if (i < 16)
        {
            return formatInt("insA-prm%d", i + 1);
        }
        if (i < 32)
        {
            return formatInt("insB-prm%d", i - 15);
        }
        if (i < 64)
        {
            return formatInt("voco-prm%d", i - 31);
        }
        return std::string(tail[i - 64]);
    });
// Because 0 means off, each range sits one higher than in lfoDestination: 16 is still
// "insA-prm16", 17 is "insB-prm1" and 33 is "voco-prm1". The two tables cannot stand in for each
// other.
GeneratedTexts<102> controllerDestinationNormal(
    [](int i)
    {
        static const char* const tail[37] = {
            "volume",      "reverb send", "chorus send", "C-LFO speed", "C-LFO dpth1",  "C-LFO dpth2",
            "C-LFO dpth3", "porta time",  "E-level",     "E-pan",       "key on delay", "E-LFO speed",
            "E-LFO PMD",   "E-LFO AMD",   "E-LFO FMD",   "coarse tune", "fine tune",    "PEG depth",
            "PEG hold",    "PEG attack",  "PEG decay1",  "PEG decay2",  "PEG release",  "AEG attack",
            "AEG decay1",  "AEG decay2",  "AEG release", "FEG depth",   "FEG hold",     "FEG attack",
            "FEG decay1",  "FEG decay2",  "FEG release", "cutoff",      "resonance",    "HPF cutoff",
            "Mono/Poly",
        };
        if (i == 0)
        {
            return std::string("off");
        }
        if (i <= 16)
        {
            return formatInt("insA-prm%d", i);
        }
        if (i <= 32)
        {
            return formatInt("insB-prm%d", i - 16);
        }
        if (i <= 64)
        {
            return formatInt("voco-prm%d", i - 32);
        }
        // 65 is "volume" and 101 "Mono/Poly", so the 37 names fill the array exactly. Their order
        // is the stored value; insert nothing in the middle.
        return std::string(tail[i - 65]);
    });
// Numbered like the normal table up to 32, but the named targets follow at 33 because there are no
// vocoder entries.
GeneratedTexts<36> controllerDestinationDrum(
    [](int i)
    {
        static const char* const tail[3] = {"volume", "reverb send", "chorus send"};
        if (i == 0)
        {
            return std::string("off");
        }
        if (i <= 16)
        {
            return formatInt("insA-prm%d", i);
        }
        if (i <= 32)
        {
            return formatInt("insB-prm%d", i - 16);
        }
        return std::string(tail[i - 33]);
    });

// The header's extern declarations give these const arrays external linkage and fix their sizes,
// so a change of length has to be made in both places.
const char* const tempoNote[25] = {
    "32nd/3",  "64th.",   "32nd",    "16th/3",  "32nd.",    "16th",     "8th/3",    "16th.", "8th",
    "4th/3",   "8th.",    "4th",     "2nd/3",   "4th.",     "2nd",      "Whole/3",  "2nd.",  "4th x 4",
    "4th x 5", "4th x 6", "4th x 7", "4th x 8", "4th x 16", "4th x 32", "4th x 64",
};
const char* const assignableSwitchMode[2] = {"momentary", "latch"};
const char* const holdReset[2] = {"hold", "reset"};
const char* const insertionConnectType[4] = {"parallel", "ins A \\ B", "ins B \\ A", "vocoder"};
const char* const monoPoly[2] = {"mono", "poly"};
const char* const portamentoMode[2] = {"fingered", "fulltime"};
const char* const splitHiLo[3] = {"both", "lower", "upper"};
// Values 0 and 4 show the same text, so a value cannot be recovered from its name. The drum and
// audio input lists below differ from this one only at 4.
const char* const partOutputSelect[5] = {"L&R", "asL&R", "asL", "asR", "L&R"};
const char* const drumPartOutputSelect[5] = {"L&R", "asL&R", "asL", "asR", "drum"};
const char* const audioInputOutputSelect[5] = {"L&R", "asL&R", "asL", "asR", "vocoder"};
const char* const audioInputMode[3] = {"----", "----", "L+R mono"};
const char* const keyOnAssign[2] = {"single", "multi"};
// The fixed scales take 0 to 12; the user scales begin at 13.
const char* const microTuningScale[21] = {
    "Equal",    "PureMaj",  "PureMin", "Werckmeist", "Kirnberger", "Vallotti", "1/4 shift",
    "1/4 tone", "1/8 tone", "Indian",  "Arabic1",    "Arabic2",    "Arabic3",  "User1",
    "User2",    "User3",    "User4",   "User5",      "User6",      "User7",    "User8",
};
const char* const microTuningRoot[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const portamentoTimeMode[4] = {"rate1", "time1", "rate2", "time2"};
const char* const lfoPhase[6] = {"0~", "90~", "120~", "180~", "240~", "270~"};
const char* const lfoWave[13] = {"triangle", "triangle+", "saw up", "saw down", "squ1/4",
                                 "squ1/3",   "square",    "squ2/3", "squ3/4",   "trapezoid",
                                 "S/H 1",    "S/H 2",     "user"};
const char* const lfoKeyOnReset[3] = {"off", "each-on", "1st-on"};
const char* const lfoPlayMode[2] = {"loop", "one shot"};
const char* const userLfoCycle[7] = {"2 steps", "3 steps",  "4 steps", "6 steps",
                                     "8 steps", "12 steps", "16 steps"};
const char* const userLfoSlope[4] = {"off", "up", "down", "up & down"};
const char* const waveSelect[1] = {"PRE"};
const char* const saMode[8] = {"normal",      "legato",     "key off sound", "wave cycle",
                               "wave random", "all AF off", "AF 1 on",       "AF 2 on"};
const char* const insertionEffectSwitch[3] = {"thru", "ins A", "ins B"};
const char* const outputSelect[4] = {"L&R", "asL&R", "asL", "asR"};
const char* const egTimeVelocitySegment[5] = {"attack", "atk+dcy", "decay", "atk+rls", "all"};
const char* const filterType[19] = {"LPF24D",  "LPF24A",  "LPF18",   "LPF18s",     "LPF12", "LPF6", "HPF24D",
                                    "HPF12",   "BPF12D",  "BPFw",    "BPF6",       "BEF12", "BEF6", "DualLPF",
                                    "DualHPF", "DualBPF", "DualBEF", "LPF12+BPF6", "thru"};
const char* const eqType[6] = {"2 Band", "P.EQ", "Boost6", "Boost12", "Boost18", "thru"};
// The order differs from lfoWave, where 0 is the triangle, so the same value means another wave
// here.
const char* const elementLfoWave[3] = {"saw", "triangle", "square"};

const char* const arpFxFunctionSelect[2] = {"ARPEGGIO SELECT", "EFFECT ON/OFF"};
const char* const lastOperatedController[12] = {
    "Not Used",
    "Waiting Operation",
    "Operated Pitch Bend",
    "Operated Modulation Wheel",
    "Operated After Touch",
    "Operated Foot Controller 1",
    "Operated Foot Controller 2",
    "Operated Foot Switch Assignable",
    "Operated Assignable Function 1",
    "Operated Assignable Function 2",
    "Operated Assignable Knob 1",
    "Operated Assignable Knob 2",
};
const char* const partMuteSolo[3] = {"Part", "Mute", "Solo"};
const char* const monitorEffect[2] = {"insertion", "master"};
const char* const monitorBlock[2] = {"A", "B"};
// The last entry is null, meaning no text; a reader must test for it before using the string.
const char* const monitorType[4] = {"Level Meter", "GR Meter", "LED Wah", nullptr};
// These values are not bit flags: 1 stands for both categories, while 2 and 3 stand for one each.
const char* const favoriteFlag[4] = {"Nothing (false)", "Both Category On (true)", "First Category On",
                                     "Second Category On"};

const char* const outputGain[2] = {"+0dB", "+6dB"};
const char* const keyboardVelocityCurve[5] = {"normal", "soft", "hard", "wide", "fixed"};
const char* const midiInOut[2] = {"MIDI", "USB"};
const char* const sliderMode[2] = {"catch", "jump"};
// The position is not the number of seconds: 2 means 1.5 seconds and 6 means 5.
const char* const knobDisplayTime[8] = {"off",   "1 sec", "1.5 sec", "2 sec",
                                        "3 sec", "4 sec", "5 sec",   "keep"};
const char* const powerOnMode[6] = {"performance", "voice(USER1)", "voice(PRE1)",
                                    "voice(GM)",   "master",       "multi"};
const char* const sustainPedalSelect[3] = {"FC3 (Half On)", "FC3 (Half Off)", "FC4/5"};
const char* const perfCreatorType[2] = {"manual", "random"};
const char* const perfCreatorVoiceBank[16] = {"PRE1", "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "PRE7", "PRE8",
                                              "USR1", "USR2", "USR3", "USR4", "PDR",  "UDR",  "GM",   "GMDR"};
const char* const bulkReceiveSwitch[2] = {"protect", "on"};
const char* const lcdMode[2] = {"normal", "reverse"};
// "Click Output Select" starts at value 1, and names are taken at minimum + position.
const char* const clickOutputSelect[5] = {"----", "L&R", "asL&R", "asL", "asR"};
const char* const sequencerMidiSync[3] = {"internal", "external", "auto"};
const char* const sequencerControl[4] = {"off", "in", "out", "in/out"};
const char* const arpMidiOutSwitch[2] = {"all off", "all on"};
const char* const dawSelect[4] = {"Cubase", "LogicPro", "DigiPerf", "SONAR"};
const char* const programChangeMode[3] = {"remote", "PC", "remote+PC"};

} // namespace CMA::ModelTexts
