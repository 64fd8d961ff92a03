#pragma once
// The global-settings and multi-common page tree: two group tabs on the left (global settings, multi common)
// and a column of page buttons in two groups on the right. The global group offers master effect and EQ
// (voice mode only), controller assign and micro tuning; the multi-common group (multi mode only) the
// multi common effect, master effect and EQ (the same page as the global button) and multi name. Choosing a
// tab or a button makes one of the five pages current and hands it to the window; the link line joins the
// active tab to the chosen button, the active group's buttons show their lit pictures. In voice mode both
// tabs and the multi-common group are hidden and a plain button takes the global tab's place. Left and Right
// move the focus between a tab and its group's checked button. GUI thread only.

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "panels/Trees.h"
#include "ui_TreeMultiCommon.h"

class CEditor;
class CExpress;
class CRadioButton;
class MainEditorIEditorExtensions;
class QAbstractButton;
class R7QIMemAPI;

class TreeMultiCommon : public CPageTree, public Ui::TreeMultiCommon
{
    Q_OBJECT

public:
    enum GlobalSettingsEditor
    {
        GlobalSettingsMasterFXEQEditor,
        GlobalSettingsControllerAssignEditor,
        GlobalSettingsMicroTuningEditor,
        GlobalSettingsNone
    };
    enum MultiCommonEditor
    {
        MultiCommonEffectEditor,
        MultiCommonMasterFXEQEditor,
        MultiCommonMultiNameEditor,
        MultiCommonNone
    };
    // The six page buttons: the global group's three, then the multi-common group's three.
    enum Button
    {
        ButtonGlobalMasterFXEQ,
        ButtonControllerAssign,
        ButtonMicroTuning,
        ButtonMultiEffect,
        ButtonMultiMasterFXEQ,
        ButtonMultiName,
        ButtonCount
    };

    // The active group (0 global, 1 multi common, 2 none), the page last chosen in each group (3 none) and
    // the effect block of the multi-common effect page.
    struct KeepState
    {
        std::int32_t group = 2;
        std::int32_t globalSettingsEditor = GlobalSettingsNone;
        std::int32_t multiCommonEditor = MultiCommonNone;
        std::int32_t effectSelect = 2;
    };
    static_assert(sizeof(KeepState) == 16);

    TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions* window);
    ~TreeMultiCommon() override;

    void initialize(R7QIMemAPI* memApi);
    void refresh();
    // While the tree has not shown a page since a record was loaded, the record's group and pages are saved
    // again as loaded (the checked buttons stand for them until the tree is shown).
    void saveState(KeepState& state) const;
    // Checks the buttons the record names (a value outside the tables checks nothing) and chooses again
    // while the tree is shown; an effect block from insertion A to vocoder is taken over.
    void loadState(const KeepState& state);

    CEditor* currentEditor() const { return m_currentEditor; }
    CRadioButton* button(Button which) const;
    int group() const { return m_group; }
    QPoint linkFrom() const { return m_linkFrom; }
    QPoint linkTo() const { return m_linkTo; }
    CExpress* linkOverlay() const;
    // The picture file name a page button shows now ("..._off.png" or "..._on.png").
    QString imageName(QAbstractButton* pageButton) const { return m_imageNames.value(pageButton); }
    CEditor* multiCommonEffect() const { return m_multiCommonEffect; }
    CEditor* multiCommonMasterFXEQ() const { return m_multiCommonMasterFXEQ; }
    CEditor* multiCommonControllerAssign() const { return m_multiCommonControllerAssign; }
    CEditor* multiCommonMicroTuning() const { return m_multiCommonMicroTuning; }
    CEditor* multiCommonMultiName() const { return m_multiCommonMultiName; }

    void createMultiCommonEffect();
    void createMultiCommonMasterFXEQ();
    void createMultiCommonControllerAssign();
    void createMultiCommonMicroTuning();
    void createMultiCommonMultiName();
    // Fonts, the page's right-click filter, its memory API, the edit flags and a running compare.
    void initializeEditor(CEditor* page);
    void editorSelected(GlobalSettingsEditor index);
    void editorSelected(MultiCommonEditor index);
    // Lit ("_on") or dark ("_off") picture of a page button.
    void buttonStateChange(CRadioButton* pageButton, bool on);
    // Draws the link line from a tab to a page button (either null: no line).
    void link(CRadioButton* from, CRadioButton* to);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void compareMode(bool on) override;
    void voiceMode(bool on) override;
    void selected(bool checked = true) override;
    void globalSettingsSelected(bool checked = true);
    void multiCommonSelected(bool checked = true);
    void globalSettingsClicked(bool checked = true);
    void multiCommonClicked(bool checked = true);
    void updateEditFlag();

private:
    // The five pages in the order compare, refresh and initialisation reach them.
    QList<CEditor*> pages() const;
    // The effect block the multi-common effect page shows now.
    int pageEffectSelect() const;
    void prepareNameEditor(CEditor* page);
    // Makes the page of the group (0 global, 1 multi common) at its place in the group current (made when
    // needed, the link drawn) when it changed or none is current, then shows its edit flags and hands it to
    // the window. A place outside the group's pages leaves no page and no link.
    void choosePage(int group, int index, bool changed);
    // The page of a page button, made first when it does not exist yet (null while the window makes none).
    CEditor* createPage(Button which);

    MainEditorIEditorExtensions* mainEditor = nullptr;
    int m_effectSelect = 2;
    QPointer<CEditor> m_currentEditor;
    int m_group = 2;
    GlobalSettingsEditor globalSettingsEditor = GlobalSettingsNone;
    MultiCommonEditor multiCommonEditor = MultiCommonNone;
    // The group and pages of a loaded record that the tree has not shown yet.
    bool m_recordPending = false;
    KeepState m_pendingRecord;
    QPoint m_linkFrom;
    QPoint m_linkTo;
    QPointer<CExpress> m_linkOverlay;
    QHash<QAbstractButton*, QString> m_imageNames;
    QPointer<CEditor> m_multiCommonEffect;
    QPointer<CEditor> m_multiCommonMasterFXEQ;
    QPointer<CEditor> m_multiCommonControllerAssign;
    QPointer<CEditor> m_multiCommonMicroTuning;
    QPointer<CEditor> m_multiCommonMultiName;
};
