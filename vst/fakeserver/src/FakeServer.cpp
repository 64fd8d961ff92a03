// The fake editor server: records every call and answers from the test's script.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

#include <regex.h>

#include "fakeserver/FakeServerControl.h"
#include "fakeserver/vstserver_fake_export.h"

namespace FakeServer
{

namespace
{

// Arguments as text: numbers as they are, texts quoted, pointers as addresses.
class Arguments
{
public:
    // Takes whatever the overloads below don't match exactly, mainly integers. An eight-bit
    // integer would be streamed as a character here, which is why callers cast bytes and
    // characters to int first.
    template <typename T> Arguments& operator<<(const T& value)
    {
        separate();
        m_out << value;
        return *this;
    }
    // Without this overload a bool would go through the template and be recorded as 1 or 0 rather
    // than as a word.
    Arguments& operator<<(bool value)
    {
        separate();
        m_out << (value ? "true" : "false");
        return *this;
    }
    // Six significant digits: 0.5 is recorded as 0.5 and one third as 0.333333. Tests that compare
    // the text must expect this rounding. The longest result, such as -1.23457e+308, fits well
    // within the buffer.
    Arguments& operator<<(double value)
    {
        separate();
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        m_out << text;
        return *this;
    }
    // A null pointer is recorded as the bare word null, so a test can tell it from an empty text,
    // which is recorded as two quotes. Quotes inside the text are not escaped.
    Arguments& operator<<(const char* text)
    {
        separate();
        if (text)
            m_out << '"' << text << '"';
        else
            m_out << "null";
        return *this;
    }
    Arguments& operator<<(const void* pointer)
    {
        separate();
        m_out << pointer;
        return *this;
    }
    std::string text() const { return m_out.str(); }

private:
    // Called by each operator before it writes, so the separator stands between values and not
    // before the first: 7 and then true gives "7, true".
    void separate()
    {
        if (m_any)
            m_out << ", ";
        m_any = true;
    }
    std::ostringstream m_out;
    // Set by the first value written. It can't be replaced by a test for empty output without also
    // looking into the stream.
    bool m_any = false;
};

// Encodes each 16-bit unit by itself as one to three bytes; a null pointer gives an empty string.
// For example U+00E9 becomes C3 A9 by the two-byte branch, and U+20AC becomes E2 82 AC by the
// three-byte branch.
std::string utf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
    {
        const char32_t c = *text;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// Copies a name's bytes without a terminator, at most `size`.
std::int32_t copyName(const std::string* name, char* buffer, std::uint32_t size)
{
    // A null name is how the callers say that the script has no entry, so an unscripted name fails
    // and the buffer stays untouched.
    if (!name || !buffer)
        return VstServerStatus::kFailed;
    // A longer name is cut at size and still answers kOk. A shorter one leaves the rest of the
    // buffer as the caller had it, so a caller that wants a terminated string must clear the
    // buffer beforehand.
    std::memcpy(buffer, name->data(), std::min<std::size_t>(name->size(), size));
    return VstServerStatus::kOk;
}

// Declared ahead because Control keeps pointers to both classes while their own code calls
// control(). The Control methods that look inside them are therefore defined after both classes.
class FakeEditorConnect;
class FakeObserver;

// Holds the call records, the script and the tables of servers and observers. The mutex is not
// recursive, so no method may call another locking method, or code of the plug-in, while it holds
// the lock.
class Control final : public IControl
{
public:
    // Leaves m_servers and m_observers alone, since the plug-in may still hold those objects and
    // each has stored its index into the tables.
    void reset() override
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
        m_script = Script{};
    }
    // Returns a copy. To change one answer, a test takes the copy, edits it and hands it back with
    // setScript; the lock does not span the two calls, so two threads doing this can overwrite
    // each other's edit.
    Script script() const override
    {
        std::lock_guard lock(m_mutex);
        return m_script;
    }
    void setScript(const Script& script) override
    {
        std::lock_guard lock(m_mutex);
        m_script = script;
    }
    // A snapshot: calls recorded later don't appear in a vector already returned.
    std::vector<Call> calls() const override
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // Counts released servers too, because their entries stay in the table. The highest valid
    // index is therefore always this count minus one.
    int serverCount() const override
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_servers.size());
    }
    VstIEditorConnect* server(int index) const override;
    VstIVstConnect* vstConnect(int index) const override;
    VstIControllerInterface* controller(int index) const override;
    VstIEffectInterface* effect(int index) const override;

