#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "utilities/utilities_export.h"

class QMenu;
class QWidget;
class CLayerHandler;

// A window whose contents come in layers (groups of widgets that can be shown or folded away) implements
// layerBase. A layer mask has bit i set when layer i is shown.
//
// The slot order is shared with the other libraries: the destructor (two slots), layerName, layerFolded,
// layerCount, setLayerFolded, layerWidget, setLayerMask, layerMask, layerHandler.
class UTILITIES_EXPORT layerBase
{
public:
    virtual ~layerBase();

    // The name of layer index, or null past the last layer.
    virtual const char* layerName(int& index) = 0;
    virtual bool layerFolded(int index) = 0;
    // The number of layers: by default, the names answered from 0 on.
    virtual int layerCount();
    virtual void setLayerFolded(int index, bool folded) = 0;
    // The widget of layer index, if the window keeps one; null by default.
    virtual QWidget* layerWidget(int index);
    // Shows exactly the layers whose bits are set.
    virtual void setLayerMask(unsigned int mask) = 0;
    virtual unsigned int layerMask() = 0;
    virtual CLayerHandler* layerHandler() = 0;

    // The name of the window's layer set; the default layering is stored under it.
    QString layerSetName;
};

// A window's layer widgets with their names and the mask of those shown at first.
class UTILITIES_EXPORT CLayerData
{
public:
    // Appends a layer: its name is the one given or, without one, the widget's object name; when shown, bit
    // (n - 1) mod 32 of the mask is set, n being the number of layers now. A null widget does nothing.
    void appendUILayer(QWidget* widget, bool shown, const char* name);

    QList<QWidget*> widgets; // not owned
    QStringList names;
    unsigned int initialMask = 0;
};

// The layer menu of a layered window ("Show All", "Fold All" and one "Show <layer>" entry per layer) as its
// context menu and for the View menu, the switching of layers, and the window's default layering in the
// settings. Placed as a child of the window; the window (its parent, when it implements layerBase) is the
// layer set it serves. GUI thread only.
class UTILITIES_EXPORT CLayerHandler : public QObject
{
    Q_OBJECT

public:
    explicit CLayerHandler(QObject* parent);
    ~CLayerHandler() override;

    // The object or its nearest ancestor that implements layerBase; null when none or for a null object.
    static layerBase* findLayer(QObject* object);

    // Shows the layer menu for a context-menu event on a widget of a layered window and consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Fills the menu; true when it holds at least one layer entry. Without layers "Show All" and "Fold All"
    // are disabled; without a menu or layer set the menu (if any) is cleared.
    bool populateLayerMenu(QMenu* menu, layerBase* layers);
    // Shows the layer menu of a layer set that is a widget at the position; true when it was shown.
    bool executeLayerMenu(layerBase* layers, const QPoint& position);

    layerBase* getCurrentLayerBase() const;

    void setBitMask(layerBase* layers, unsigned int mask);
    unsigned int getBitMask(layerBase* layers);

    // Stores the current layer base's mask as the default layering of its layer set; false when there is
    // nothing to store or the settings could not be written (which is reported).
    bool storeDefault();
    // Gives the layer set its stored default layering; nothing changes when none is stored.
    void applyDefaultLayering(layerBase* layers);

public slots:
    // Flips layer index between shown and folded.
    void changeLayer(int index);
    void showAll();
    void foldAll();
    void setDefault();
};
