// The controller's parameters and units: 14 automatable parameters per part mirroring the editor's values
// through one observer each, the edit-flag parameter, the host's values to editor values and back, and the
// 17 units.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "memapi/EditorAddresses.h"
#include "vstplugin/EditorParameter.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7qController.h"

using Steinberg::CString;
using Steinberg::IBStream;
using Steinberg::int16;
using Steinberg::int32;
using Steinberg::kInvalidArgument;
using Steinberg::kResultOk;
using Steinberg::String128;
using Steinberg::tresult;
using Steinberg::utf8ToUtf16;
using Steinberg::Vst::BusDirection;
using Steinberg::Vst::EditController;
using Steinberg::Vst::MediaType;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::ProgramListID;
using Steinberg::Vst::ProgramListInfo;
using Steinberg::Vst::UnitID;
using Steinberg::Vst::UnitInfo;

namespace controller_parameters
{

enum class Steps
{
    None,  // step count 0
    Server // the server's step count of the id
};

// What createVSTPartParameter needs to make one parameter for any part. The title serves as a
// printf format with a single int argument, so it must hold exactly one %d.
struct PartParameterRow
{
    const char* title; // %d: the part number from 1
    // Element and index address the value in the editor; together with the part they also form the
    // parameter id.
    int32 element;
    int32 index;
    Steps steps;
    // Null in the rows that take their step count from the server.
    EditorParameter::TextParser parser;
    std::int32_t textOffset;
};

// The parameters of one part, in the order the host sees them.
constexpr PartParameterRow kPartParameters[VstR7qController::kPartParameterCount] = {
    {"Volume %d", 50, 12, Steps::None, parsePlusMinusValue, 0},
    {"Pan %d", 50, 13, Steps::None, parseLRPanValue, 64},
    {"Cutoff %d", 50, 53, Steps::None, parsePlusMinusValue, 64},
    {"Resonance %d", 50, 54, Steps::None, parsePlusMinusValue, 64},
    {"AEG Attack Time %d", 50, 44, Steps::None, parsePlusMinusValue, 64},
    {"AEG Decay Time %d", 50, 45, Steps::None, parsePlusMinusValue, 64},
    {"AEG Sustain Level %d", 50, 46, Steps::None, parsePlusMinusValue, 64},
    {"AEG Release Time %d", 50, 47, Steps::None, parsePlusMinusValue, 64},
    {"Chorus Send %d", 50, 16, Steps::None, parsePlusMinusValue, 0},
    {"Reverb Send %d", 50, 15, Steps::None, parsePlusMinusValue, 0},
    {"Asgn Func %d-1", 15, 1, Steps::Server, nullptr, 0},
    {"Asgn Func %d-2", 15, 2, Steps::Server, nullptr, 0},
    {"Asgn Knob %d-1", 50, 56, Steps::None, parsePlusMinusValue, 64},
    {"Asgn Knob %d-2", 50, 57, Steps::None, parsePlusMinusValue, 64},
};

// The cast is valid only because createObserverParameter passes the controller's own pointer as
// the user value; a pointer to one of its base classes could point elsewhere.
VstR7qController* controllerOf(void* user)
{
    return static_cast<VstR7qController*>(user);
}

} // namespace controller_parameters
using controller_parameters::controllerOf;
using controller_parameters::kPartParameters;
using controller_parameters::PartParameterRow;
using controller_parameters::Steps;

// Builds the id from decimal digits: element 50, index 12, channel 3 gives "50012003" and so
// 50012003. The zero padding keeps ids distinct as long as index and channel stay within 0 to 999.
// In kVoiceModeOnly the channel is replaced by 16, so the same value has one id for whatever part
// is passed.
ParamID VstR7qController::getVSTParamID(int32 element, int32 index, int32 channel,
                                        VstIObserver::ParamModeType mode)
{
    char text[40];
    std::snprintf(text, sizeof text, "%d%03d%03d", element, index,
                  mode == VstIObserver::kVoiceModeOnly ? 16 : channel);
    return static_cast<ParamID>(std::strtoul(text, nullptr, 10));
}

