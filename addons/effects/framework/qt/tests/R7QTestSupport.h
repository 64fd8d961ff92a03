#pragma once
// What the tests of the storage, the wrapper, the host widget and the bindings share: a product memory API
// with nothing built behind it that binds the named addresses of effect blocks, keeps their values, ranges,
// defaults and display texts in a table and logs what the editor asks of it; a small legacy effect of six
// parameters with its panel of knobs and meters; and a widget that shows it.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "effectframework/JDial.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "r7q/R7QIMemAPI.h"

namespace r7q_test_support
{

// One parameter of the table: where it is and what it holds.
struct Parameter
{
    short element;
    short param;
    short channel;
    int value;
    int min;
    int max;
    int defaultValue;
};

// The product memory API of these tests. Named addresses it knows are bound by MAPI_assignServer with their
// element, parameter and channel (a placeholder channel resolved at once); values live in the table. It logs
// "set <named address>=<value>", "undo <named address>", "show <named address>", "hide <named address>"
// and "assign <named address>". Display texts are "v<value>" unless texts are switched off (then the call
// fails). Made and released on the GUI thread.
class BlockMemAPI final : public R7QIMemAPI
{
public:
    BlockMemAPI();
    ~BlockMemAPI() override;

    // Adds the sixteen parameters of a block table ("FCkVoiceInsertionBlockParam16") at element, channel,
    // with range 0 .. 127, default 64, value 10 x parameter number, and a meter ("...Meter/kLevelMeter") at
    // meterElement.
    void addBlock(const QString& table, short element, short channel, const QString& meterTable = {},
                  short meterElement = 0);
    void add(const QString& address, const Parameter& parameter);
    Parameter* find(const QString& address);
    // The value at an address (-1 when unknown).
    int value(const QString& address) const;
    std::vector<std::string> events(const std::string& prefix = {}) const;
    void clearLog() { m_log.clear(); }
    // The bound notifiers of an address, told that its value changed as the memory API tells them.
    void setFromInstrument(const QString& address, int value);

    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given) override;
    int MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id) override;
    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamDefault(short element, short param, short channel, bool alternative,
                                int* error) const override;
    int MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                  bool& enabled) override;
    unsigned int MAPI_dirtyAllFlags(int* error) const override;
    int MAPI_getRawStringForValue(short element, short param, short channel, int value,
                                  std::string* out) const override;
    int MAPI_save4undo(TMemProxy* proxy) override;
    int MAPI_showInformation(TMemProxy* proxy) override;
    int MAPI_hideInformation(TMemProxy* proxy) override;
    int MAPI_knobMode() const override { return knobMode; }
    int MAPI_sliderMode() const override { return sliderMode; }
    int MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) const override;
    int MAPI_writeMIDI(const void* data, int length) const override;

    int knobMode = 0;
    int sliderMode = 0;
    bool texts = true;
    // Every notifier bound so far that still lives.
    std::vector<TMemProxy*> boundProxies() const;

private:
    using Key = std::tuple<short, short, short>;
    const Parameter* at(short element, short param, short channel) const;
    Parameter* at(short element, short param, short channel);
    std::string name(const TMemProxy* proxy) const;
    std::string name(short element, short param, short channel) const;

    std::map<QString, Parameter> m_parameters;
    mutable std::vector<QPointer<QObject>> m_bound;
    mutable std::vector<std::string> m_log;
};

// Owns a BlockMemAPI and releases it as the memory API is released.
struct BlockMemAPIHolder
{
    BlockMemAPIHolder() : api(new BlockMemAPI) {}
    ~BlockMemAPIHolder() { api->Release(); }
    BlockMemAPIHolder(const BlockMemAPIHolder&) = delete;
    BlockMemAPIHolder& operator=(const BlockMemAPIHolder&) = delete;
    BlockMemAPI* operator->() const { return api; }
    BlockMemAPI& operator*() const { return *api; }

    BlockMemAPI* api;
};

// Resource ids of the test panel's images.
inline constexpr long kBackgroundId = 1;
inline constexpr long kKnobId = 2;
inline constexpr long kMeterId = 3;

// The test effect's index table: effect parameters 0 .. 4 stand for slots 0, 1, 2, 5 and 10; parameter 5 is
// the editor's own (JLib 0 .. 10).
extern const KVP_R7QIndexInfo kTestIndexTable[];
// Its bitmap table: images made by the test program in a temporary folder, 312 x 166 background, a 31-frame
// knob strip of 30 x 30 cells, a 16-frame meter strip of 8 x 40 cells.
const KVP_R7QBitmapInfo* TestBitmapTable();

// The knobs' places: knob i at (10 + 50 i, 40), 30 x 30.
JRect KnobRect(long i);
QPoint KnobCentre(long i);
// The two meters (channels 0 and 1) at (20, 100) and (40, 100), 8 x 40.
JRect MeterRect(long channel);

class TestEffect : public JOldEffect
{
public:
    explicit TestEffect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}
    void Initialize() override;
};

// The panel: the background, one knob per parameter and two meters; DoCommand keeps the commands.
class TestPanel : public JOldGuiEditor
{
public:
    explicit TestPanel(JEditorWrapper* wrapper) : JOldGuiEditor(wrapper) {}
    void Open() override;
    void DoCommand(long command, const void* data) override;
    std::vector<JAnimDial*> knobs;
    std::vector<JControl*> meters;
    std::vector<long> commands;
    std::vector<long> parameterInfoChanges;
    void SetEditorProperty_ParameterInfoChanged(long index) override;

    // What the host widget asked of the panel.
    bool DoMouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                     unsigned long time) override;
    bool DoMouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool DoMouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time) override;
    bool DoKeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    void SetDialEditMode(long mode) override;
    void SetSliderEditMode(long mode) override;
    int mouseDowns = 0;
    int mouseUps = 0;
    std::vector<long> wheelSteps;
    std::vector<std::pair<int, long>> keys;
    std::vector<long> dialModes;
    std::vector<long> sliderModes;
};

// The effect editor widget of the test effect, built as every effect widget is; it keeps the raw meter levels
// it is asked to convert.
class TestFxEditor : public PvxEditor
{
    Q_OBJECT

public:
    TestFxEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~TestFxEditor() override;

    float R7QMeterToKVPMeter(int level) override;
    // The storage's view of the widget's parts.
    TestPanel* panel() const { return static_cast<TestPanel*>(m_guiEditor); }
    JR7QParameterStorage* storage() const { return m_parameterStorage; }

    std::vector<int> meterLevels;
    std::vector<std::pair<int, int>> changed;
    void parameterChanged(int slot, int value) override;
};

// One tick of the widget's timer.
void Tick(QWidget& widget);

// A clock the widget's events read; moved by the test.
struct WidgetClock
{
    unsigned long now = 1000;
};

} // namespace r7q_test_support