    int observerCount() const override
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_observers.size());
    }
    ObserverInfo observer(int index) const override;
    bool fireValue(std::uint32_t parameterId, std::int32_t value) override;
    bool fireBegin(std::uint32_t parameterId) override;
    bool fireEnd(std::uint32_t parameterId) override;

    // --- for the fake's objects

    void record(int server, int observer, Face face, int slot, const char* operation,
                std::string arguments = {})
    {
        // The thread id is taken here, so this must run on the thread that made the call. The
        // braces fill Call in the order of its fields; a new field in Call has to be placed with
        // this list in mind.
        std::lock_guard lock(m_mutex);
        m_calls.push_back(
            {server, observer, face, slot, operation, std::move(arguments), std::this_thread::get_id()});
    }
    // Runs read while the lock is held, so read must not record, fire or call the plug-in: each of
    // these could come back for the same mutex and deadlock. The plain auto return type yields a
    // value, so no reference into the script gets out past the lock.
    template <typename F> auto withScript(F&& read) const
    {
        std::lock_guard lock(m_mutex);
        return read(m_script);
    }
    // The index is the position in the table, counted from 0: the first server gets 0, the second
    // 1.
    int addServer(FakeEditorConnect* server)
    {
        std::lock_guard lock(m_mutex);
        m_servers.push_back(server);
        return static_cast<int>(m_servers.size()) - 1;
    }
    void removeServer(int index)
    {
        std::lock_guard lock(m_mutex);
        // The entry is emptied, not erased. Erasing would shift the later servers and make the
        // indexes they stored, and those in recorded calls, point at the wrong entry.
        m_servers[std::size_t(index)] = nullptr;
    }
    int addObserver(FakeObserver* observer, const ObserverInfo& info)
    {
        std::lock_guard lock(m_mutex);
        m_observers.push_back({observer, info});
        return static_cast<int>(m_observers.size()) - 1;
    }
    void removeObserver(int index)
    {
        std::lock_guard lock(m_mutex);
        // The object pointer is cleared so that fire skips this entry, while the info stays with
        // alive set to false, so that a test can still read what the observer was made with.
        m_observers[std::size_t(index)].object = nullptr;
        m_observers[std::size_t(index)].info.alive = false;
    }

private:
    // The info is a copy beside the pointer, so it can be read after the observer has deleted
    // itself.
    struct ObserverRecord
    {
        FakeObserver* object;
        ObserverInfo info;
    };
    enum class Callback
    {
        Value,
        Begin,
        End
    };
    // Shared body of the three fire methods; the value is used for Callback::Value and ignored for
    // the other two.
    bool fire(std::uint32_t parameterId, Callback which, std::int32_t value);
    // Gives null both for an index out of range and for a released server. The sign is checked
    // before the cast, as -1 cast to size_t would become a huge number.
    FakeEditorConnect* serverAt(int index) const
    {
        std::lock_guard lock(m_mutex);
        return index >= 0 && std::size_t(index) < m_servers.size() ? m_servers[std::size_t(index)] : nullptr;
    }

    mutable std::mutex m_mutex; // guards everything below
    Script m_script;
    std::vector<Call> m_calls;
    // Not owned: a server deletes itself in release and takes its pointer out of here first.
    std::vector<FakeEditorConnect*> m_servers;
    std::vector<ObserverRecord> m_observers;
};

Control& control()
{
    // Made on first use, and C++ makes that initialisation happen once even if several threads
    // arrive together. Each loaded copy of the library has its own instance, so the control must
    // come from the same library as the objects.
    static Control instance;
    return instance;
}

class FakeObserver final : public VstIObserver
{
public:
    FakeObserver(void* userData, const ObserverInfo& info, VstObserverValueCallback value,
                 VstObserverEditCallback begin, VstObserverEditCallback end)
        : m_userData(userData), m_info(info), m_value(value), m_begin(begin), m_end(end)
    {
        // Set before the info is handed over, since the control keeps its own copy and a later
        // change to m_info would not reach it.
        m_info.alive = true;
        m_index = control().addObserver(this, m_info);
    }

    // Ends the object's life. The record needs m_index and the table entry must be cleared while
    // the object still exists, so delete comes last and no member may be used after it.
    void release() override
    {
        control().record(-1, m_index, Face::Observer, 0, "release");
        control().removeObserver(m_index);
        delete this;
    }
    // The getters of this class are recorded like any other call, under the observer's index and
    // with -1 for the server.
    std::uint32_t getParamID() const override
    {
        control().record(-1, m_index, Face::Observer, 1, "getParamID");
        return m_info.parameterId;
    }
    std::int32_t getElement() const override
    {
        control().record(-1, m_index, Face::Observer, 2, "getElement");
        return m_info.element;
    }
    std::int32_t getIndex() const override
    {
        control().record(-1, m_index, Face::Observer, 3, "getIndex");
        return m_info.index;
    }
    std::int32_t getCh() const override
    {
        control().record(-1, m_index, Face::Observer, 4, "getCh");
        return m_info.channel;
    }
    ParamModeType modeAttribute() const override
    {
        control().record(-1, m_index, Face::Observer, 5, "modeAttribute");
        return m_info.mode;
    }
    void checkTimeOut() override { control().record(-1, m_index, Face::Observer, 6, "checkTimeOut"); }

