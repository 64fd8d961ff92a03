/*
 * Stands in for the instrument and for a real effect, so that the editor classes can be tested
 * without either. The memory API keeps its parameters in a map by address; binding copies element,
 * parameter and channel into a proxy, and later calls find the entry again by these three numbers.
 * Calls that change or show something go into a log which tests read by prefix. The widget builds
 * effect, storage and panel in a fixed order, and its overrides record what they receive before
 * they hand it to the base class.
 */
#include "R7QTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimerEvent>

#include "effectframework/JConvProcs.h"
#include "effectframework/JSlider.h"
#include "effectframework/JVuMeter.h"
#include "memapi/MemProxy.h"

namespace r7q_test_support
{

// --- the memory API ---------------------------------------------------------------------------------------

BlockMemAPI::BlockMemAPI() : R7QIMemAPI(Bare{}) {}

BlockMemAPI::~BlockMemAPI() = default;

// Names count from 1 and parameter numbers from 0: kParameter6 gets parameter 5 and the value 60.
// The sixteen entries share one element and channel, so the parameter number alone tells them
// apart.
void BlockMemAPI::addBlock(const QString& table, short element, short channel, const QString& meterTable,
                           short meterElement)
{
    for (short i = 1; i <= 16; ++i)
        add(QStringLiteral("%1/kParameter%2").arg(table).arg(i),
            Parameter{element, static_cast<short>(i - 1), channel, 10 * i, 0, 127, 64});
    // The meter is added only when a table name is given; the default argument is empty.
    if (!meterTable.isEmpty())
        add(meterTable + QStringLiteral("/kLevelMeter"),
            Parameter{meterElement, 0, channel, 0, 0, 0x7F7F, 0});
}

void BlockMemAPI::add(const QString& address, const Parameter& parameter)
{
    // An address that is already there has its entry replaced.
    m_parameters[address] = parameter;
}

Parameter* BlockMemAPI::find(const QString& address)
{
    const auto found = m_parameters.find(address);
    // The pointer leads into the map itself, so a test can change the entry through it. Adding
    // other addresses does not move it.
    return found == m_parameters.end() ? nullptr : &found->second;
}

int BlockMemAPI::value(const QString& address) const
{
    const auto found = m_parameters.find(address);
    // -1 can also be a real value where a range goes below zero; find tells the two apart.
    return found == m_parameters.end() ? -1 : found->second.value;
}

// Matches only at the start of an entry, so "set" does not find the word inside an address. An
// empty prefix matches every entry. The result is a copy and survives clearLog.
std::vector<std::string> BlockMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& event : m_log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

std::vector<TMemProxy*> BlockMemAPI::boundProxies() const
{
    std::vector<TMemProxy*> proxies;
    // A QPointer turns null when its object is deleted, and the cast of null is null, so dead
    // notifiers drop out here without ever being removed from m_bound.
    for (const QPointer<QObject>& object : m_bound)
        if (auto* proxy = dynamic_cast<TMemProxy*>(object.data()))
            proxies.push_back(proxy);
    return proxies;
}

// The value is stored before the proxies are told, because they read it back through the memory
// API. Nothing is logged as "set", so a test can tell a received value from a sent one.
void BlockMemAPI::setFromInstrument(const QString& address, int newValue)
{
    if (Parameter* parameter = find(address))
        parameter->value = newValue;
    for (TMemProxy* proxy : boundProxies())
        if (proxy->namedAddress() == address)
            proxy->process(nullptr, kProxyChanged, 0);
}

// Returns 0 whether or not it bound anything; only the "assign" entry and the state of the proxy
// show the difference. The method is const, which is why m_bound and m_log are mutable.
int BlockMemAPI::MAPI_assignServer(QObject* object, int) const
{
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (proxy == nullptr)
        return 0;
    const auto found = m_parameters.find(proxy->namedAddress());
    if (found == m_parameters.end())
        return 0;
    m_log.push_back("assign " + proxy->namedAddress().toStdString());
    proxy->setMemAPI(const_cast<BlockMemAPI*>(this));
    // These three numbers are the proxy's key to the table from now on, so they must be set before
    // the refresh below asks for a value.
    proxy->element = found->second.element;
    proxy->param = found->second.param;
    proxy->channel = found->second.channel;
    proxy->setConnected(true);
    m_bound.emplace_back(object);
    proxy->applyConnection(found->second.channel);
    // As the memory API does, the bound proxy is refreshed with the current value.
    ++proxy->silenceCounter();
    // The raised silence counter marks this first refresh as one that is not an edit. The
    // increment and the decrement must stay paired around the call, or the proxy would remain
    // silenced.
    proxy->process(nullptr, kProxyChanged, 1);
    --proxy->silenceCounter();
    return 0;
}

// Accepts the observer without keeping it; bound proxies hear of changes through setFromInstrument
// instead.
int BlockMemAPI::MAPI_registerObserver(TMemProxyBasic*, unsigned int, TObserverProxy*)
{
    return 0;
}

int BlockMemAPI::MAPI_unregisterObserver(TMemProxyBasic*, unsigned int)
{
    return 0;
}

const Parameter* BlockMemAPI::at(short element, short param, short channel) const
{
    // Walks the whole map, since it is sorted by address and not by place. If two addresses share
    // a place, the first in address order is found.
    for (const auto& [address, parameter] : m_parameters)
        if (parameter.element == element && parameter.param == param && parameter.channel == channel)
            return &parameter;
    return nullptr;
}

Parameter* BlockMemAPI::at(short element, short param, short channel)
{
    // The cast to const picks the other overload; without it this method would call itself without
    // end.
    return const_cast<Parameter*>(static_cast<const BlockMemAPI*>(this)->at(element, param, channel));
}

std::string BlockMemAPI::name(short element, short param, short channel) const
{
    for (const auto& [address, parameter] : m_parameters)
        if (parameter.element == element && parameter.param == param && parameter.channel == channel)
            return address.toStdString();
    // A place not in the table is written as numbers, such as "40/7/0", so the log still shows
    // where a call went.
    return std::to_string(element) + "/" + std::to_string(param) + "/" + std::to_string(channel);
}

std::string BlockMemAPI::name(const TMemProxy* proxy) const
{
    return proxy == nullptr ? "null" : name(proxy->element, proxy->param, proxy->channel);
}

// An unknown place reads as 0 with no error, unlike value, which answers -1 for an unknown
// address.
int BlockMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error != nullptr)
        *error = 0;
    const Parameter* parameter = at(element, param, channel);
    return parameter != nullptr ? parameter->value : 0;
}

