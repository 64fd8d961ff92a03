#pragma once
// The right-click menus of the editor's screen areas. A filter is installed on the widgets of one kind of
// area; a context-menu request that reaches it is consumed, what lies under the cursor is selected first for
// some kinds (a strip's part, a tree or mixer button), and a menu is built from a static table of rows
// {label, slot, shortcut}: which rows appear is the filter's creation rule, which are greyed its mask rule,
// both read from the main window's (or a library panel's) live state at that moment. Every other event
// passes untouched. GUI thread only; the menu runs modally (a nested event loop), during which further
// requests are consumed without a menu. The filter base CEventFilter is the widgets library's.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "widgets/EventFilter.h"

class QFrame;
class QWidget;
class R7QIMemAPI;

// The main window's commands: 15 rows; receiver the main window.
class CMainEditorEventFilter : public CEventFilter
{
    Q_OBJECT

public:
    enum MainRow
    {
        RowUndo = 0,
        RowRedo = 1,
        RowCopy = 2,
        RowPaste = 3,
        RowInitMixing = 5,
        RowInitPartVoice = 6,
        RowInitVoice = 7,
        RowStoreGlobal = 9,
        RowStoreMixing = 10,
        RowStoreVoice = 11,
        RowMixer = 13,
        RowEdit = 14
    };
    CMainEditorEventFilter(QWidget* mainWindow, QObject* parent);
    bool isMaskMenu(QWidget* widget, int row) override;
    void createMenu(const QPoint& globalPos) override;
    bool isCreateAction(QWidget* widget, int row) override;
    bool isEqualMenu(int row, int column, int tableRow, int tableColumn) const;

protected:
    // The rows every main-table kind makes: undo, redo, the global and mixing stores, mixer and edit view.
    static bool isCommonRow(int row);
    // The selected edit area and mode of the main window (area -1 and multi mode without one).
    static int area(QWidget* widget);
    static bool voice(QWidget* widget);
    // The creation rules of the editor pages and of the mixer strips, shared by the kinds that use them.
    static bool pageRule(QWidget* widget, int row);
    static bool stripRule(QWidget* widget, int row);
};

class CEditEventFilter : public CMainEditorEventFilter
{
    Q_OBJECT

public:
    using CMainEditorEventFilter::CMainEditorEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;
};

class CTreeOtherEventFilter : public CEditEventFilter
{
    Q_OBJECT

public:
    using CEditEventFilter::CEditEventFilter;
};

class CEditCopyableEventFilter : public CMainEditorEventFilter
{
    Q_OBJECT

public:
    using CMainEditorEventFilter::CMainEditorEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;

protected:
    void preStep(QObject* watched) override;
};

class CMixerOtherEventFilter : public CMainEditorEventFilter
{
    Q_OBJECT

public:
    using CMainEditorEventFilter::CMainEditorEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;
};

class CTreeRadioEventFilter : public CMainEditorEventFilter
{
    Q_OBJECT

public:
    using CMainEditorEventFilter::CMainEditorEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;

protected:
    void preStep(QObject* watched) override;
};

// The strips of the mixers; the common and voice strip kinds find their strip by the bar frame.
class CBarEventFilter : public CMainEditorEventFilter
{
    Q_OBJECT

public:
    using CMainEditorEventFilter::CMainEditorEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;
    void setBarFrame(QFrame* frame) { barFrame = frame; }

protected:
    QFrame* barFrame = nullptr;
};

// The strips: a part strip is a MixerPartSBar or MixerPartLBar, an audio-input strip a MixerADzNetSBar or
// MixerADzNetLBar; each keeps the part (or index) its setPart stored in its "partNumber" property.
class CPartBarEventFilter : public CBarEventFilter
{
    Q_OBJECT

public:
    using CBarEventFilter::CBarEventFilter;

protected:
    void preStep(QObject* watched) override;
};

// An audio-input strip: selects its index while the audio-input tab is the current mixer tab.
class CADzNetBarEventFilter : public CBarEventFilter
{
    Q_OBJECT

public:
    using CBarEventFilter::CBarEventFilter;

protected:
    void preStep(QObject* watched) override;
};

class CMultiBarEventFilter : public CBarEventFilter
{
    Q_OBJECT

public:
    using CBarEventFilter::CBarEventFilter;

protected:
    void preStep(QObject* watched) override;
};

class CVoiceBarEventFilter : public CBarEventFilter
{
    Q_OBJECT

public:
    using CBarEventFilter::CBarEventFilter;

protected:
    void preStep(QObject* watched) override;
};

// The mixers' select buttons: the button pre-step of the tree buttons, the creation rule of the strips.
class CMixerRadioEventFilter : public CTreeRadioEventFilter
{
    Q_OBJECT

public:
    using CTreeRadioEventFilter::CTreeRadioEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;
};

// The library panels: 12 rows in the standalone host, 14 (with "&Save VST Preset") in any other.
class CLibraryEventFilter : public CEventFilter
{
    Q_OBJECT

public:
    CLibraryEventFilter(R7QIMemAPI* api, QWidget* panel, QObject* parent);
    bool isMaskMenu(QWidget* widget, int row) override;
    void createMenu(const QPoint& globalPos) override;
    bool isCreateAction(QWidget* widget, int row) override;

protected:
    R7QIMemAPI* memApi = nullptr;
};

class CWaveARPLibraryEventFilter : public CLibraryEventFilter
{
    Q_OBJECT

public:
    using CLibraryEventFilter::CLibraryEventFilter;
    bool isMaskMenu(QWidget* widget, int row) override;
    bool isCreateAction(QWidget* widget, int row) override;
};

class CVoiceLibraryEventFilter : public CLibraryEventFilter
{
    Q_OBJECT

public:
    using CLibraryEventFilter::CLibraryEventFilter;
    bool isMaskMenu(QWidget* widget, int row) override;
};

class CSimpleLibraryEventFilter : public CLibraryEventFilter
{
    Q_OBJECT

public:
    using CLibraryEventFilter::CLibraryEventFilter;
    bool isCreateAction(QWidget* widget, int row) override;
};

// The drum keys of the on-screen keyboard: initialise the key under the pointer, with or without its wave.
// Both rows are greyed unless the main window's drum-key test at the menu position holds.
class CKeyboardEventFilter : public CEventFilter
{
    Q_OBJECT

public:
    CKeyboardEventFilter(QWidget* mainWindow, QObject* parent);
    bool isMaskMenu(QWidget* widget, int row) override;
    void createMenu(const QPoint& globalPos) override;
    bool isCreateAction(QWidget* widget, int row) override;
    bool isEqualMenu(int row, int column, int tableRow, int tableColumn) const;
};

// The context-menu key: while a control of the window (or the window itself) has the focus, the key sends
// the focused control the context-menu request a right click in its middle would, so the area's filter
// opens its menu there. Installed on the application by the window; acts for that window's controls only.
class CContextMenuKey : public QObject
{
    Q_OBJECT

public:
    explicit CContextMenuKey(QWidget* window);
    ~CContextMenuKey() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window;
};
