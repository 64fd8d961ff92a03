/*
 * Runs the model tree memory API over a plain table of strings. addName stores a text, remembers
 * its index under element and parameter, and registers that index as the leaf with the base class.
 * Reads and writes that arrive through the assistant then use the index to reach the same table
 * that text and setText use. Writes through the assistant are logged, while setText changes the
 * table silently.
 */
#include "NameMemAPI.h"

#include <QObject>

#include "RecordingMemAPI.h"
#include "modelservice/ModelServiceAssistant.h"
#include "platform/appserver/AppServer.h"

namespace widget_bench
{

namespace name_bench
{
// The one node every name leaf hangs on; the assistant below never looks into it.
char g_nameNode;
} // namespace name_bench

// String leaves kept in the memory API's table: a leaf is an index into it.
class NameAssistant : public ModelServiceAssistant
{
public:
    // Keeps a plain pointer to the API and reaches its private table as a friend, so it must not
    // be used after the API is gone.
    explicit NameAssistant(NameMemAPI* api) : ModelServiceAssistant(api), m_names(api) {}

    void initialize() override {}
    void addUpdater(void*) override {}
    void deleteUpdater(void*) override {}
    bool isString(const TMemLeaf&) const override { return true; }
    // An index outside the table leaves the caller's text as it was.
    void getString(const TMemLeaf& leaf, std::string& text) const override
    {
        if (leaf.index >= 0 && static_cast<std::size_t>(leaf.index) < m_names->m_texts.size())
            text = m_names->m_texts[static_cast<std::size_t>(leaf.index)];
    }
    void setString(const TMemLeaf& leaf, std::string& text) override
    {
        if (leaf.index < 0 || static_cast<std::size_t>(leaf.index) >= m_names->m_texts.size())
            return;
        m_names->m_texts[static_cast<std::size_t>(leaf.index)] = text;
        // Logged after the bounds check, so a rejected leaf leaves no entry in writes.
        m_names->writes.push_back(QString::fromLatin1(text.c_str()));
    }

private:
    NameMemAPI* m_names;
};

namespace name_bench
{
// Both halves go through quint16 first. Otherwise a negative param would sign-extend over the
// element: element 1 with param -1 gives 0x0001FFFF, not 0xFFFFFFFF.
quint32 key(short element, short param)
{
    return static_cast<quint32>(static_cast<quint16>(element)) << 16 | static_cast<quint16>(param);
}
} // namespace name_bench

NameMemAPI::NameMemAPI()
{
    m_server = CAppServer::Instance();
    initialize();
    setAssistant(new NameAssistant(this));
    setQself(new QObject);
}

NameMemAPI::~NameMemAPI()
{
    MAPI_closingDown(true);
    terminate();
    if (m_server)
        m_server->release();
}

HRESULT NameMemAPI::QueryInterface(CFUUIDBytes, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

void NameMemAPI::addName(const QString& name, short element, short param, const QString& text)
{
    const int leaf = static_cast<int>(m_texts.size());
    m_texts.push_back(text.toLatin1().toStdString());
    // Adding the same element and param again points the key at the new leaf; the older text stays
    // in the table, so indexes already given out remain valid.
    m_leafOf.insert(name_bench::key(element, param), leaf);
    addAssistantMap(QStringLiteral("kName"), name, element, param, 0, &name_bench::g_nameNode, leaf);
}

QString NameMemAPI::text(short element, short param) const
{
    const int leaf = m_leafOf.value(name_bench::key(element, param), -1);
    // An unknown parameter gives a null string.
    return leaf < 0 ? QString() : QString::fromLatin1(m_texts[static_cast<std::size_t>(leaf)].c_str());
}

void NameMemAPI::setText(short element, short param, const QString& text)
{
    const int leaf = m_leafOf.value(name_bench::key(element, param), -1);
    if (leaf >= 0)
        m_texts[static_cast<std::size_t>(leaf)] = text.toLatin1().toStdString();
}

void NameMemAPI::notify(short element, short param)
{
    if (TObserverProxy* observer = MAPI_findObserver(MAPI_observerId(element, param, 0), nullptr))
        observer->activate(nullptr);
}

int NameMemAPI::MAPI_save4undo(TMemProxy* proxy)
{
    if (!proxy)
        return kFailure;
    undoSteps.push_back(RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*proxy)));
    return kSuccess;
}

} // namespace widget_bench