    // This and the three callback getters record nothing: the control uses them in fire while it
    // holds the lock, and a record there would deadlock.
    void* userData() const { return m_userData; }
    VstObserverValueCallback valueCallback() const { return m_value; }
    VstObserverEditCallback beginCallback() const { return m_begin; }
    VstObserverEditCallback endCallback() const { return m_end; }

private:
    // Private, so that code outside can't delete an observer or put one on the stack, either of
    // which would bypass release and leave a dangling pointer in the table.
    ~FakeObserver() = default;

    void* m_userData;
    ObserverInfo m_info;
    VstObserverValueCallback m_value;
    VstObserverEditCallback m_begin;
    VstObserverEditCallback m_end;
    int m_index = -1;
};

// The two interfaces share the name getVSTHostType; each face answers its own, so that calls are recorded by
// the slot they came through.
class EditorConnectFace : public VstIEditorConnect
{
public:
    // Final here and passed on under another name, so that FakeEditorConnect can override
    // editorHostType and vstHostType separately. Overriding getVSTHostType there would serve both
    // interfaces with one body and lose which slot was used.
    VSTHostType::HostType getVSTHostType() final { return editorHostType(); }

protected:
    ~EditorConnectFace() = default;
    virtual VSTHostType::HostType editorHostType() = 0;
};

class VstConnectFace : public VstIVstConnect
{
public:
    VSTHostType::HostType getVSTHostType() final { return vstHostType(); }

protected:
    ~VstConnectFace() = default;
    virtual VSTHostType::HostType vstHostType() = 0;
};

// One object behind both interfaces. The editor side mostly records and answers from the script;
// the connect side records and then forwards to the controller and processor that the plug-in set
// through the editor side. Each method records first, so a call shows up even if it fails or is
// dropped.
class FakeEditorConnect final : public EditorConnectFace, public VstConnectFace
{
    // Reads of the script, under the control's lock.
    template <typename F> auto script(F&& read) const { return control().withScript(std::forward<F>(read)); }
    // An id without a scripted range answers {0, 0}, so its minimum, maximum and step count are
    // all 0.
    std::pair<std::int32_t, std::int32_t> range(std::uint32_t id) const
    {
        return script(
            [id](const Script& s)
            {
                const auto it = s.ranges.find(id);
                return it == s.ranges.end() ? std::pair<std::int32_t, std::int32_t>{0, 0} : it->second;
            });
    }
    VSTHostType::HostType hostType() const
    {
        // Read into a local so that the lambda needs no access to the object. A scripted override
        // wins over the type the plug-in set, but does not erase it: once the override is off, the
        // set type answers again.
        const VSTHostType::HostType set = m_hostType;
        return script([set](const Script& s) { return s.overrideHostType ? s.hostType : set; });
    }

public:
    // Registers itself in the control's table, which fixes the index used in its records for its
    // whole life.
    FakeEditorConnect() : m_index(control().addServer(this)) {}

    VstIControllerInterface* controllerInterface() const { return m_controller.load(); }
    VstIEffectInterface* effectInterface() const { return m_effect.load(); }

    // --- VstIEditorConnect

