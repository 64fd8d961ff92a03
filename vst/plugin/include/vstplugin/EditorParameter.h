#pragma once
// One automatable plug-in parameter that mirrors a parameter of the editor: its range and value texts come
// from the editor server when it is made, and it keeps the editor's value as last known.
//
// The parameter lock ("ParameterFlag") guards the editor value and the normalized value, which the host's
// threads, the editor's observer callbacks and the forwarding of host automation touch. Range, texts, parser
// and offset are fixed once the parameter is set up, before the host sees it.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vst3lite/EditController.h"

class VstIEditorConnect;

class EditorParameter : public Steinberg::Vst::Parameter
{
public:
    // A text parser: 0 and the number in `value` on success, 1 on failure.
    using TextParser = int (*)(const Steinberg::TChar* text, std::int32_t& value);

    // Asks the server for the range, the current value and, when the maximum exceeds the minimum, the text
    // of every value. The server is not owned; without one the range is 0 to 0.
    EditorParameter(VstIEditorConnect* server, Steinberg::int32 flags, Steinberg::Vst::ParamID id,
                    Steinberg::Vst::UnitID unitId, Steinberg::int32 stepCount, const char* title);

    // Shows the value by the server's texts (part parameters), parses texts with the parser and adds the
    // offset to what it parsed. Set up before the host sees the parameter.
    void setShowsTexts(bool shows) { m_showsTexts = shows; }
    void setTextParser(TextParser parser, std::int32_t offset)
    {
        m_parser = parser;
        m_textOffset = offset;
    }

    // Reads the server's current value; stores it as the editor value and its normalized value as the
    // default and the current value.
    void updateParemeterInfo();
    // (value - minimum) / (maximum - minimum); 0 when both are equal.
    double convertToVSTParameter(std::int32_t editorValue) const;
    // minimum + (maximum - minimum) * normalized + 0.5, truncated towards zero.
    std::int32_t editorValueOf(double normalized) const;

    std::int32_t getEditorParameter() const;
    void setEditorParameter(std::int32_t value);
    // Stores the value; true when it differed from the one held.
    bool exchangeEditorParameter(std::int32_t value);

    bool setNormalized(Steinberg::Vst::ParamValue value) override;
    Steinberg::Vst::ParamValue normalized() const;

    // By the server's text of the value when the parameter shows texts, else the normalized value as "%.4f".
    void toString(Steinberg::Vst::ParamValue normalized, Steinberg::String128 string) const override;
    // False without a parser, when it fails, or when the parsed number plus the offset is out of range.
    bool fromString(const Steinberg::TChar* string, Steinberg::Vst::ParamValue& normalized) const override;

    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }

private:
    VstIEditorConnect* const m_server;
    bool m_showsTexts = false;
    TextParser m_parser = nullptr;
    std::int32_t m_textOffset = 0;
    std::int32_t m_maximum = 0;
    std::int32_t m_minimum = 0;
    std::vector<std::string> m_texts; // from the minimum to the maximum

    mutable std::mutex m_lock; // "ParameterFlag": guards m_editorValue and the normalized value
    std::int32_t m_editorValue = 0;
};

// The two text parsers: they read the 16-bit text as 8-bit text (at most 255 characters).
// "+12", "-3", "12a" (the digits up to the first other character); an empty text, or a character below "0"
// after an optional sign, fails.
int parsePlusMinusValue(const Steinberg::TChar* text, std::int32_t& value);
// "C" or "c" for 0, "L<n>" for -n, "R<n>" for n (either case); n must not be 0.
int parseLRPanValue(const Steinberg::TChar* text, std::int32_t& value);
