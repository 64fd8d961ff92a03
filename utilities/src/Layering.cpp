/*
 * Lets the user show and fold the layers of a widget from a context menu, and keeps a default
 * layering in the settings. The event filter climbs from the watched object to the nearest
 * layerBase and fills the menu from its layer names. The menu's actions work on the handler's own
 * parent instead, so the parent has to be the same layerBase for the menu to act on what it lists.
 * The state itself is a bit mask held by the layerBase, which is stored and restored under a key
 * made from the layer set's name.
 */
#include "utilities/Layering.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QWidget>

#include <memory>

#include "jstd/JDebug.h"
#include "utilities/Helpers.h"

namespace utilities_layering
{

const char* const kLayeringApplication = "Drubel Editor Component";
// A set bit is a shown layer, so this value shows everything and 0 folds everything.
const unsigned int kAllLayers = 0xFFFFFFFFu;

QString defaultLayeringKey(const layerBase& layers)
{
    // A set named "Mixer" gives "Mixer/Preferences/LayerDefault".
    return layers.layerSetName + QStringLiteral("/Preferences/LayerDefault");
}

// The user's settings; reading falls back to the machine-wide ones.
std::unique_ptr<QSettings> layeringSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope,
                                       QLatin1String(NS_Utilities::settingsOrganization()),
                                       QLatin1String(kLayeringApplication));
}

} // namespace utilities_layering
using utilities_layering::defaultLayeringKey;
using utilities_layering::kAllLayers;
using utilities_layering::layeringSettings;

layerBase::~layerBase() = default;

// Asks for names from 0 upwards until one is null. The names must therefore have no gaps, and an
// index past the last must give null or the loop does not end.
int layerBase::layerCount()
{
    int count = 0;
    for (;;)
    {
        int index = count;
        if (!layerName(index))
            return count;
        ++count;
    }
}

QWidget* layerBase::layerWidget(int)
{
    return nullptr;
}

void CLayerData::appendUILayer(QWidget* widget, bool shown, const char* name)
{
    if (!widget)
        return;
    // Widgets and names grow together, so one index serves both lists.
    widgets.append(widget);
    names.append(name ? QString::fromLatin1(name) : widget->objectName());
    // The bit belongs to the widget just appended: the third one sets bit 2, value 4. The modulo
    // keeps the shift below the width of the mask.
    if (shown)
        initialMask |= 1u << ((widgets.size() - 1) % 32);
}

CLayerHandler::CLayerHandler(QObject* parent) : QObject(parent) {}

CLayerHandler::~CLayerHandler() = default;

// The search starts with the object itself, so a watched widget that is a layerBase is its own
// answer.
layerBase* CLayerHandler::findLayer(QObject* object)
{
    for (; object; object = object->parent())
        if (auto* layers = dynamic_cast<layerBase*>(object))
            return layers;
    return nullptr;
}

// True means that a menu was shown and ends the event here; false lets the watched widget handle
// it as usual.
bool CLayerHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || !watched || !watched->isWidgetType())
        return false;
    layerBase* layers = findLayer(watched);
    if (!layers)
        return false;
    auto* menu = new QMenu(static_cast<QWidget*>(watched));
    const bool filled = populateLayerMenu(menu, layers);
    if (filled)
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    menu->deleteLater();
    return filled;
}

bool CLayerHandler::populateLayerMenu(QMenu* menu, layerBase* layers)
{
    if (!menu || !layers)
    {
        if (menu)
            menu->clear();
        return false;
    }
    menu->clear();
    QAction* showAllEntry = menu->addAction(tr("Show All"), this, &CLayerHandler::showAll);
    QAction* foldAllEntry = menu->addAction(tr("Fold All"), this, &CLayerHandler::foldAll);
    menu->addSeparator();

    int index = 0;
    const char* name = layers->layerName(index);
    if (!name)
    {
        // Without layers the two entries stay in the menu greyed out, and false tells the callers
        // not to open it.
        showAllEntry->setEnabled(false);
        foldAllEntry->setEnabled(false);
        return false;
    }
    for (int layer = 0; name; name = layers->layerName(index = ++layer))
    {
        const QString text =
            tr("Show %1").arg(QString::fromLatin1(name).replace(QLatin1Char('_'), QLatin1Char('-')));
        // The layer number is captured by value, so an entry keeps its own number while the loop
        // moves on.
        QAction* entry = menu->addAction(text, this, [this, layer] { changeLayer(layer); });
        entry->setData(layer);
        entry->setCheckable(true);
        // A check mark means shown, the opposite of folded.
        entry->setChecked(!layers->layerFolded(layer));
    }
    return true;
}

bool CLayerHandler::executeLayerMenu(layerBase* layers, const QPoint& position)
{
    // The cast gives null both for a null argument and for a layerBase that is no widget; either
    // way there is nothing to open a menu over.
    auto* widget = dynamic_cast<QWidget*>(layers);
    if (!widget)
        return false;
    auto* menu = new QMenu(widget);
    const bool filled = populateLayerMenu(menu, layers);
    if (filled)
        menu->exec(position);
    menu->deleteLater();
    return filled;
}

layerBase* CLayerHandler::getCurrentLayerBase() const
{
    return dynamic_cast<layerBase*>(parent());
}

void CLayerHandler::changeLayer(int index)
{
    // The new state comes from the layerBase and not from the entry's check mark.
    if (layerBase* layers = getCurrentLayerBase())
        layers->setLayerFolded(index, !layers->layerFolded(index));
}

void CLayerHandler::showAll()
{
    if (layerBase* layers = getCurrentLayerBase())
        layers->setLayerMask(kAllLayers);
}

void CLayerHandler::foldAll()
{
    if (layerBase* layers = getCurrentLayerBase())
        layers->setLayerMask(0);
}

void CLayerHandler::setBitMask(layerBase* layers, unsigned int mask)
{
    if (layers)
        layers->setLayerMask(mask);
}

unsigned int CLayerHandler::getBitMask(layerBase* layers)
{
    return layers ? layers->layerMask() : 0;
}

bool CLayerHandler::storeDefault()
{
    layerBase* layers = getCurrentLayerBase();
    if (!layers)
        return false;
    const auto settings = layeringSettings();
    settings->setValue(defaultLayeringKey(*layers), layers->layerMask());
    // setValue may only change memory. sync writes to the storage, and only after it does status
    // tell whether the write worked.
    settings->sync();
    if (settings->status() != QSettings::NoError)
    {
        JSTD::JDebug::dumpError("!!! CLayerHandler: the default layering could not be written to %s\n",
                                qPrintable(settings->fileName()));
        return false;
    }
    return true;
}

void CLayerHandler::setDefault()
{
    storeDefault();
}

void CLayerHandler::applyDefaultLayering(layerBase* layers)
{
    if (!layers)
        return;
    const auto settings = layeringSettings();
    const QString key = defaultLayeringKey(*layers);
    // With nothing stored, the layers keep their present mask rather than being folded.
    if (!settings->contains(key))
        return;
    bool number = false;
    // Read with 64 bits because a mask with its top bit set, such as 4294967295 for all layers,
    // does not fit a signed int. The masking then keeps the low 32 bits, so a stored -1 shows all
    // layers too. Text that is no number changes nothing.
    const qlonglong mask = settings->value(key).toLongLong(&number);
    if (number)
        layers->setLayerMask(static_cast<unsigned int>(mask & kAllLayers));
}
