#pragma once

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "evtsrv/EventPortManager.h"
#include "memapi/MemProxy.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelRoot.h"

class CAppServer;

namespace modelservice_testing
{

// Three 8-bit parameters: 0 "Level" 0..127 (initial 64); 1 "Type" 0..3 (initial 1) with the value names
// Off, Hall, Room, Plate; 2 "Mode" with the three allowed values 10, 20, 30 (initial 20), no names.
class Spec8 : public ModelSrv::ParameterSpecInterface<unsigned char>
{
public:
    void init(ModelSrv::ModelParameters<unsigned char>*) override {}
    bool changeType(unsigned char&, unsigned short, ModelSrv::ModelParameters<unsigned char>*) override
    {
        return false;
    }
    unsigned short changeTypeParameterSum() override { return 3; }
    bool isChangeTypeTriggerParameter(unsigned short) override { return false; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return 0; }
    unsigned int typeSum() override { return 0; }
    const char* typeName(unsigned short, unsigned char) override { return ""; }
    unsigned int currentInitial() override { return 0; }
    unsigned int initialSum() override { return 0; }
    const char* initialName(unsigned short, unsigned char) override { return ""; }
    unsigned short parameterSum() override { return 3; }
    const char* parameterName(unsigned short index, unsigned char) override;
    unsigned int sum(unsigned short index) override;
    unsigned char initial(unsigned short index) override;
    unsigned char maximum(unsigned short index) override;
    unsigned char minimum(unsigned short index) override;
    unsigned char center(unsigned short) override { return 0; }
    bool isNeedConvertName(unsigned short index) override { return index == 1; }
    const char* nameFromIndex(unsigned short, unsigned char, unsigned char, unsigned int position) override;
    const char* nameFromValue(unsigned short, unsigned char, unsigned char,
                              const unsigned char& value) override;
    bool isEnableUpdate(unsigned short) override { return true; }
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
};

// One 16-bit parameter "Depth" 0..1000 (initial 500), no names.
class Spec16 : public ModelSrv::ParameterSpecInterface<unsigned short>
{
public:
    void init(ModelSrv::ModelParameters<unsigned short>*) override {}
    bool changeType(unsigned short&, unsigned short, ModelSrv::ModelParameters<unsigned short>*) override
    {
        return false;
    }
    unsigned short changeTypeParameterSum() override { return 1; }
    bool isChangeTypeTriggerParameter(unsigned short) override { return false; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return 0; }
    unsigned int typeSum() override { return 0; }
    const char* typeName(unsigned short, unsigned char) override { return ""; }
    unsigned int currentInitial() override { return 0; }
    unsigned int initialSum() override { return 0; }
    const char* initialName(unsigned short, unsigned char) override { return ""; }
    unsigned short parameterSum() override { return 1; }
    const char* parameterName(unsigned short, unsigned char) override { return "Depth"; }
    unsigned int sum(unsigned short) override { return 0; }
    unsigned short initial(unsigned short) override { return 500; }
    unsigned short maximum(unsigned short) override { return 1000; }
    unsigned short minimum(unsigned short) override { return 0; }
    unsigned short center(unsigned short) override { return 0; }
    bool isNeedConvertName(unsigned short) override { return false; }
    const char* nameFromIndex(unsigned short, unsigned char, unsigned char, unsigned int) override
    {
        return nullptr;
    }
    const char* nameFromValue(unsigned short, unsigned char, unsigned char, const unsigned short&) override
    {
        return nullptr;
    }
    bool isEnableUpdate(unsigned short) override { return true; }
    unsigned int indexFromValue(unsigned short, const unsigned short& value) override { return value; }
    unsigned short valueFromIndex(unsigned short, unsigned int position) override
    {
        return static_cast<unsigned short>(position);
    }
};

// A small model tree with one node of every kind the assistant tells apart. The parameter block Pitch sits
// under Voice, an unnamed node and Element.
class TestTree : public ModelSrv::ModelRoot
{
public:
    explicit TestTree(EvtSrv::EventPortManager* manager) : ModelSrv::ModelRoot(manager) {}

    Spec8 spec8;
    Spec16 spec16;
    ModelSrv::ModelNode voice{this, "Voice"};
    ModelSrv::ModelNode unnamed{&voice, nullptr};
    ModelSrv::ModelNode element{&unnamed, "Element"};
    ModelSrv::ModelParameters<unsigned char> pitch{spec8, &element, "Pitch"};
    ModelSrv::ModelParameters<unsigned short> depth{spec16, this, "DepthBlock"};
    ModelSrv::ModelLeaves<unsigned char, 4> plain8{this, "Plain8"};
    ModelSrv::ModelLeaves<unsigned short, 2> plain16{this, "Plain16"};
    ModelSrv::ModelLeafLimit<unsigned char, 5, 100> leaf8{this, "Leaf8"};
    ModelSrv::ModelLeaf<unsigned char> bare8{this, "Bare8"};
    ModelSrv::ModelLeaf<unsigned short> leaf16{this, "Leaf16"};
    ModelSrv::ModelLeafString<8> name{this, "Name"};
};

class TestAssistant : public ModelServiceAssistant
{
public:
    using ModelServiceAssistant::ModelServiceAssistant;
    void initialize() override {}
};

// The memory API the tests drive: a ModelServiceIMemAPI with its companion and an assistant, counting the
// inside-value reports. start() initialises it; stop() closes it down and terminates it.
class TestMemAPI : public ModelServiceIMemAPI
{
public:
    TestMemAPI();
    ~TestMemAPI() override;

    // Initialises; with a companion (a ModelServiceQObject) unless told otherwise; always with an assistant.
    void start(bool withCompanion = true);
    void stop();

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }
    void updateInside(short element, short param, short channel) override;

    int insideReports = 0;

private:
    CAppServer* m_server = nullptr;
};

// Sets up the event service and a started tree served in this process.
class TreeFixture
{
public:
    TreeFixture();
    ~TreeFixture();
    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<TestTree> tree;
};

// A widget bound like every parameter widget: it registers as observer of its current address and records
// the process calls it receives on the GUI thread; from another thread it only re-posts itself.
class ProbeWidget : public QWidget, public TMemProxy
{
    Q_OBJECT

public:
    explicit ProbeWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    int connectMemAPI() override;
    int calls() const;
    std::function<void()> onProcess;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

private:
    mutable std::mutex m_mutex; // guards m_calls
    int m_calls = 0;
};

// Counts the commit requests of a companion (connected directly: counts on the emitting thread).
class RequestCounter : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> requests{0};

public slots:
    void count() { ++requests; }
};

// Registers a widget as observer of (element, param, channel) without any named address.
void observe(IMemAPI& api, ProbeWidget& widget, short element, short param, short channel);
// Runs the GUI thread's events until the condition holds or 10 s passed.
bool processEventsUntil(const std::function<bool()>& condition);
// Runs the posted events a few times over.
void drainEvents();

} // namespace modelservice_testing
