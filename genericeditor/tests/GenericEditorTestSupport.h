#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

#include "memapi/StdIMemAPI.h"
#include "platform/testsupport/Environment.h"

class CompIMPInitialise;
class IClientServices;
struct FixtureEditorCounters;

namespace GenericEditorTesting
{

// One MAPI_associate call.
struct Association
{
    void* proxy;
    void* prefs;
    int index;
    IClientServices* services;
};

// A memory API that records what the component asks of it; everything else answers a plain value.
class FakeMemAPI : public StdIMemAPI
{
public:
    FakeMemAPI();
    ~FakeMemAPI() override;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs) override;
    // As the product memory API: two port proxies.
    int MAPI_proxiesNeeded() const override { return 2; }
    int MAPI_pairCopy(short, int, int, bool) override { return kNotImplemented; }
    int MAPI_pairBreak(short, int, int) override { return kNotImplemented; }
    int MAPI_getNumElements(int*) const override { return 0; }
    int MAPI_getNumParams(short, int*) const override { return 0; }
    int MAPI_getNumChannels(short, int*) const override { return 0; }
    int MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const override { return 0; }
    int MAPI_setLibData(int, short, short, const unsigned char*, int, bool) override { return 0; }
    int MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const override
    {
        return kFailure;
    }
    int MAPI_getIndParamDefault(short, short, short, bool, int*) const override { return 0; }
    int MAPI_getIndParamMin(short, short, short, int*) const override { return 0; }
    int MAPI_getIndParamMax(short, short, short, int*) const override { return 127; }
    int MAPI_getIndParam(short, short, short, bool, int*) const override { return 0; }
    int MAPI_setIndParam(short, short, short, int, unsigned int, EPostAction) override { return 0; }
    unsigned int MAPI_dirtyAllFlags(int*) const override { return 0; }
    unsigned int MAPI_lcdFlags(int*) const override { return 0; }
    unsigned int MAPI_smFlags(int*) const override { return 0; }
    int MAPI_parse(TCompleteAddress&, const QString*) const override { return kFailure; }
    int MAPI_assignServerChannel(TMemProxy*, int) const override { return 0; }
    int MAPI_assignServer(QObject*, int) const override { return 0; }
    int MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const override { return 0; }
    MemAPITask* MAPI_memApiTaskObject(int* error) const override
    {
        if (error)
            *error = kFailure;
        return nullptr;
    }
    int MAPI_writeMIDI(const void*, int) const override { return 0; }
    int MAPI_readMIDI(const void*, int, bool, bool) override { return 0; }
    int MAPI_getIndParamDirectMemAPI(int& value, short, short, short) const override
    {
        value = 0;
        return 0;
    }
    int MAPI_getElementDirty(short, unsigned int) override { return 0; }
    int MAPI_getIndParamDirty(short, short, short, unsigned int, bool) override { return kFailure; }
    int MAPI_getIndFloatParam(int, float, int) override { return 0; }
    int MAPI_getDisplayStringForValue(short, int, QString*, QPixmap*, int, int, short, short) const override
    {
        return kFailure;
    }
    int MAPI_frequency(int*) const override { return 0; }
    int MAPI_faderConvertLinearToNonLinear(int&, short, short, int) override { return 0; }
    int MAPI_faderConvertNonLinearToLinear(int&, short, short, int) override { return 0; }
    void* MAPI_xtndInterface(int*) override { return nullptr; }
    int MAPI_translateSymbolicNames(TSymbolQuery*) const override { return kNotImplemented; }
    int MAPI_maxAllChannels(int*) const override { return 16; }
    int MAPI_postParamChangeMIDImsg(short, short, short, int) const override { return 0; }
    bool MAPI_identicalElements(short, short, short, int*) const override { return false; }
    int MAPI_getIndParamEditState(short, short, short, bool& visible, bool& enabled) override
    {
        visible = enabled = true;
        return 0;
    }
    int MAPI_serviceFrequentTasks() override { return 0; }
    int MAPI_incDecMode() const override { return 0; }

    QList<Association> associations;
    std::atomic<int> references{1};
};

// The component's memory-API factory in the tests: an IUnknown whose QueryInterface for the memory API's id
// hands out a new memory API made by `make`. Starts with one reference; the last Release deletes it.
class MemAPIFactory final : public IUnknown
{
public:
    explicit MemAPIFactory(std::function<IMemAPI*()> make);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    std::function<IMemAPI*()> m_make;
    std::atomic<int> m_count{1};
};

// A factory whose QueryInterface with the memory API's id makes a FakeMemAPI; installed as the component's
// factory source for the life of the object. The last memory API made is kept in lastMade.
class FakeFactoryScope
{
public:
    FakeFactoryScope();
    ~FakeFactoryScope();
    static FakeMemAPI* lastMade;
    static int factoriesMade;
};

// A temporary install tree with TARNLOW_ROOT pointed at it, and its "Plugins" folder.
class AddOnTree
{
public:
    AddOnTree();
    // The plug-in folder, "<root>/lib/korvel-vst/Tarnlow AB/Plugins/".
    QString plugins() const;
    // Copies the fixture editor add-on to the relative path, with the entries file (none when empty).
    void addFixture(const QString& relative, const QString& entries = QString());
    // Copies any file there.
    void addFile(const QString& relative, const QString& source);
    void addText(const QString& relative, const QByteArray& text);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestSupport::ScopedEnvironment> m_root;
};

// The counters of the add-on at index in the component's list (null when there is none).
FixtureEditorCounters* counters(CompIMPInitialise* component, int index);

// Runs the GUI thread's posted events until the predicate holds or the time is up.
template <class Predicate> bool spinUntil(Predicate predicate, int milliseconds = 5000);

// The entries of Must show 4's menu fixture, one add-on per line group.
QString entryLine(const QString& path, int group, int order, int flags, const QString& shortcut = QString(),
                  int createId = 0, const QString& classId = QString());

} // namespace GenericEditorTesting

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Predicate> bool GenericEditorTesting::spinUntil(Predicate predicate, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate())
    {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
