#pragma once
// The controller side: the edit controller and component handler interfaces, parameters and their container,
// units with program lists, and the EditController base class.
//
// EditController keeps its parameters in a ParameterContainer (in the order they were added, found by id) and
// the host's component handler with one reference. The host's begin, perform and end edit and its restart
// requests go through beginEdit, performEdit, endEdit and restartComponent; without a handler they answer
// kResultFalse. Parameter values are plain fields: whoever calls from several threads guards them.

#include <map>
#include <memory>
#include <vector>

#include "vst3lite/ComponentBase.h"

namespace Steinberg
{
class IPlugView;
}

namespace Steinberg::Vst
{

using UnitID = int32;
using ProgramListID = int32;

constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct ParameterInfo
{
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;

    enum ParameterFlags : int32
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16
    };
};

// What restartComponent asks the host to read again.
enum RestartFlags : int32
{
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4
};

class IComponentHandler : public FUnknown
{
public:
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;

    static constexpr FUID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
};

// The host's side of a plug-in whose state changed beyond its parameters: setDirty (true) asks the host to
// count its project as modified. A host offers it on its component handler (queryInterface).
class IComponentHandler2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name = "editor") = 0;
    virtual tresult PLUGIN_API startGroupEdit() = 0;
    virtual tresult PLUGIN_API finishGroupEdit() = 0;

    static constexpr FUID iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
};

class IEditController : public IPluginBase
{
public:
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0;
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;

    static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
};

enum KnobModes : int32
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2
};

class IEditController2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setKnobMode(int32 mode) = 0;
    virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;
    virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0;

    static constexpr FUID iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};
};

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

class IUnitInfo : public FUnknown
{
public:
    virtual int32 PLUGIN_API getUnitCount() = 0;
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 PLUGIN_API getProgramListCount() = 0;
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                              String128 attributeValue) = 0;
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                   String128 name) = 0;
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                            UnitID& unitId) = 0;
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

    static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
};

// One parameter: its information and its normalized value (0 to 1). The plain value is the normalized one
// unless a derived class says otherwise; texts show the plain value with `precision` decimals.
class Parameter : public FObject
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr,
              ParamValue defaultValueNormalized = 0, int32 stepCount = 0,
              int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const TChar* shortTitle = nullptr);

    const ParameterInfo& getInfo() const { return m_info; }
    ParameterInfo& getInfo() { return m_info; }
    void setUnitID(UnitID id) { m_info.unitId = id; }
    UnitID getUnitID() const { return m_info.unitId; }

    ParamValue getNormalized() const { return m_valueNormalized; }
    // Stores the value clamped to 0..1; true when it changed.
    virtual bool setNormalized(ParamValue v);

    virtual void toString(ParamValue valueNormalized, String128 string) const;
    // False when the text is not a number.
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const { return valueNormalized; }
    virtual ParamValue toNormalized(ParamValue plainValue) const { return plainValue; }

    int32 getPrecision() const { return m_precision; }
    void setPrecision(int32 value) { m_precision = value; }

protected:
    ParameterInfo m_info;
    ParamValue m_valueNormalized = 0;
    int32 m_precision = 4;
};

// Owns its parameters (one reference each); keeps them in order and by id.
class ParameterContainer
{
public:
    ParameterContainer() = default;
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Takes over the caller's reference; null (and the parameter released) when its id is already held.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0, int32 flags = ParameterInfo::kCanAutomate,
                            ParamID tag = 0, UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr);
    Parameter* getParameter(ParamID tag) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return static_cast<int32>(m_params.size()); }
    void removeAll();

private:
    std::vector<Parameter*> m_params;
    std::map<ParamID, Parameter*> m_byId;
};

class EditController : public ComponentBase, public IEditController, public IEditController2
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Removes the parameters and drops the component handler, then the base's.
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API setComponentState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API setState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API getState(IBStream*) override { return kNotImplemented; }
    int32 PLUGIN_API getParameterCount() override { return parameters.getParameterCount(); }
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    tresult PLUGIN_API setKnobMode(int32 mode) override;
    tresult PLUGIN_API openHelp(TBool) override { return kResultFalse; }
    tresult PLUGIN_API openAboutBox(TBool) override { return kResultFalse; }

    // Calls to the host's component handler.
    virtual tresult beginEdit(ParamID id);
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID id);
    virtual tresult restartComponent(int32 flags);

    IComponentHandler* getComponentHandler() const { return m_componentHandler; }
    Parameter* getParameterObject(ParamID id) const { return parameters.getParameter(id); }
    int32 getKnobMode() const { return m_knobMode; }

protected:
    EditController() = default;

    ParameterContainer parameters;

private:
    IPtr<IComponentHandler> m_componentHandler;
    int32 m_knobMode = kCircularMode;
};

} // namespace Steinberg::Vst
