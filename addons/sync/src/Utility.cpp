// The hardware utility dialog: its tune display, Store and the online watch.
#include "syncaddon/Utility.h"

#include <QAction>
#include <QKeySequence>

#include <cmath>

#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"

namespace utility_dialog
{

constexpr int kTuneCentre = 1024;
constexpr double kTenthsPerCent = 10.0;
constexpr double kCentsPerOctave = 1200.0;
constexpr double kConcertPitch = 440.0;
constexpr int kOnline = 2;

} // namespace utility_dialog

Utility::Utility(QWidget* parent) : QFrame(parent)
{
    // close() schedules the deletion instead of deleting at once, so the dialog's own slots may
    // call it and still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    installShortcut(QStringLiteral("Escape"), SLOT(close()));
    connect(tune, SIGNAL(valueChanged(int)), this, SLOT(updateTune()));
    // valueChanged comes only when the value changes, so the label for the starting value is
    // written here.
    updateTune();
}

Utility::~Utility() = default;

void Utility::installShortcut(const QString& key, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

void Utility::initialize()
{
    // Without a memory API no watch is made, and the dialog stays open whatever the connection
    // does.
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    // The notifier reports the state once while it is made: opened offline, the dialog closes at once.
    m_online = CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                       SLOT(onlineChanged(int)));
}

void Utility::terminate() {}

QString Utility::tuneText(int value)
{
    using namespace utility_dialog;
    // Ten steps make one cent. Value 1124 is 100 steps above the centre, so 10 cents, and 440 *
    // 2^(10/1200) gives "442.5Hz"; value 1024 gives "440.0Hz".
    const double cents = (value - kTuneCentre) / kTenthsPerCent;
    const double hertz = kConcertPitch * std::exp2(cents / kCentsPerOctave);
    return QString::asprintf("%.1fHz", hertz);
}

void Utility::updateTune()
{
    labelTuneFreq->setText(tuneText(tune->value()));
}

void Utility::accept()
{
    // The result of the store is dropped, and the dialog closes even when there is no API to store
    // through.
    if (R7QIMemAPI* api = memapi())
        (void)api->MAPI_storeSystem();
    close();
}

void Utility::onlineChanged(int state)
{
    // Every state other than 2 counts as offline here.
    if (state != utility_dialog::kOnline)
        close();
}