// Logs first, so a write to an unknown place is seen too. The value is stored as it comes, without
// a check against the range, and no bound proxy is told of it here.
int BlockMemAPI::MAPI_setIndParam(short element, short param, short channel, int newValue, unsigned int,
                                  EPostAction)
{
    m_log.push_back("set " + name(element, param, channel) + "=" + std::to_string(newValue));
    if (Parameter* parameter = at(element, param, channel))
        parameter->value = newValue;
    return 0;
}

int BlockMemAPI::MAPI_getIndParamMin(short element, short param, short channel, int*) const
{
    const Parameter* parameter = at(element, param, channel);
    return parameter != nullptr ? parameter->min : 0;
}

int BlockMemAPI::MAPI_getIndParamMax(short element, short param, short channel, int*) const
{
    const Parameter* parameter = at(element, param, channel);
    return parameter != nullptr ? parameter->max : 0;
}

int BlockMemAPI::MAPI_getIndParamDefault(short element, short param, short channel, bool, int*) const
{
    const Parameter* parameter = at(element, param, channel);
    return parameter != nullptr ? parameter->defaultValue : 0;
}

// Fails with the same code as MAPI_getRawStringForValue and leaves visible and enabled as the
// caller set them.
int BlockMemAPI::MAPI_getIndParamEditState(short, short, short, bool&, bool&)
{
    return static_cast<int>(0x80000008u);
}

unsigned int BlockMemAPI::MAPI_dirtyAllFlags(int* error) const
{
    if (error != nullptr)
        *error = 0;
    // All bits are set, so whichever flag a caller tests reads as dirty.
    return 0xFFFFFFFFu;
}

int BlockMemAPI::MAPI_getRawStringForValue(short, short, short, int shown, std::string* out) const
{
    if (!texts || out == nullptr)
        return static_cast<int>(0x80000008u);
    // Built apart and moved in: g++ 12 at -O2 misreads a literal copied into *out as overlapping copies.
    std::string text = "v";
    // The text depends on the value alone: 12 gives "v12" at every place.
    text += std::to_string(shown);
    *out = std::move(text);
    return 0;
}

int BlockMemAPI::MAPI_save4undo(TMemProxy* proxy)
{
    m_log.push_back("undo " + name(proxy));
    return 0;
}

int BlockMemAPI::MAPI_showInformation(TMemProxy* proxy)
{
    m_log.push_back("show " + name(proxy));
    return 0;
}

int BlockMemAPI::MAPI_hideInformation(TMemProxy* proxy)
{
    m_log.push_back("hide " + name(proxy));
    return 0;
}