// Makes the observer through a function looked up in the loaded library and registers it with the
// server. The id is returned in every case, so the caller can still create its parameter when the
// library, the function or the observer is not there.
ParamID VstR7qController::createObserverParameter(int32 element, int32 index, int32 channel,
                                                  VstObserverValueCallback callback,
                                                  VstIObserver::ParamModeType mode)
{
    const ParamID id = getVSTParamID(element, index, channel, mode);
    if (!m_libraryHandle)
        return id;
    auto create = reinterpret_cast<GetVSTObserverObjectFunction>(
        dlsym(m_libraryHandle, VstR7qModule::observerFuncName));
    if (!create)
        return id;
    VstIObserver* observer = nullptr;
    // The controller goes in as the user value that the static callbacks get back.
    create(&observer, static_cast<void*>(this), id, element, index, channel, callback, mode,
           &VstR7qController::editorBeginEditCallBack, &VstR7qController::editorEndEditCallBack);
    if (!observer)
        return id;
    if (VstIEditorConnect* server = m_server.load())
        server->addObserver(observer);
    // Recorded even without a server, so the list holds every observer that was made.
    m_observers.push_back(observer);
    return id;
}

void VstR7qController::addEditorParameter(EditorParameter* parameter)
{
    const ParamID id = parameter->getInfo().id;
    // Only a parameter that the container accepted enters the map, so getParameter does not find a
    // refused one.
    if (parameters.addParameter(parameter))
        m_parameterMap[id] = parameter;
}

// Makes the 14 parameters of one part. The part counts from 0 and is the channel in the id, while
// titles count from 1: part 0 gives "Asgn Func 1-1".
void VstR7qController::createVSTPartParameter(UnitID unitId, int32 part, VstIObserver::ParamModeType mode)
{
    VstIEditorConnect* server = m_server.load();
    for (const PartParameterRow& row : kPartParameters)
    {
        // The observer comes first because its call also yields the id that the step count and the
        // parameter need.
        const ParamID id =
            createObserverParameter(row.element, row.index, part, &VstR7qController::editorValueChange, mode);
        char title[64];
        std::snprintf(title, sizeof title, row.title, part + 1);
        // Without a server the step count is 0, the same as for the rows marked None.
        const int32 steps = row.steps == Steps::Server && server ? server->getValueStepCount(id) : 0;
        auto* parameter = new EditorParameter(server, ParameterInfo::kCanAutomate, id, unitId, steps, title);
        parameter->setShowsTexts(true);
        parameter->setTextParser(row.parser, row.textOffset);
        addEditorParameter(parameter);
    }
}

// The edit flag gets a callback of its own, and the parameter is made without the automation flag,
// without a title and with unit -1.
void VstR7qController::createVSTNotAutomationParameter()
{
    VstIEditorConnect* server = m_server.load();
    const ParamID id =
        createObserverParameter(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagVst, 0,
                                &VstR7qController::editorEditFlagChange, VstIObserver::kAlways);
    const int32 steps = server ? server->getValueStepCount(id) : 0;
    addEditorParameter(new EditorParameter(server, ParameterInfo::kNoFlags, id, -1, steps, ""));
}

EditorParameter* VstR7qController::getParameter(ParamID id) const
{
    const auto it = m_parameterMap.find(id);
    return it == m_parameterMap.end() ? nullptr : it->second;
}

ParamValue PLUGIN_API VstR7qController::getParamNormalized(ParamID id)
{
    EditorParameter* parameter = getParameter(id);
    if (!parameter)
        return EditController::getParamNormalized(id);
    // Read before the id is struck off below, so the id leaves the unread set only once its value
    // has been fetched.
    const ParamValue value = parameter->normalized();
    // The host holds the value it reads: after a load, it needs no restart to read it again.
    if (m_unreadCount.load() != 0)
    {
        // The atomic count is tested before locking, so reads take no lock while nothing is
        // unread. It is updated under the lock to stay equal to the size of the set.
        std::lock_guard lock(m_unreadMutex);
        if (m_unreadAfterLoad.erase(id) != 0)
            m_unreadCount = m_unreadAfterLoad.size();
    }
    return value;
}

