/*
 * Keeps a controller's parameters and answers the host's questions about them. A Parameter stores
 * a normalized value and converts it to and from text by way of the plain value;
 * ParameterContainer owns the parameters and finds them by index or by id. EditController looks up
 * the parameter for each host call and leaves the work to it. In the other direction, edits made
 * in the plug-in go to the component handler, which the host sets and terminate drops.
 */
#include "vst3lite/EditController.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Steinberg::Vst
{

// --- Parameter

Parameter::Parameter() : m_info{} {}

Parameter::Parameter(const ParameterInfo& info) : m_info(info), m_valueNormalized(info.defaultNormalizedValue)
{
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, const TChar* shortTitle)
    : m_info{}
{
    // The info starts zeroed, so fields not assigned below stay zero; a null title, unit or short
    // title becomes an empty text.
    m_info.id = tag;
    strncpy16(m_info.title, title, 128);
    strncpy16(m_info.units, units, 128);
    strncpy16(m_info.shortTitle, shortTitle, 128);
    m_info.stepCount = stepCount;
    m_info.defaultNormalizedValue = defaultValueNormalized;
    m_info.flags = flags;
    m_info.unitId = unitId;
    m_valueNormalized = defaultValueNormalized;
}

bool Parameter::setNormalized(ParamValue v)
{
    // Clamps to 0..1: 1.3 becomes 1.0 and -0.2 becomes 0.0. The negated test catches NaN, for
    // which every comparison is false, and turns it into 0.0.
    if (v > 1.0)
        v = 1.0;
    else if (!(v >= 0.0)) // also NaN
        v = 0.0;
    // Compared after clamping, so setting 1.3 on a parameter already at 1.0 reports no change.
    if (v == m_valueNormalized)
        return false;
    m_valueNormalized = v;
    return true;
}

void Parameter::toString(ParamValue valueNormalized, String128 string) const
{
    char text[64];
    // Prints the plain value with m_precision decimals: a plain 0.5 with precision 2 reads "0.50".
    // Longer output is cut to the 63 characters that fit.
    std::snprintf(text, sizeof text, "%.*f", m_precision, toPlain(valueNormalized));
    utf8ToUtf16(text, string, 128);
}

bool Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    const std::string text = utf16ToUtf8(string);
    if (text.empty())
        return false;
    // strtod reads the leading number and ignores what follows, so "12.5 dB" gives 12.5. When
    // `end` hasn't moved, as with "abc", there was no number and valueNormalized stays unchanged.
    char* end = nullptr;
    const double plain = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    valueNormalized = toNormalized(plain);
    return true;
}

// --- ParameterContainer

ParameterContainer::~ParameterContainer()
{
    removeAll();
}

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    if (!p)
        return nullptr;
    // Ids are unique. The container takes over the caller's reference in either case: a duplicate
    // is released here, so the caller must not use `p` after a null result.
    if (m_byId.count(p->getInfo().id))
    {
        p->release();
        return nullptr;
    }
    // No reference is added, as the caller's own is the one kept and later released by removeAll.
    // The vector keeps the order of adding, which is the host's parameter index; the map serves
    // lookups by id.
    m_params.push_back(p);
    m_byId[p->getInfo().id] = p;
    return p;
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, ParamID tag,
                                            UnitID unitId, const TChar* shortTitle)
{
    // The constructor takes tag and units earlier than this method does, so mind the order when
    // changing either signature.
    return addParameter(
        new Parameter(title, tag, units, defaultValueNormalized, stepCount, flags, unitId, shortTitle));
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto it = m_byId.find(tag);
    return it == m_byId.end() ? nullptr : it->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    return index >= 0 && index < getParameterCount() ? m_params[std::size_t(index)] : nullptr;
}

void ParameterContainer::removeAll()
{
    // Gives back the one reference held per parameter. Both collections are then emptied, so the
    // destructor running after terminate releases nothing twice.
    for (Parameter* p : m_params)
        p->release();
    m_params.clear();
    m_byId.clear();
}

// --- EditController

tresult PLUGIN_API EditController::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IEditController)
    VST3LITE_QUERY_INTERFACE(iid, obj, IEditController2)
    return ComponentBase::queryInterface(iid, obj);
}

tresult PLUGIN_API EditController::terminate()
{
    // Parameters and handler go before the base drops peer and context; from here on, lookups by
    // id or index find nothing.
    parameters.removeAll();
    m_componentHandler.reset();
    return ComponentBase::terminate();
}

tresult PLUGIN_API EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    info = p->getInfo();
    return kResultOk;
}

tresult PLUGIN_API EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                         String128 string)
{
    Parameter* p = parameters.getParameter(id);
    if (!p || !string)
        return kResultFalse;
    // Formats the value passed in, not the parameter's current one, so the host can ask for the
    // text of any value without changing anything.
    p->toString(valueNormalized, string);
    return kResultOk;
}

tresult PLUGIN_API EditController::getParamValueByString(ParamID id, TChar* string,
                                                         ParamValue& valueNormalized)
{
    Parameter* p = parameters.getParameter(id);
    if (!p || !string)
        return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultOk : kResultFalse;
}

ParamValue PLUGIN_API EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    Parameter* p = parameters.getParameter(id);
    // An unknown id hands the value back unconverted, as does plainParamToNormalized.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API EditController::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    Parameter* p = parameters.getParameter(id);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API EditController::getParamNormalized(ParamID id)
{
    Parameter* p = parameters.getParameter(id);
    return p ? p->getNormalized() : 0.0;
}

tresult PLUGIN_API EditController::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* p = parameters.getParameter(id);
    if (!p)
        return kResultFalse;
    // Whether the value changed or was clamped isn't reported: a known id gives kResultOk. The
    // component handler isn't called from here, so a value set by the host isn't sent back to it
    // as an edit.
    p->setNormalized(value);
    return kResultOk;
}

tresult PLUGIN_API EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the handler already held answers kResultFalse; null drops the current one.
    if (handler == m_componentHandler.get())
        return kResultFalse;
    m_componentHandler = handler;
    return kResultOk;
}

tresult PLUGIN_API EditController::setKnobMode(int32 mode)
{
    // The range test relies on kCircularMode being the lowest mode value and kLinearMode the
    // highest.
    if (mode < kCircularMode || mode > kLinearMode)
        return kResultFalse;
    m_knobMode = mode;
    return kResultOk;
}

tresult EditController::beginEdit(ParamID id)
{
    // An edit is reported as beginEdit, then performEdit for each new value, then endEdit. Without
    // a handler each of them answers kResultFalse.
    return m_componentHandler ? m_componentHandler->beginEdit(id) : kResultFalse;
}

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized)
{
    // Only tells the handler; the parameter's stored value changes through setParamNormalized.
    return m_componentHandler ? m_componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID id)
{
    return m_componentHandler ? m_componentHandler->endEdit(id) : kResultFalse;
}

tresult EditController::restartComponent(int32 flags)
{
    return m_componentHandler ? m_componentHandler->restartComponent(flags) : kResultFalse;
}

} // namespace Steinberg::Vst