    void release() override
    {
        record(0, "release");
        control().removeServer(m_index);
        delete this;
    }
    std::int32_t initialize() override
    {
        record(1, "initialize");
        return script([](const Script& s) { return s.initializeStatus; });
    }
    std::int32_t connectEditor() override
    {
        // This and disconnectEditor always answer kOk; the script has no entry for them.
        record(2, "connectEditor");
        return VstServerStatus::kOk;
    }
    std::int32_t disconnectEditor() override
    {
        record(3, "disconnectEditor");
        return VstServerStatus::kOk;
    }
    std::int32_t readyCreateEditorWindow() override
    {
        record(4, "readyCreateEditorWindow");
        return script([](const Script& s) { return s.windowStatus; });
    }
    std::int32_t getEditorWindowRect(tagRECT* rect) override
    {
        // Recorded before the null check, so a failed call with a null rectangle is seen by the
        // test as well.
        record(5, "getEditorWindowRect", Arguments() << static_cast<const void*>(rect));
        if (!rect)
            return VstServerStatus::kFailed;
        *rect = script([](const Script& s) { return s.windowRect; });
        return VstServerStatus::kOk;
    }
    std::int32_t createEditorWindow(void* parentView, const tagRECT& rect) override
    {
        record(6, "createEditorWindow",
               Arguments() << static_cast<const void*>(parentView) << rect.left << rect.top << rect.right
                           << rect.bottom);
        return script([](const Script& s) { return s.windowStatus; });
    }
    std::int32_t closeEditorWindow() override
    {
        record(7, "closeEditorWindow");
        return script([](const Script& s) { return s.closeStatus; });
    }
    std::int32_t showEditorWindow() override
    {
        record(8, "showEditorWindow");
        return script([](const Script& s) { return s.windowStatus; });
    }
    void addObserver(VstIObserver* observer) override
    {
        // Recorded only. An observer is known to the control from the moment it is made, so firing
        // works whether or not it was added here.
        record(9, "addObserver", Arguments() << static_cast<const void*>(observer));
    }
    void removeObserver(VstIObserver* observer) override
    {
        // Does not stop the observer from being fired; only its release does that.
        record(10, "removeObserver", Arguments() << static_cast<const void*>(observer));
    }
    void connectSimpleNotifier() override { record(11, "connectSimpleNotifier"); }
    std::int32_t getValueStepCount(std::uint32_t id) override
    {
        record(12, "getValueStepCount", Arguments() << id);
        const auto [minimum, maximum] = range(id);
        // The number of steps, not of values: a scripted range of 0 to 127 answers 127, though it
        // holds 128 values.
        return maximum - minimum;
    }
    void setVSTValue(std::uint32_t id, double normalized) override
    {
        // The value is recorded but not stored, so getVSTValue goes on answering what the script
        // holds. A test that wants the new value back must script it.
        record(13, "setVSTValue", Arguments() << id << normalized);
    }
    std::int32_t getVSTValue(std::uint32_t id) override
    {
        record(14, "getVSTValue", Arguments() << id);
        return script(
            [id](const Script& s)
            {
                const auto it = s.values.find(id);
                return it == s.values.end() ? 0 : it->second;
            });
    }
    std::int32_t getParamMin(std::uint32_t id) override
    {
        record(15, "getParamMin", Arguments() << id);
        return range(id).first;
    }
    std::int32_t getParamMax(std::uint32_t id) override
    {
        record(16, "getParamMax", Arguments() << id);
        return range(id).second;
    }
    void getDisplayStringForValue(std::uint32_t id, std::int32_t value, std::string& text) override
    {
        record(17, "getDisplayStringForValue", Arguments() << id << value);
        script(
            [&](const Script& s)
            {
                // Looked up by the exact pair of id and value. Without an entry the caller's text
                // is left as it was, not cleared.
                const auto it = s.texts.find({id, value});
                if (it != s.texts.end())
                    text = it->second;
                return 0;
            });
    }
    // Plays the script's loading steps on the calling thread and answers only afterwards, so the
    // plug-in must cope with callbacks arriving while it is still inside this call.
    std::int32_t setLoadData(const void* bytes, std::uint32_t length) override
    {
        Arguments arguments;
        arguments << length;
        // The bytes are recorded as quoted text, with the length before them. Passing through
        // c_str means the text ends at the first zero byte, while the length still tells the full
        // size.
        if (bytes && length > 0)
            arguments << std::string(static_cast<const char*>(bytes), length).c_str();
        record(18, "setLoadData", arguments.text());
        // A copy of the whole script, because the steps below take the lock themselves and call
        // into the plug-in. If a callback sets a new script, this load still finishes with the one
        // it started with.
        const Script now = script([](const Script& s) { return s; });
        for (const auto& [id, value] : now.loadValues)
            control().fireValue(id, value);
        // Loaded after the values were reported, so a controller set or cleared by one of those
        // callbacks counts here. Without a controller both notifications are skipped.
        if (VstIControllerInterface* controller = m_controller.load())
        {
            if (now.loadChangesState)
                controller->editorStateChanged();
            if (now.loadChangesLatency)
                controller->changeLatencyTrigger();
        }
        return now.loadDataStatus;
    }
    const VstByteBlock* getSaveData() override
    {
        record(19, "getSaveData");
        // Copied into a member because the caller gets a pointer. It points at the same buffer
        // each time, so the next getSaveData changes what an earlier caller sees, and release ends
        // it.
        m_saveBuffer = script([](const Script& s) { return s.savePayload; });
        return &m_saveBuffer;
    }
    void sendNoteData(const void* bytes, std::uint32_t length) override
    {
        Arguments arguments;
        const auto* data = static_cast<const std::uint8_t*>(bytes);
        // One number for each byte, so 0x90 0x3C 0x64 is recorded as "144, 60, 100". Null data
        // records empty arguments whatever the length says.
        for (std::uint32_t i = 0; data && i < length; ++i)
            arguments << static_cast<int>(data[i]);
        record(20, "sendNoteData", arguments.text());
    }
    const VstVoiceList* getVoiceList() override
    {
        record(21, "getVoiceList");
        // The same rule as for the save buffer: the pointer is good until the next getVoiceList or
        // the release of this server.
        m_voiceList = script([](const Script& s) { return s.voiceList; });
        return &m_voiceList;
    }
    std::int32_t getVoiceCategoryName(std::int32_t category, char* buffer, std::uint32_t size) override
    {
        record(22, "getVoiceCategoryName", Arguments() << category << size);
        return script(
            [&](const Script& s)
            {
                // The name is copied inside the lambda, while the lock is held, since the pointer
                // given to copyName refers to a string inside the script.
                const auto it = s.categoryNames.find(category);
                return copyName(it == s.categoryNames.end() ? nullptr : &it->second, buffer, size);
            });
    }
    std::int32_t getVoiceSubCategoryName(std::int32_t category, std::int32_t subCategory, char* buffer,
                                         std::uint32_t size) override
    {
        record(23, "getVoiceSubCategoryName", Arguments() << category << subCategory << size);
        return script(
            [&](const Script& s)
            {
                const auto it = s.subCategoryNames.find({category, subCategory});
                return copyName(it == s.subCategoryNames.end() ? nullptr : &it->second, buffer, size);
            });
    }
    std::int32_t voiceChange(VoiceBank::Bank bank, std::int32_t number) override
    {
        record(24, "voiceChange", Arguments() << static_cast<int>(bank) << number);
        return script([](const Script& s) { return s.voiceChangeStatus; });
    }
    std::int32_t getVoiceName(VoiceBank::Bank bank, std::int32_t number, char* buffer,
                              std::uint32_t size) override
    {
        record(25, "getVoiceName", Arguments() << static_cast<int>(bank) << number << size);
        return script(
            [&](const Script& s)
            {
                const auto it = s.voiceNames.find({bank, number});
                return copyName(it == s.voiceNames.end() ? nullptr : &it->second, buffer, size);
            });
    }
    std::int32_t findParameter(std::int32_t x, std::int32_t y, std::uint32_t& parameterId) override
    {
        record(26, "findParameter", Arguments() << x << y);
        return script(
            [&](const Script& s)
            {
                // The reference is written only when the script answers kOk. On any other status
                // the caller's parameterId keeps its value.
                if (s.findParameterStatus == VstServerStatus::kOk)
                    parameterId = s.foundParameter;
                return s.findParameterStatus;
            });
    }
    void reflectionMidiAudioPortPreferences(bool apply) override
    {
        record(27, "reflectionMidiAudioPortPreferences", Arguments() << apply);
    }
    void startAutoSync(bool flag) override { record(28, "startAutoSync", Arguments() << flag); }
    void midiChSyncEditorPart(std::int32_t part) override
    {
        record(29, "midiChSyncEditorPart", Arguments() << part);
    }
    const VstByteBlock* getVoiceData(VoiceBank::Bank bank, std::int32_t number) override
    {
        record(30, "getVoiceData", Arguments() << static_cast<int>(bank) << number);
        // A voice that isn't scripted gives a default block, so the caller gets a valid pointer
        // and not null. This buffer is separate from the save buffer, so asking for a voice leaves
        // the saved data in place.
        m_voiceBuffer = script(
            [&](const Script& s)
            {
                const auto it = s.voiceData.find({bank, number});
                return it == s.voiceData.end() ? VstByteBlock{} : it->second;
            });
        return &m_voiceBuffer;
    }
    void loadUserBankData(VoiceBank::Bank bank, std::int32_t number, const void* bytes,
                          std::uint32_t length) override
    {
        // The bank, the number, the length, then the data bytes.
        Arguments arguments;
        arguments << static_cast<int>(bank) << number << length;
        const auto* data = static_cast<const std::uint8_t*>(bytes);
        // Null data with a length above 0 still records the bank, number and length, with no bytes
        // after them.
        for (std::uint32_t i = 0; data && i < length; ++i)
            arguments << static_cast<int>(data[i]);
        record(31, "loadUserBankData", arguments.text());
    }
    void setVstEffectInterface(VstIEffectInterface* processor) override
    {
        record(32, "setVstEffectInterface", Arguments() << static_cast<const void*>(processor));
        // Stored without taking ownership. Null is accepted and turns off the forwarding of MIDI.
        // Atomic, as the connect side may read it on another thread.
        m_effect = processor;
    }
    void setVstControllerInterface(VstIControllerInterface* controller) override
    {
        record(33, "setVstControllerInterface", Arguments() << static_cast<const void*>(controller));
        m_controller = controller;
    }
    void setEditorPosition(std::int32_t x, std::int32_t y) override
    {
        record(34, "setEditorPosition", Arguments() << x << y);
    }
    std::int32_t getConnectType() override
    {
        record(35, "getConnectType");
        return script([](const Script& s) { return s.connectType; });
    }
    std::int32_t getInstanceCount() override
    {
        record(36, "getInstanceCount");
        return script([](const Script& s) { return s.instanceCount; });
    }
    bool isMyAudioPort(const char* name) override
    {
        record(37, "isMyAudioPort", Arguments() << name);
        // The null test comes first, because comparing the stored strings with a null name would
        // be undefined.
        return name && script(
                           [name](const Script& s) {
                               return std::find(s.myAudioPorts.begin(), s.myAudioPorts.end(), name) !=
                                      s.myAudioPorts.end();
                           });
    }
    void setStartMode(bool flag) override { record(38, "setStartMode", Arguments() << flag); }
    bool regularExpComparison(const char* pattern, const char* text) override
    {
        record(39, "regularExpComparison", Arguments() << pattern << text);
        if (!pattern || !text)
            return false;
        // The whole text must match; a pattern that does not compile matches nothing.
        regex_t expression;
        // When compiling fails there is nothing to free, so the early return leaves out regfree.
        if (regcomp(&expression, pattern, REG_EXTENDED) != 0)
            return false;
        regmatch_t match;
        // regexec accepts a match anywhere, so the offsets decide. For the pattern a.c, the text
        // abc gives 0 to 3 and passes; xabc starts at 1 and abcd ends at 3 of 4, so both fail. The
        // offsets are read only after regexec has returned 0, as they are not filled in otherwise.
        const bool whole = regexec(&expression, text, 1, &match, 0) == 0 && match.rm_so == 0 &&
                           match.rm_eo == static_cast<regoff_t>(std::strlen(text));
        regfree(&expression);
        return whole;
    }
    void setActiveEditor(bool active) override { record(40, "setActiveEditor", Arguments() << active); }
    bool sendKeyDownEventToEditor(char character, std::int16_t key, std::int16_t modifiers) override
    {
        // The character is recorded as its number, so a control character or 0 stays readable: the
        // letter A gives 65.
        record(41, "sendKeyDownEventToEditor",
               Arguments() << static_cast<int>(character) << key << modifiers);
        return script([](const Script& s) { return s.keyAnswer; });
    }
    bool sendKeyUpEventToEditor(char character, std::int16_t key, std::int16_t modifiers) override
    {
        record(42, "sendKeyUpEventToEditor", Arguments() << static_cast<int>(character) << key << modifiers);
        return script([](const Script& s) { return s.keyAnswer; });
    }
    bool sendWheelEventToEditor(float distance) override
    {
        // The cast picks the double overload, so the distance is written in the same format as the
        // normalized values of setVSTValue.
        record(43, "sendWheelEventToEditor", Arguments() << static_cast<double>(distance));
        return script([](const Script& s) { return s.wheelAnswer; });
    }
    std::int32_t loadEditorFileFromPath(const char16_t* path) override
    {
        // The temporary string from utf8 lives until the end of the full expression, long enough
        // to be recorded. A null path is recorded as an empty quoted text, not as null. The file
        // is not opened.
        record(44, "loadEditorFileFromPath", Arguments() << utf8(path).c_str());
        return script([](const Script& s) { return s.loadFileStatus; });
    }
    void setVSTHostType(VSTHostType::HostType type) override
    {
        record(45, "setVSTHostType", Arguments() << static_cast<int>(type));
        m_hostType = type;
    }
    VSTHostType::HostType editorHostType() override
    {
        record(46, "getVSTHostType");
        return hostType();
    }