int BlockMemAPI::MAPI_signalSlot(const char*, QObject*, const char*, bool) const
{
    return 0;
}

// Notes only that something was written; the bytes and their length are not kept.
int BlockMemAPI::MAPI_writeMIDI(const void*, int) const
{
    m_log.push_back("write");
    return 0;
}

// --- the test effect --------------------------------------------------------------------------------------

const KVP_R7QIndexInfo kTestIndexTable[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {4, 10}, {5, -1}, {-2, -1}};

const KVP_R7QBitmapInfo* TestBitmapTable()
{
    struct Images
    {
        // Members are initialised in this order, and it matters: the folder must exist before
        // Write saves into it, and the strings must be complete before the rows take their c_str
        // pointers.
        QTemporaryDir dir;
        std::string background;
        std::string knob;
        std::string meter;
        KVP_R7QBitmapInfo rows[4];

        // Stacks the frames from top to bottom and puts the frame number into green: frame 3 has
        // green 24 and frame 30 has 240. The green of the given colour is therefore not used.
        static std::string Write(const QTemporaryDir& dir, const char* file, int width, int height,
                                 QRgb colour, int frames)
        {
            QImage image(width, height * frames, QImage::Format_RGB32);
            for (int k = 0; k < frames; ++k)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        image.setPixel(x, k * height + y, qRgb(qRed(colour), (k * 8) & 255, qBlue(colour)));
            const QString path = dir.filePath(QString::fromLatin1(file));
            image.save(path, "PNG");
            return path.toStdString();
        }

        Images()
            : background(Write(dir, "back.png", 312, 166, qRgb(20, 0, 40), 1)),
              knob(Write(dir, "knob.png", 30, 30, qRgb(200, 0, 0), 31)),
              meter(Write(dir, "meter.png", 8, 40, qRgb(0, 0, 200), 16)), rows{{kBackgroundId,
                                                                                background.c_str()},
                                                                               {kKnobId, knob.c_str()},
                                                                               {kMeterId, meter.c_str()},
                                                                               {0, nullptr}}
        {
        }
    };
    // Made at the first call and kept until the program ends, so the returned rows and their names
    // stay valid for each storage that uses them. The folder goes with the object.
    static Images images;
    return images.rows;
}

JRect KnobRect(long i)
{
    // Knob 3, for example, spans 160 to 190 across and 40 to 70 down, so KnobCentre gives (175,
    // 55).
    return JRect{10 + 50 * i, 40, 40 + 50 * i, 70};
}

QPoint KnobCentre(long i)
{
    const JRect r = KnobRect(i);
    return QPoint(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
}

JRect MeterRect(long channel)
{
    return JRect{20 + 20 * channel, 100, 28 + 20 * channel, 140};
}

namespace test_effect_tables
{

// The number in a Dev name is the slot and not the parameter index: Dev5 is parameter 3.
const char* const kNames[] = {"Dev0", "Dev1", "Dev2", "Dev5", "Dev10", "Local"};
// Device parameters start 0 .. 1 and take their range from the memory API when bound.
const KVP_ParameterDefine kParameters[] = {
    {0, 0.0f, 1.0f, 0.0f, kNames[0], "", &_IntConv, nullptr, 0},
    {0, 0.0f, 1.0f, 0.0f, kNames[1], "", &_IntConv, nullptr, 0},
    {0, 0.0f, 1.0f, 0.0f, kNames[2], "", &_IntConv, nullptr, 0},
    {0, 0.0f, 1.0f, 0.0f, kNames[3], "", &_IntConv, nullptr, 0},
    {0, 0.0f, 1.0f, 0.0f, kNames[4], "", &_IntConv, nullptr, 0},
    {0, 0.0f, 10.0f, 0.1f, kNames[5], "", &_NormalConv, nullptr, 0},
};
const float kProgram0[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f};
const KVP_BankDefine kPrograms[] = {{"Init", kProgram0}};

} // namespace test_effect_tables

void TestEffect::Initialize() {}

// --- the panel --------------------------------------------------------------------------------------------

void TestPanel::Open()
{
    MakeBackground(kBackgroundId);
    // Forgets the controls of an earlier opening, so the indices in both lists always start at 0
    // for the current ones.
    knobs.clear();
    meters.clear();
    for (long i = 0; i < 6; ++i)
    {
        // The frame count 31 and the height 30 must match the knob strip that TestBitmapTable
        // draws. The loop index is also the knob's parameter number.
        JAnimDial* knob = JAnimDial::Create(this, KnobRect(i), i, GetBitmap(kKnobId), 31, 30, kKVP_Point00,
                                            kKVP_DirectionClockwise, 30, 330, 15, 15);
        AddEditorControl(knob);
        knobs.push_back(knob);
    }
    for (long channel = 0; channel < 2; ++channel)
    {
        JControl* meter = JAnimVuMeter::Create(this, MeterRect(channel), channel, GetBitmap(kMeterId), 16, 40,
                                               kKVP_Point00);
        AddVuMeter(meter, channel);
        meters.push_back(meter);
    }
    // The size equals the background image, and the TestFxEditor constructor reads it back after
    // opening the panel.
    SetSize(312, 166);
}

void TestPanel::DoCommand(long command, const void*)
{
    // Commands are only recorded and not passed to the base class.
    commands.push_back(command);
}

void TestPanel::SetEditorProperty_ParameterInfoChanged(long index)
{
    parameterInfoChanges.push_back(index);
    JOldGuiEditor::SetEditorProperty_ParameterInfoChanged(index);
}

bool TestPanel::DoMouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                            unsigned long time)
{
    // Counted before the base class decides, so a press that no control takes is counted as well.
    ++mouseDowns;
    return JOldGuiEditor::DoMouseDown(event, point, buttons, modifiers, time);
}

