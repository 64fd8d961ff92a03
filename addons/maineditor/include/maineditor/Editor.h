#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include "maineditor/MainEditorHosts.h"
#include "widgets/BgFrame.h"

class CExpress;
class CSimpleNotifier;
class QLabel;
class QShowEvent;
class R7QIMemAPI;

// The base of every editor page shown in the main window's page frame: it binds its bound widgets to the
// model, follows the instrument's mode, lays a translucent mask over itself while a compare runs, owns four
// edit-flag indicators made on first request, and batches its repaints through a nesting update suspension.
// No operation is abstract: a page overrides only the hooks it needs; an override of initialize, setPart,
// setPartElement, updateMode, compareMode or restartUpdate also runs the base version.
//
// Calling order: construct; initialize once; then setPart or setPartElement when the selection changes,
// setVoiceType when the part's voice type changes, compareMode when a compare starts or ends.
// GUI thread only; the update nesting is a plain counter.
class CEditor : public CBgFrame
{
    Q_OBJECT
    // Read by the main window when another page takes this one's place: kept pages are only detached.
    Q_PROPERTY(bool keepOnReplace READ isKeepOnReplace)

public:
    // The edit-flag indicators (page coordinates) and their images.
    static const QRect VoiceEditFlagRect;
    static const QRect MultiEditFlagRect;
    static const QRect GlobalEditFlagRect;
    static const QRect FileEditFlagRect;
    static const char* const VoiceEditFlagPixmap;
    static const char* const MultiEditFlagPixmap;
    static const char* const GlobalEditFlagPixmap;
    static const char* const FileEditFlagPixmap;

    // Suspends the page's updates for its own extent: one level opened at construction, closed at
    // destruction.
    class LateUpdater
    {
    public:
        explicit LateUpdater(CEditor* editor);
        ~LateUpdater();
        LateUpdater(const LateUpdater&) = delete;
        LateUpdater& operator=(const LateUpdater&) = delete;

    private:
        CEditor* editor;
    };

    // No parent and no object name: the main window parents the page into its page frame when it shows it.
    explicit CEditor(MainEditorPageHost* mainEditor);
    ~CEditor() override;

    // Stores the memory API, binds every bound widget of the page with no index, follows the mode
    // parameter.
    virtual void initialize(R7QIMemAPI* api);
    virtual void refresh();
    // Lays the compare mask over the whole page in the running compare's colour (on) or takes it away, and
    // has the main window filter the page's key input accordingly.
    virtual void compareMode(bool on);
    virtual bool canCopy();
    virtual bool canPaste();
    virtual void doCopy();
    virtual void doPaste();

protected slots:
    // Updates off, and on again.
    virtual void suspendUpdate();
    virtual void restartUpdate();
    // Shows and hides the page's widgets for the current mode, part and voice type; nothing here.
    virtual void widgetShowHide();
    // Caches whether the mode parameter says voice mode (0); nothing before initialize.
    virtual void updateMode();

public:
    // The edit-flag indicators, made on the first call (hidden) and the same object afterwards.
    CExpress* fileEditFlag();
    CExpress* globalEditFlag();
    CExpress* multiEditFlag();
    CExpress* voiceEditFlag();

    // One update-suspension level opened, and closed; the outermost close turns updates on and repaints.
    void incUpdatesEnabled();
    void decUpdatesEnabled();

    MainEditorPageHost* mainEditorHost() const { return mainEditor; }
    R7QIMemAPI* memoryAPI() const { return memAPI; }
    QLabel* compareMaskLabel() const { return compareMask; }
    bool isKeepOnReplace() const { return keepOnReplace; }
    bool isVoiceMode() const { return voiceMode; }
    int updateNestingDepth() const { return updateNesting; }

protected:
    // Every level open before the page shows ends: the page takes updates at once.
    void showEvent(QShowEvent* event) override;
    // Makes the mode notifier and caches the mode.
    void followMode();
    // After a re-binding: a visible mask is laid again in the running compare's colour.
    void renewCompareMask();

    MainEditorPageHost* mainEditor;
    R7QIMemAPI* memAPI = nullptr;
    QLabel* compareMask = nullptr;
    CExpress* fileEditFlagIndicator = nullptr;
    CExpress* globalEditFlagIndicator = nullptr;
    CExpress* multiEditFlagIndicator = nullptr;
    CExpress* voiceEditFlagIndicator = nullptr;
    bool keepOnReplace = true;
    bool voiceMode = false;
    int updateNesting = 0;
    CSimpleNotifier* modeNotifier = nullptr;

private:
    CExpress* editFlag(CExpress*& indicator, const QRect& rect, const char* image);
};

// The base of the pages that edit one part: the part and its voice type, and the binding to that part.
class CPartEditor : public CEditor
{
    Q_OBJECT

public:
    explicit CPartEditor(MainEditorPageHost* mainEditor);
    ~CPartEditor() override;

    // Stores the memory API and follows the mode; binds nothing (setPart does).
    void initialize(R7QIMemAPI* api) override;
    // Binds the page's widgets to the part.
    virtual void setPart(int part);
    // Stores the part without re-binding the widgets.
    virtual void setPartWithoutAssign(int part);
    // The copy keys that copy and paste of the page leave out, and those a paste leaves out when the data
    // was copied in the other mode; none here.
    virtual QList<QString> excludeCopyParameterList() const;
    virtual QList<QString> excludeDiffModeCopyParameterList() const;

protected slots:
    // Switches between the normal and the drum layout; nothing here.
    virtual void updateVoiceType();

public:
    // Stores the voice type (true: drum voice) and runs updateVoiceType, also for an unchanged value.
    void setVoiceType(bool drum);

    int currentPart() const { return part; }
    bool isDrumVoice() const { return drumVoice; }

protected:
    int part = 0;
    bool drumVoice = false;
};

// The base of the pages that edit one element of one part.
class CElementEditor : public CPartEditor
{
    Q_OBJECT

public:
    explicit CElementEditor(MainEditorPageHost* mainEditor);
    ~CElementEditor() override;

    // The new part with the current element.
    void setPart(int part) override;
    virtual void setPartElement(int part, int element);

    int currentElement() const { return element; }

protected:
    int element = 0;
};

// Lays the caption layer of the form's table (widgets/Captions.h) over a form of the main editor; its
// automatic captions name each bound control as the info area does, by its parameter's name.
void installPageCaptions(QWidget* form, R7QIMemAPI* api);