    // --- VstIVstConnect: passed on to the plug-in as the server does

    void writeMidi(const void* data, std::int32_t length) override
    {
        Arguments arguments;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::int32_t i = 0; bytes && i < length; ++i)
            arguments << static_cast<int>(bytes[i]);
        recordVst(0, "writeMidi", arguments.text());
        // Loaded once into locals, so that the checks and the call use the same pointers even if
        // the plug-in clears them meanwhile. Both are needed, since the controller decides whether
        // the processor gets the data.
        VstIEffectInterface* processor = m_effect;
        VstIControllerInterface* controller = m_controller;
        if (!processor || !controller)
            return;
        // A host that needs the audio ports connected gets no MIDI until they are.
        if (controller->isConnectAudioPortHost() && !controller->isConnectAudioPort())
            return;
        processor->writeMidi(data, length);
    }
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override
    {
        recordVst(1, "getAudioPortList");
        VstIControllerInterface* controller = m_controller;
        return controller ? controller->getAudioPortList() : nullptr;
    }
    void setAudioPortList(const char** portIds) override
    {
        Arguments arguments;
        // Reads four entries, so a list that isn't null must have at least four; a null entry is
        // recorded as null. The list goes on to the controller as it came, even when it is null.
        for (int i = 0; portIds && i < 4; ++i)
            arguments << portIds[i];
        recordVst(2, "setAudioPortList", arguments.text());
        if (VstIControllerInterface* controller = m_controller)
            controller->setAudioPortList(portIds);
    }
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override
    {
        recordVst(3, "getMidiOutPortList");
        VstIControllerInterface* controller = m_controller;
        // Without a controller the answer is null, as with the audio port list, so callers must
        // check before they walk through the list.
        return controller ? controller->getMidiOutPortList() : nullptr;
    }
    void setMidiOutPort(const char* portId) override
    {
        recordVst(4, "setMidiOutPort", Arguments() << portId);
        if (VstIControllerInterface* controller = m_controller)
            controller->setMidiOutPort(portId);
    }
    void editorPartSyncMidiCh(std::uint32_t part) override
    {
        recordVst(5, "editorPartSyncMidiCh", Arguments() << part);
        if (VstIControllerInterface* controller = m_controller)
            controller->editorPartSyncMidiCh(part);
    }
    void storeUserBank(VoiceBank::Bank bank, std::int32_t number) override
    {
        recordVst(6, "storeUserBank", Arguments() << static_cast<int>(bank) << number);
        if (VstIControllerInterface* controller = m_controller)
            controller->storeUserBank(bank, number);
    }
    std::string storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number) override
    {
        // Recorded as slot 15 although it stands between slots 6 and 7 here. The slot numbers are
        // what tests compare, so don't renumber them by position.
        recordVst(15, "storeUserBankPreset", Arguments() << static_cast<int>(bank) << number);
        VstIControllerInterface* controller = m_controller;
        return controller ? controller->storeUserBankPreset(bank, number) : std::string();
    }
    void keyMouseEventNotification(std::int32_t eventType, std::uint32_t id) override
    {
        // Recorded only; like valueChangedNotification it is not forwarded, even with a controller
        // set.
        recordVst(7, "keyMouseEventNotification", Arguments() << eventType << id);
    }
    void valueChangedNotification(std::uint32_t id) override
    {
        recordVst(8, "valueChangedNotification", Arguments() << id);
    }
    void changeLatencyTrigger() override
    {
        recordVst(9, "changeLatencyTrigger");
        // The lock was let go when recordVst returned, so the controller may call back into the
        // fake from here.
        if (VstIControllerInterface* controller = m_controller)
            controller->changeLatencyTrigger();
    }
    bool isAudioPortConnectNecessaryHost() override
    {
        recordVst(10, "isAudioPortConnectNecessaryHost");
        VstIControllerInterface* controller = m_controller;
        // Without a controller the answer is true, so audio ports count as needed until the
        // plug-in can say otherwise.
        return controller ? controller->isConnectAudioPortHost() : true;
    }
    VSTHostType::HostType vstHostType() override
    {
        recordVst(11, "getVSTHostType");
        return hostType();
    }

