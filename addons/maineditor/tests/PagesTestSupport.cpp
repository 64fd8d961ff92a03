#include "PagesTestSupport.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QImage>

#include <cstdlib>

#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"

namespace PagesTestSupport
{

SpyMemAPI::SpyMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}

SpyMemAPI::~SpyMemAPI() = default;

int SpyMemAPI::MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset)
{
    // Only a call with all three at -1 counts as plain; one with channel 3, for example, is passed
    // on without being recorded.
    if (channel == -1 && elementOffset == -1 && paramOffset == -1)
        plainBindings.push_back(root);
    return R7QIMemAPI::MAPI_assignServer(root, channel, elementOffset, paramOffset);
}

int SpyMemAPI::MAPI_assignServerPart(QObject* root, int part)
{
    // Element -1 marks a binding to a part alone, so part 3 gives {root, 3, -1} and its element 2
    // gives {root, 3, 2}.
    bindings.push_back({root, part, -1});
    return R7QIMemAPI::MAPI_assignServerPart(root, part);
}

int SpyMemAPI::MAPI_assignServerPartElement(QObject* root, int part, int element)
{
    bindings.push_back({root, part, element});
    return R7QIMemAPI::MAPI_assignServerPartElement(root, part, element);
}

int SpyMemAPI::MAPI_openSyncDialog(bool automatic, bool unconditional, bool force)
{
    // The base class is not called, so no dialog opens; the test sees the request only through
    // this record.
    syncDialogs.emplace_back(automatic, unconditional, force);
    if (syncStarts)
        (void)MAPI_trySetSyncReadyFlag();
    return kSuccess;
}

int SpyMemAPI::MAPI_preventOpenSyncDialog(bool prevent)
{
    preventions.push_back(prevent);
    return R7QIMemAPI::MAPI_preventOpenSyncDialog(prevent);
}

int SpyMemAPI::MAPI_changeOffline()
{
    ++offlineCalls;
    return R7QIMemAPI::MAPI_changeOffline();
}

IPrefsQuery* SpyMemAPI::MAPI_prefs() const
{
    // The lent object stays the test's own and must live as long as the API may ask for it.
    return prefs ? prefs : R7QIMemAPI::MAPI_prefs();
}

bool SpyMemAPI::MAPI_isEditorPortConnection()
{
    // Tests whether an answer was set, not its value, so a set false is returned as false and does
    // not fall back to the base.
    return editorPort ? *editorPort : R7QIMemAPI::MAPI_isEditorPortConnection();
}

int SpyMemAPI::MAPI_getParamPath(short element, short param, short channel, QString& path) const
{
    // The key has no channel: one text serves the parameter on every channel.
    const auto found = paths.constFind({element, param});
    if (found == paths.constEnd())
        return R7QIMemAPI::MAPI_getParamPath(element, param, channel, path);
    path = found.value();
    return kSuccess;
}

int SpyMemAPI::MAPI_getParamName(short element, short param, short channel, QString& name, bool* flag) const
{
    // When the test's name is used, flag is left unwritten.
    const auto found = names.constFind({element, param});
    if (found == names.constEnd())
        return R7QIMemAPI::MAPI_getParamName(element, param, channel, name, flag);
    name = found.value();
    return kSuccess;
}

int SpyMemAPI::MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap,
                                             int value, int unused, short element, short param) const
{
    // A match needs the exact value and writes only the text, which must not be null; the pixmap
    // stays untouched.
    const auto found = displays.constFind({element, param, value});
    if (found == displays.constEnd())
        return R7QIMemAPI::MAPI_getDisplayStringForValue(channel, table, text, pixmap, value, unused, element,
                                                         param);
    *text = found.value();
    return kSuccess;
}

void SpyMemAPI::write(short element, short param, short channel, int value)
{
    (void)MAPI_setIndParam(element, param, channel, value, MAPI_dirtyAllFlags(nullptr), ePostUpdate);
    // Runs the posted deliveries, so the caller can check the listeners straight after write().
    settle();
}

int SpyMemAPI::read(short element, short param, short channel) const
{
    return MAPI_getIndParam(element, param, channel, false, nullptr);
}

SpyHolder::SpyHolder()
{
    server = CAppServer::Instance();
    api = new SpyMemAPI();
    if (R7QQObject* editor = api->editorObject())
        editor->setShowDialogs(false);
}

