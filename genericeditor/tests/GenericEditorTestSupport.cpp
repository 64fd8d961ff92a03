/*
 * Surrounds the component under test with a fake memory API and a temporary plug-in folder.
 * FakeFactoryScope installs a source that makes a MemAPIFactory, whose QueryInterface in turn
 * makes a FakeMemAPI and leaves it in lastMade, where a test picks it up. The scope has to be
 * alive when the component asks for its factory, and lastMade is valid only while references on
 * that object remain. AddOnTree lays out the add-on files, and the free functions read an add-on's
 * counters and build entry lines.
 */
#include "GenericEditorTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "platform/com/InterfaceIds.h"

namespace GenericEditorTesting
{

FakeMemAPI::FakeMemAPI()
{
    initialize();
}

FakeMemAPI::~FakeMemAPI()
{
    MAPI_closingDown(true);
    terminate();
}

HRESULT FakeMemAPI::QueryInterface(CFUUIDBytes iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IMemAPI)
    {
        AddRef();
        *out = static_cast<IMemAPI*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeMemAPI::AddRef()
{
    return ++references;
}

ULONG FakeMemAPI::Release()
{
    // The new count is copied first because the member can't be read after the delete.
    const int count = --references;
    if (count == 0)
    {
        // Cleared only when it still names this object; a newer memory API may have taken its
        // place and has to stay reachable.
        if (FakeFactoryScope::lastMade == this)
            FakeFactoryScope::lastMade = nullptr;
        delete this;
    }
    return count;
}

int FakeMemAPI::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs)
{
    associations.append(Association{proxy, prefs, index, cs});
    return StdIMemAPI::MAPI_associate(proxy, prefs, index, cs);
}

FakeMemAPI* FakeFactoryScope::lastMade = nullptr;
int FakeFactoryScope::factoriesMade = 0;

MemAPIFactory::MemAPIFactory(std::function<IMemAPI*()> make) : m_make(std::move(make)) {}

HRESULT MemAPIFactory::QueryInterface(CFUUIDBytes iid, void** out)
{
    if (iid == IID_IMemAPI)
    {
        *out = m_make();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG MemAPIFactory::AddRef()
{
    return ++m_count;
}

ULONG MemAPIFactory::Release()
{
    const int count = --m_count;
    if (count == 0)
        delete this;
    return count;
}

FakeFactoryScope::FakeFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(
        []() -> IUnknown*
        {
            ++factoriesMade;
            return new MemAPIFactory(
                []() -> IMemAPI*
                {
                    auto* api = new FakeMemAPI;
                    lastMade = api;
                    return api;
                });
        });
}

FakeFactoryScope::~FakeFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
}

AddOnTree::AddOnTree()
{
    QDir().mkpath(plugins());
    // m_root is declared after m_dir, so it is destroyed first and the variable's scope ends
    // before the directory is removed.
    m_root = std::make_unique<TestSupport::ScopedEnvironment>("TARNLOW_ROOT", m_dir.path().toStdString());
}

QString AddOnTree::plugins() const
{
    return m_dir.path() + QStringLiteral("/lib/korvel-vst/Tarnlow AB/Plugins/");
}

void AddOnTree::addFile(const QString& relative, const QString& source)
{
    const QString target = plugins() + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy doesn't overwrite, so adding to the same relative path twice keeps the first
    // file.
    QFile::copy(source, target);
}

void AddOnTree::addFixture(const QString& relative, const QString& entries)
{
    addFile(relative, QStringLiteral(GENERICEDITOR_FIXTURE_ADDON));
    if (!entries.isEmpty())
        addText(relative + QStringLiteral(".entries"), entries.toUtf8());
}

void AddOnTree::addText(const QString& relative, const QByteArray& text)
{
    const QString target = plugins() + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

FixtureEditorCounters* counters(CompIMPInitialise* component, int index)
{
    if (!component || index < 0 || index >= component->modules().size())
        return nullptr;
    return static_cast<FixtureEditorCounters*>(
        component->modules()[index]->addOn->GP_queryInterface(kFixtureCountersId));
}

QString entryLine(const QString& path, int group, int order, int flags, const QString& shortcut, int createId,
                  const QString& classId)
{
    // Flags are written in hexadecimal and the other numbers in decimal, so flags 16 becomes 10.
    // An empty path or shortcut becomes a dash, while an empty class id leaves the last field
    // empty.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7\n")
        .arg(path.isEmpty() ? QStringLiteral("-") : path)
        .arg(group)
        .arg(order)
        .arg(flags, 0, 16)
        .arg(shortcut.isEmpty() ? QStringLiteral("-") : shortcut)
        .arg(createId)
        .arg(classId);
}

} // namespace GenericEditorTesting