private:
    // Private, so the object has to be made with new and ended by release, which also takes it out
    // of the control's table.
    ~FakeEditorConnect() = default;

    // Serves calls without arguments and those built in one expression; the temporary Arguments
    // can't be copied, so it is taken by reference and turned into text at once. The overload
    // below takes text that was built beforehand in a loop.
    void record(int slot, const char* operation, const Arguments& arguments = {})
    {
        control().record(m_index, -1, Face::EditorConnect, slot, operation, arguments.text());
    }
    void record(int slot, const char* operation, std::string arguments)
    {
        control().record(m_index, -1, Face::EditorConnect, slot, operation, std::move(arguments));
    }
    void recordVst(int slot, const char* operation, const Arguments& arguments = {})
    {
        control().record(m_index, -1, Face::VstConnect, slot, operation, arguments.text());
    }
    void recordVst(int slot, const char* operation, std::string arguments)
    {
        control().record(m_index, -1, Face::VstConnect, slot, operation, std::move(arguments));
    }
    // Set once on construction and const, so records on any thread can read it without a lock.
    const int m_index;
    std::atomic<VstIEffectInterface*> m_effect{nullptr};
    std::atomic<VstIControllerInterface*> m_controller{nullptr};
    std::atomic<VSTHostType::HostType> m_hostType{VSTHostType::kOtherHost};
    // Handed out until the next call of the same kind, by the plug-in's thread that asked.
    VstByteBlock m_saveBuffer;
    VstByteBlock m_voiceBuffer;
    VstVoiceList m_voiceList;
};