bool TestPanel::DoMouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                          unsigned long time)
{
    ++mouseUps;
    return JOldGuiEditor::DoMouseUp(event, point, buttons, modifiers, time);
}

bool TestPanel::DoMouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time)
{
    wheelSteps.push_back(steps);
    return JOldGuiEditor::DoMouseWheel(event, point, steps, time);
}

bool TestPanel::DoKeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    // Going through unsigned char keeps codes above 127 positive: 0xE9 is stored as 233, not as
    // -23 where char is signed.
    keys.emplace_back(static_cast<unsigned char>(key), keyCode);
    return JOldGuiEditor::DoKeyDown(event, key, modifiers, keyCode, time);
}

void TestPanel::SetDialEditMode(long mode)
{
    dialModes.push_back(mode);
    JOldGuiEditor::SetDialEditMode(mode);
}

void TestPanel::SetSliderEditMode(long mode)
{
    sliderModes.push_back(mode);
    JOldGuiEditor::SetSliderEditMode(mode);
}

// --- the widget -------------------------------------------------------------------------------------------

TestFxEditor::TestFxEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    auto* fx = new TestEffect(&m_wrapper);
    auto* parameters = new JR7QParameterStorage;
    auto* editor = new TestPanel(&m_wrapper);
    // Both tables must be in the storage before DoOpen, because the panel fetches its images by
    // resource id while it opens.
    parameters->SetIndexInfoList(kTestIndexTable);
    parameters->SetBitmapInfoList(TestBitmapTable());
    // From here the wrapper owns the effect, and after SetGuiEditor the editor as well, so this
    // class deletes neither.
    m_wrapper.SetEffect(fx);
    m_wrapper.SetParameterStorage(parameters);
    m_wrapper.SetGuiEditor(editor);
    m_effect = fx;
    m_parameterStorage = parameters;
    // The cast in panel relies on this pointer being a TestPanel.
    m_guiEditor = editor;
    // The last two numbers are the lengths of the tables: one program and six parameters. They
    // must follow any change to the tables.
    fx->DoSetParameterStorage(parameters, test_effect_tables::kParameters, test_effect_tables::kPrograms, 1,
                              6);
    fx->DoCreateVuBuffer(2);
    fx->DoCreateMidiEvent();
    fx->DoSetPluginCore(new JOldPluginCore(fx));
    // Opening comes before GetSize, since the panel sets its size only in Open; kvpInit then gets
    // 312 by 166.
    editor->DoOpen(kKVP_Point00);
    long width = 0;
    long height = 0;
    editor->GetSize(width, height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

TestFxEditor::~TestFxEditor()
{
    // Called here and not left to the base class, so that it runs while the overrides and lists of
    // this class still exist.
    kvpTerm();
}

float TestFxEditor::R7QMeterToKVPMeter(int level)
{
    // Keeps the raw level; the caller gets the base class's conversion unchanged.
    meterLevels.push_back(level);
    return PvxEditor::R7QMeterToKVPMeter(level);
}

void TestFxEditor::parameterChanged(int slot, int value)
{
    // Holds the slot and the raw device value, before any conversion to an effect parameter.
    changed.emplace_back(slot, value);
    PvxEditor::parameterChanged(slot, value);
}

void Tick(QWidget& widget)
{
    // sendEvent handles the event before it returns, so it may live on the stack, no event loop is
    // needed, and the effects can be checked at once.
    QTimerEvent tick(0);
    QCoreApplication::sendEvent(&widget, &tick);
}

} // namespace r7q_test_support