// --- values between host and editor

bool VstR7qController::isSetVSTValue(std::uint32_t parameterId, double normalized, std::int32_t& editorValue)
{
    // Cleared first, so every false result comes with 0. Since 0 can also be a real value, the
    // caller has to test the result.
    editorValue = 0;
    EditorParameter* parameter = getParameter(parameterId);
    if (!parameter)
        return false;
    const std::int32_t value = parameter->editorValueOf(normalized);
    if (!parameter->exchangeEditorParameter(value))
        return false;
    editorValue = value;
    return true;
}

// Stores the value without telling the host, unlike setEditorParameter; an unknown id is ignored.
void VstR7qController::setVSTManageParameter(std::uint32_t parameterId, std::int32_t editorValue)
{
    if (EditorParameter* parameter = getParameter(parameterId))
        parameter->setEditorParameter(editorValue);
}

// Passes a change in the editor on to the host, but only when the parameter's exchange answers
// true.
void VstR7qController::setEditorParameter(ParamID id, std::int32_t value)
{
    EditorParameter* parameter = getParameter(id);
    if (parameter && parameter->exchangeEditorParameter(value))
        setParameterToVST(parameter, id, value);
}

void VstR7qController::setEditFlagParameter(ParamID id, std::int32_t value)
{
    EditorParameter* parameter = getParameter(id);
    // The exchange stands before the test for zero, so a cleared flag still reaches the parameter;
    // only a set flag is reported to the host.
    if (parameter && parameter->exchangeEditorParameter(value) && value != 0)
        setParameterToVST(parameter, id, value);
}

// Converts the editor value to the host's and queues it as a perform-edit event through
// notificationGuiEvent. Without a server nothing is sent.
void VstR7qController::setParameterToVST(EditorParameter* parameter, ParamID id, std::int32_t editorValue)
{
    if (parameter && m_server.load())
        notificationGuiEvent(kPerformEdit, id, parameter->convertToVSTParameter(editorValue));
}

// Begin and end carry no value, so 0 is passed; they go through the same call as the edits between
// them.
void VstR7qController::editorBeginEdit(ParamID id)
{
    notificationGuiEvent(kBeginEdit, id, 0);
}

void VstR7qController::editorEndEdit(ParamID id)
{
    notificationGuiEvent(kEndEdit, id, 0);
}

// The observer calls a plain function, so the controller comes back through the user pointer; a
// null one is ignored.
void VstR7qController::editorValueChange(void* user, std::uint32_t id, std::int32_t value)
{
    if (user)
        controllerOf(user)->setEditorParameter(id, value);
}

void VstR7qController::editorEditFlagChange(void* user, std::uint32_t id, std::int32_t value)
{
    if (user)
        controllerOf(user)->setEditFlagParameter(id, value);
}

void VstR7qController::editorBeginEditCallBack(void* user, std::uint32_t id)
{
    if (user)
        controllerOf(user)->editorBeginEdit(id);
}

void VstR7qController::editorEndEditCallBack(void* user, std::uint32_t id)
{
    if (user)
        controllerOf(user)->editorEndEdit(id);
}

// --- units

tresult PLUGIN_API VstR7qController::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= kUnitCount)
        return kInvalidArgument;
    char name[32];
    if (unitIndex == 0)
        std::snprintf(name, sizeof name, "Common");
    else if (unitIndex == 1)
        std::snprintf(name, sizeof name, "Part%d / Voice", 1);
    else
        std::snprintf(name, sizeof name, "Part%d", unitIndex);
    // Unit ids are the index plus 1, since 0 is the root unit, which is the parent of all of them.
    // Index 0 is "Common" with id 1, index 1 is "Part1 / Voice" with id 2 and index 16 is "Part16"
    // with id 17; the program list id is the same number.
    info.id = unitIndex + 1;
    info.parentUnitId = 0;
    utf8ToUtf16(name, info.name, 128);
    info.programListId = unitIndex + 1;
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getProgramListInfo(int32, ProgramListInfo&)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getProgramName(ProgramListID, int32, String128)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::selectUnit(UnitID)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultOk;
}
