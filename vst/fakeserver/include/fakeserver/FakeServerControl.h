#pragma once
// The control of the fake editor server (libvst_tarnlow_vstserver_fake.so), a stand-in for the editor server
// that records every call and answers what a test scripted, so that the plug-in and the standalone program
// run as the user's host runs them before the editor behind the server exists.
//
// The fake exports what the server exports (getVSTEditorConnectObject, getVSTObserverObject) and one more,
// getFakeServerControl, which answers the library's one control object. Tests stage the fake at the server
// library's place, so that a plug-in opens it as it opens the server, and take the control from the same
// library. Every operation of VstIEditorConnect, VstIVstConnect and VstIObserver is recorded with its slot,
// name, arguments and thread. The VstIVstConnect side passes its calls on to the plug-in's controller and
// processor as the server does.
//
// Any thread may call the control and the fake's objects; one lock guards the records and the script, and it
// is not held while the fake calls into the plug-in (callbacks, forwarded calls).

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vstapi/EditorConnect.h"

namespace FakeServer
{

// The interface a call came through.
enum class Face : std::int32_t
{
    EditorConnect,
    VstConnect,
    Observer
};

struct Call
{
    int server = -1;   // the server's index, in the order servers were made; -1 for an observer's call
    int observer = -1; // the observer's index, in the order observers were made; -1 for a server's call
    Face face = Face::EditorConnect;
    int slot = 0;
    std::string operation;
    std::string arguments; // as text, separated by ", "
    std::thread::id thread;
};

// What the fake answers. Values not scripted answer 0, empty, or the server's own state as noted.
struct Script
{
    std::int32_t initializeStatus = VstServerStatus::kOk;
    // getEditorWindowRect fills this rectangle (and fails for a null pointer).
    tagRECT windowRect{0, 0, 1014, 679};
    // readyCreateEditorWindow, createEditorWindow and showEditorWindow answer this; closeEditorWindow the
    // next.
    std::int32_t windowStatus = VstServerStatus::kOk;
    std::int32_t closeStatus = VstServerStatus::kOk;
    // Parameter ranges (minimum, maximum), current values and display texts, by parameter id.
    std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> ranges;
    std::map<std::uint32_t, std::int32_t> values;
    std::map<std::pair<std::uint32_t, std::int32_t>, std::string> texts;
    std::int32_t connectType = 0;
    std::int32_t instanceCount = 1;
    // When set, getVSTHostType answers hostType; otherwise the type the plug-in set (2 until it sets one).
    bool overrideHostType = false;
    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    // What getSaveData hands out, and what setLoadData answers.
    VstByteBlock savePayload;
    std::int32_t loadDataStatus = VstServerStatus::kOk;
    // What setLoadData does on the calling thread before it answers, as the editor does while it loads a
    // state: the observers of these parameters report these values (in order), then the controller is told
    // that the editor's state changed, and that the latency changed, where set.
    std::vector<std::pair<std::uint32_t, std::int32_t>> loadValues;
    bool loadChangesState = false;
    bool loadChangesLatency = false;
    VstVoiceList voiceList;
    std::map<std::pair<std::int32_t, std::int32_t>, VstByteBlock> voiceData;       // by (bank, number)
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> voiceNames;       // by (bank, number)
    std::map<std::int32_t, std::string> categoryNames;                             // by category
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> subCategoryNames; // by (category, sub)
    std::int32_t voiceChangeStatus = VstServerStatus::kOk;
    std::int32_t loadFileStatus = VstServerStatus::kOk;
    std::vector<std::string> myAudioPorts; // names isMyAudioPort answers true for
    bool keyAnswer = true;
    bool wheelAnswer = true;
    std::int32_t findParameterStatus = VstServerStatus::kFailed;
    std::uint32_t foundParameter = 0;
};

struct ObserverInfo
{
    std::uint32_t parameterId = 0;
    std::int32_t element = 0;
    std::int32_t index = 0;
    std::int32_t channel = 0;
    VstIObserver::ParamModeType mode = VstIObserver::kAlways;
    bool alive = false;
};

class IControl
{
public:
    // Forgets the calls and restores the default script. Servers and observers keep their indexes.
    virtual void reset() = 0;
    virtual Script script() const = 0;
    virtual void setScript(const Script& script) = 0;
    virtual std::vector<Call> calls() const = 0;

    // Servers made so far (by getVSTEditorConnectObject); the pointers are null once a server is released.
    virtual int serverCount() const = 0;
    virtual VstIEditorConnect* server(int index) const = 0;
    // The server's VstIVstConnect side, to call it as the memory API would.
    virtual VstIVstConnect* vstConnect(int index) const = 0;
    // What the plug-in set on the server (null until set).
    virtual VstIControllerInterface* controller(int index) const = 0;
    virtual VstIEffectInterface* effect(int index) const = 0;

    // Observers made so far (by getVSTObserverObject).
    virtual int observerCount() const = 0;
    virtual ObserverInfo observer(int index) const = 0;
    // Calls the callback of the live observer of that parameter on the calling thread, with the user data the
    // plug-in gave; false when there is no such observer or callback.
    virtual bool fireValue(std::uint32_t parameterId, std::int32_t value) = 0;
    virtual bool fireBegin(std::uint32_t parameterId) = 0;
    virtual bool fireEnd(std::uint32_t parameterId) = 0;

protected:
    ~IControl() = default;
};

// The fake's third export.
inline constexpr const char* kGetControlName = "getFakeServerControl";
using GetControlFunction = IControl* (*)();

} // namespace FakeServer
