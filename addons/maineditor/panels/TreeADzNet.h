#pragma once
// The audio-input page tree: a tab and one page button, both plain, for the one page of the audio-input
// part, its effect page. Showing the tree hands the page to the window; the tree binds the page to the
// audio-input part, passes compare mode to it, shows its edit flags and keeps the effect block chosen on it
// (insertion A, insertion B, chorus or reverb) while the tree is hidden. GUI thread only.

#include <QPointer>

#include <cstdint>

#include "panels/Trees.h"
#include "ui_TreeADzNet.h"

class ADzNetEffect;
class CEditor;
class CPartEditor;
class MainEditorIEditorExtensions;
class R7QIMemAPI;

class TreeADzNet : public CPageTree, public Ui::TreeADzNet
{
    Q_OBJECT

public:
    // The effect block of the audio-input effect page (0 insertion A .. 3 reverb).
    struct KeepState
    {
        std::int32_t effectSelect = 0;
    };
    static_assert(sizeof(KeepState) == 4);

    TreeADzNet(QWidget* parent, MainEditorIEditorExtensions* window);
    ~TreeADzNet() override;

    void initialize(R7QIMemAPI* memApi);
    void refresh();
    void saveState(KeepState& state) const;
    // A block outside 0-3 is skipped; another block is taken and shown on the page.
    void loadState(const KeepState& state);

    void createADzNetEffect();
    void initializeEditor(CPartEditor* page);

    int part() const { return m_part; }
    int effectSelect() const { return m_effectSelect; }
    CEditor* currentEditor() const { return m_currentEditor; }
    ADzNetEffect* aDzNetEffect() const;

public slots:
    void setPart(int part);
    void compareMode(bool on) override;
    void voiceMode(bool on) override;
    void selected(bool checked = true) override;
    void updateEditFlag();

private:
    MainEditorIEditorExtensions* mainEditor = nullptr;
    int m_part = -1;
    int m_effectSelect = 0;
    QPointer<CEditor> m_currentEditor;
    QPointer<ADzNetEffect> m_aDzNetEffect;
};
