#pragma once

#include <QFrame>
#include <QString>

// The value pop-up's header needs its list window's class complete before the form uses it.
#include "ui_ElementAllParam.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

class CSimpleNotifier;
class MainEditorIEditorExtensions;
class R7QIMemAPI;

// One element's row on the all-elements page: SA mode and element group, the wave name with the way into the
// wave library, the velocity and note limits, coarse and fine tune, filter cutoff, pan and level.
//
// The form binds its widgets to the current-element addresses ("FC...") of the single-element pages;
// initialize rewrites every such address of the row, once, into the fixed-element address of the row's own
// element ("FE0n..."), so that the eight rows of one page show eight elements of the same part. The row
// keeps the wave's four-line info text in the main window's info area for its wave name and opens the wave
// library for its element when the name is clicked.
//
// Calling order: construct, initialize, then setPart any number of times; updateWave only after initialize.
// The row takes its info text off the main window when it is destroyed, so it must go before the window.
// GUI thread only.
class ElementAllParam : public QFrame, public Ui::ElementAllParam
{
    Q_OBJECT

public:
    // The category shown for a wave name without a category code.
    static const char* const NoCategory;

    // A frame child of the page (parent) for element 0 to 7; mainEditor may be null (no info text, no
    // library).
    ElementAllParam(QWidget* parent, MainEditorIEditorExtensions* mainEditor, int element);
    ~ElementAllParam() override;

    // Keeps the memory API, makes the wave notifiers and fixes every address of the row to its element.
    virtual void initialize(R7QIMemAPI* api);
    // Rewrites the named address of the object and of all its descendants, each object before its children:
    // "FC..." becomes "FE" + the row's element in two digits + the rest; other texts are left alone.
    void resetNamedAddress(QObject* object);
    // Binds every widget and notifier of the row to the part and the row's element, then re-reads the wave.
    void setPart(int part);
    // Shows (open) or hides the highlight that marks this row's element as the wave library's.
    void openWaveLibrary(bool open);

    int currentPart() const { return part; }
    int elementIndex() const { return element; }
    R7QIMemAPI* memoryAPI() const { return memApi; }
    CSimpleNotifier* waveSelect() const { return waveSelectNotifier; }
    CSimpleNotifier* waveNumber() const { return waveNumberNotifier; }
    // The info text last registered for the wave name.
    const QString& waveInfoText() const { return waveInfo; }

public slots:
    // Opens the wave library for the row's element of the current part.
    void showWaveLibrary();
    // The wave name and the wave's info text from the element's wave bank and number.
    void updateWave();

private:
    MainEditorIEditorExtensions* mainEditor;
    R7QIMemAPI* memApi = nullptr;
    int part = 0;
    int element;
    CSimpleNotifier* waveSelectNotifier = nullptr;
    CSimpleNotifier* waveNumberNotifier = nullptr;
    QString waveInfo;
};
