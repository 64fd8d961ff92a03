#pragma once
// Stand-ins of the three trees of the centre panel (multi common, part, audio-input part): a frame with a tab
// button and page buttons. A page button selects its page: the copy focus moves to the tree panel and the
// window slides to the part-edit layout (unless a right click holds the layout). Each tree makes its three
// right-click filters as the real trees do: the tree filter on the tree itself, the button filter on each
// selection button, and the page filter kept for the pages it would make. GUI thread only.

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class CEditEventFilter;
class CTreeOtherEventFilter;
class CTreeRadioEventFilter;
class MainEditorIEditorExtensions;
class QPushButton;

class CTreeStandIn : public QFrame
{
    Q_OBJECT

public:
    CTreeStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& name,
                 const QStringList& pages);

    // The tab button, then the page buttons.
    const QList<QPushButton*>& selectionButtons() const { return m_buttons; }
    // The page selected last (-1 none).
    int selectedPage() const { return m_page; }
    CEditEventFilter* editFilter() const { return m_editFilter; }

private:
    void selectPage(int page);

    MainEditorIEditorExtensions* m_window = nullptr;
    QList<QPushButton*> m_buttons;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_otherFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
    int m_page = -1;
};

class TreeMultiCommon : public CTreeStandIn
{
    Q_OBJECT

public:
    TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions* window);
};

class TreePart : public CTreeStandIn
{
    Q_OBJECT

public:
    TreePart(QWidget* parent, MainEditorIEditorExtensions* window);
};

class TreeADzNet : public CTreeStandIn
{
    Q_OBJECT

public:
    TreeADzNet(QWidget* parent, MainEditorIEditorExtensions* window);
};