SpyHolder::~SpyHolder()
{
    api->Release();
    // Runs the calls left behind by the release while the application server is still held.
    settle();
    if (server)
        server->release();
}

void settle()
{
    // Handling one round can post more work, hence the repeats. Three rounds are a limit, not a
    // wait for idle: a timer due later is not waited for.
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

FakeInfoHost::FakeInfoHost() : window(std::make_unique<QWidget>())
{
    window->resize(1014, 655);
    // The window owns the label, so the plain pointer is valid only as long as the window.
    label = new CLabelDisplay(window.get(), "info");
    label->setGeometry(21, 453, 173, 77);
}

FakeInfoHost::~FakeInfoHost() = default;

ParamsControl::ParamsControl(IMemAPI* api, std::vector<IMemAPI::TSingleAddress> addresses)
    : m_addresses(std::move(addresses))
{
    setMemAPI(api);
    setConnected(true);
    // The control's own address is the first of the list; with an empty list it keeps its
    // defaults.
    if (!m_addresses.empty())
    {
        element = m_addresses.front().element;
        param = m_addresses.front().param;
        channel = m_addresses.front().channel;
    }
}

ParamsControl::~ParamsControl() = default;

QList<IMemAPI::TSingleAddress*> ParamsControl::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> list;
    // Iterates by reference because the list points into m_addresses; the pointers are valid only
    // while this control lives.
    for (IMemAPI::TSingleAddress& entry : m_addresses)
        list.append(&entry);
    return list;
}

bool nearColour(const QColor& actual, const QColor& expected)
{
    // A premultiplied channel keeps value * alpha / 255 rounded: read back, it is off by up to 255 / alpha
    // / 2.
    const int tolerance = expected.alpha() == 0 ? 255 : 255 / expected.alpha() / 2 + 1;
    // Expected alpha 255 allows a difference of 1 per channel, alpha 51 allows 3 (5 / 2 + 1), and
    // alpha 0 accepts every colour. Alpha itself must match exactly.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == expected.alpha();
}

IMemAPI::TSingleAddress address(short element, short param, short channel)
{
    IMemAPI::TSingleAddress result;
    result.element = element;
    result.param = param;
    result.channel = channel;
    return result;
}

namespace ellipsis_twin
{
// The label against a twin of its kind showing the text's first letters and an ellipsis without trimming:
// `picture` draws either, `shownFont` is the font the label draws in.
template <class Label, class Picture>
int lettersShownAsTwin(Label* label, Label& twin, const QFont& shownFont, Picture picture)
{
    const QImage shown = picture(*label);
    // The twin takes over everything set here from the label, so that the text is what can make
    // the pictures differ.
    twin.setGeometry(label->geometry());
    twin.setFont(label->font());
    twin.setAlignment(label->alignment());
    twin.setForegroundColor(label->foregroundColor());
    const QString text = label->text();
    const QFontMetrics metrics(shownFont);
    // Counts down from the whole text, so the first match is the longest. For "Volume" it tries
    // "Volume", then "Volum" with an ellipsis, and finally the ellipsis alone.
    for (int letters = static_cast<int>(text.size()); letters >= 0; --letters)
    {
        const QString drawn =
            text.left(letters) + (letters == text.size() ? QString() : QStringLiteral("\u2026"));
        twin.setText(drawn);
        // The width is checked first: a text too wide would be cut in the twin as well, and its
        // equal picture would wrongly count as a match.
        if (metrics.horizontalAdvance(drawn.trimmed()) <= label->geometry().width() && picture(twin) == shown)
            return letters;
    }
    return -1;
}
} // namespace ellipsis_twin
using ellipsis_twin::lettersShownAsTwin;

int lettersShownBeforeAnEllipsis(CExpress* label)
{
    // The twin lives on the stack and is gone on return. The font passed is shownFont(), since the
    // width must be measured in the font really drawn.
    CExpress twin(label->host());
    return lettersShownAsTwin(label, twin, label->shownFont(),
                              [](CExpress& drawn) { return drawn.doubleBuffer().toImage(); });
}

int lettersShownBeforeAnEllipsis(CLabelDisplay* label)
{
    CLabelDisplay twin(label->parentWidget());
    return lettersShownAsTwin(label, twin, label->font(),
                              [](CLabelDisplay& drawn) { return drawn.grab().toImage(); });
}

} // namespace PagesTestSupport