VstIEditorConnect* Control::server(int index) const
{
    // Converting to the interface picks that part of the object. The result of vstConnect may
    // therefore be a different address for the same server; null stays null in both.
    return serverAt(index);
}

VstIVstConnect* Control::vstConnect(int index) const
{
    return serverAt(index);
}

VstIControllerInterface* Control::controller(int index) const
{
    FakeEditorConnect* s = serverAt(index);
    // serverAt has let go of the lock by now, so a test must not release the server on another
    // thread during this call.
    return s ? s->controllerInterface() : nullptr;
}

VstIEffectInterface* Control::effect(int index) const
{
    FakeEditorConnect* s = serverAt(index);
    return s ? s->effectInterface() : nullptr;
}

ObserverInfo Control::observer(int index) const
{
    std::lock_guard lock(m_mutex);
    // An index that was never given out answers a default ObserverInfo, with alive false and
    // parameter id 0. Check alive, or the index against observerCount, before trusting the id.
    if (index < 0 || std::size_t(index) >= m_observers.size())
        return {};
    return m_observers[std::size_t(index)].info;
}

// Finds the observer and copies what it needs under the lock, then calls back without it. The
// callback may thus call the control, make observers or release its own.
bool Control::fire(std::uint32_t parameterId, Callback which, std::int32_t value)
{
    void* userData = nullptr;
    VstObserverValueCallback valueCallback = nullptr;
    VstObserverEditCallback editCallback = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The first match in the order of creation is used: with two live observers on one
        // parameter only the older is called, and the younger takes over once the older is
        // released.
        const auto it = std::find_if(m_observers.begin(), m_observers.end(),
                                     [parameterId](const ObserverRecord& r)
                                     { return r.object && r.info.parameterId == parameterId; });
        if (it == m_observers.end())
            return false;
        userData = it->object->userData();
        valueCallback = it->object->valueCallback();
        // For Callback::Value this picks the end callback, which is then not used, since that case
        // returns before the edit callback is looked at.
        editCallback = which == Callback::Begin ? it->object->beginCallback() : it->object->endCallback();
    }
    // The lock is released here, and from this point the observer object is not touched, only the
    // copies.
    if (which == Callback::Value)
    {
        if (!valueCallback)
            return false;
        valueCallback(userData, parameterId, value);
        return true;
    }
    if (!editCallback)
        return false;
    editCallback(userData, parameterId);
    return true;
}

