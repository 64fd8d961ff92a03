#pragma once

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "ui_EffectParamSuperClass.h"
#include "widgets/BgFrame.h"

class CExpress;
class CPopupDial;
class CTextSlider;
class QHideEvent;
class QShowEvent;
class R7QIMemAPI;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The detail panel of one effect block (a part's insertion block, the audio input's insertion block, the
// chorus, the reverb or the master effect). It shows either the block's sixteen generic parameters as knobs
// with their names and value texts (knob mode) or, when an effect add-on with a modelled editor for the
// block's current type is installed, that add-on's editor, obtained from the component host by class id
// and sub-id and embedded in the panel's add-on frame (add-on mode).
//
// A variant gives its block's address prefix (setElement), its pictures and its rows of the add-on map
// (appendAddOn) in its constructor; the owning page calls initialize once. Type changes are coalesced: each
// change of the type pop-up restarts one 10 ms timer (made by the widgets' timer source, so a test runs it
// on its own clock) and only its expiry re-evaluates the mode. An editor exists only while the panel is
// visible: hiding the panel deletes it.
//
// GUI thread only.
class EffectParamSuperClass : public CBgFrame, public Ui::EffectParamSuperClass
{
    Q_OBJECT

public:
    // The pause after the last type change before the mode is re-evaluated.
    static constexpr int kTypeChangeDelay = 10;

    explicit EffectParamSuperClass(QWidget* parent = nullptr);
    ~EffectParamSuperClass() override;

    // Keeps the memory API, binds the panel's widgets by their own addresses and fills the type list.
    void initialize(R7QIMemAPI* api);
    // Binds the form's widgets to the effect block whose addresses begin with element (for example
    // "00kMultiChorusParam16"), with the undo lists of category, type and preset.
    void setElement(const QString& element);
    // One row of the add-on map: the effect type key opens the add-on classId's editor entry subId. A key
    // already present keeps its first row.
    void appendAddOn(int key, const QUuid& classId, int subId);
    // Chooses knob or add-on mode for the current type, now.
    void typeChange();

    // The embedded editor (null in knob mode).
    QWidget* addOnEditorWidget() const { return addOnEditor.data(); }
    // Whether a type change waits for the timer.
    bool typeChangePending() const;
    // The add-on map's row for a key; false when there is none.
    bool addOnFor(int key, QUuid* classId, int* subId) const;
    R7QIMemAPI* memoryAPI() const { return memAPI; }

    // The sixteen titles, dials and value texts (entry i serves parameter i + 1).
    CExpress* titles[16];
    CPopupDial* dials[16];
    CTextSlider* texts[16];

public slots:
    // The type pop-up changed: re-evaluate after the coalescing pause (at once while re-targeting).
    void typeChangeRequest();
    // The memory API is about to write a new effect type through the type pop-up; nothing to do yet.
    void typeChangeStart();

protected:
    // Binds the embedded editor to the model: with no index here; the insertion variants bind it to their
    // part and block.
    virtual void assignAddOn();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Deletes the embedded editor, taking the keyboard focus back to the panel first if the editor has it.
    void dropAddOnEditor();

    R7QIMemAPI* memAPI = nullptr;
    // True while a variant re-targets the panel: type changes then act at once.
    bool assigning = false;
    NS_Widgets::CWidgetTimer* typeChangeTimer = nullptr;
    QPointer<QWidget> addOnEditor;
    QMap<int, QPair<QUuid, int>> addOnMap;
};