bool Control::fireValue(std::uint32_t parameterId, std::int32_t value)
{
    return fire(parameterId, Callback::Value, value);
}

bool Control::fireBegin(std::uint32_t parameterId)
{
    return fire(parameterId, Callback::Begin, 0);
}

bool Control::fireEnd(std::uint32_t parameterId)
{
    return fire(parameterId, Callback::End, 0);
}

} // namespace
} // namespace FakeServer

// Makes a new server on each call, with the next index. The caller owns it and ends it with
// release. With a null pointer nothing is made and no index is used up. The making itself isn't
// recorded as a call; serverCount shows it.
extern "C" VSTSERVER_FAKE_EXPORT void getVSTEditorConnectObject(VstIEditorConnect** server)
{
    if (server)
        *server = new FakeServer::FakeEditorConnect;
}

extern "C" VSTSERVER_FAKE_EXPORT void
getVSTObserverObject(VstIObserver** observer, void* userData, std::uint32_t parameterId, std::int32_t element,
                     std::int32_t index, std::int32_t channel, VstObserverValueCallback valueCallback,
                     VstIObserver::ParamModeType mode, VstObserverEditCallback beginCallback,
                     VstObserverEditCallback endCallback)
{
    // Checked before anything is made, as an observer without a receiver would stay live in the
    // table with nobody to release it.
    if (!observer)
        return;
    // The alive flag is left at false here; the FakeObserver constructor sets it when it registers
    // itself.
    FakeServer::ObserverInfo info;
    info.parameterId = parameterId;
    info.element = element;
    info.index = index;
    info.channel = channel;
    info.mode = mode;
    *observer = new FakeServer::FakeObserver(userData, info, valueCallback, beginCallback, endCallback);
}

// Hands out the address of the static control. The caller must not delete it, and it is valid only
// as long as the library stays loaded.
extern "C" VSTSERVER_FAKE_EXPORT FakeServer::IControl* getFakeServerControl()
{
    return &FakeServer::control();
}
