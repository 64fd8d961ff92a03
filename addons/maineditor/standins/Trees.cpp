/*
 * Builds a tree as a column of buttons, a tab on top and one button per page, and attaches the
 * right-click filters to the tree and its buttons. A click on a page button runs selectPage, which
 * stores the page and then tells the window. The three derived trees differ only in their name and
 * page titles.
 */
#include "standins/Trees.h"

#include <QPushButton>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"

namespace Trees_cpp
{

constexpr int kButtonHeight = 18;
constexpr int kButtonGap = 4;

} // namespace Trees_cpp

CTreeStandIn::CTreeStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& name,
                           const QStringList& pages)
    : QFrame(parent), m_window(window)
{
    using namespace Trees_cpp;
    setObjectName(name);
    setGeometry(21, 50, 173, 390);
    m_editFilter = new CEditEventFilter(window, this);
    m_otherFilter = new CTreeOtherEventFilter(window, this);
    m_radioFilter = new CTreeRadioEventFilter(window, this);
    installEventFilter(m_otherFilter);
    auto* tab = new QPushButton(name, this);
    tab->setObjectName(QStringLiteral("tab"));
    tab->setGeometry(0, 0, 173, kButtonHeight);
    // The tab comes first, so page n is at index n + 1 of the list. It gets no click connection
    // and leaves the selected page as it is.
    m_buttons.append(tab);
    for (int page = 0; page < pages.size(); ++page)
    {
        auto* button = new QPushButton(pages[page], this);
        button->setObjectName(QStringLiteral("page%1").arg(page));
        button->setCheckable(true);
        // Qt applies this among sibling buttons that have it set, so checking one page unchecks
        // the others; the tab takes no part.
        button->setAutoExclusive(true);
        // The rows are 18 + 4 = 22 pixels apart, and the + 1 leaves the top row to the tab: page 0
        // is at y = 22, page 2 at y = 66.
        button->setGeometry(8, (page + 1) * (kButtonHeight + kButtonGap), 160, kButtonHeight);
        // The page is captured by value, since the loop variable is gone by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, page] { selectPage(page); });
        m_buttons.append(button);
    }
    for (QPushButton* button : m_buttons)
        button->installEventFilter(m_radioFilter);
}

void CTreeStandIn::selectPage(int page)
{
    // Stored before the window check, so selectedPage also works for a tree without a window.
    m_page = page;
    if (!m_window)
        return;
    m_window->setCopyFocus(2);
    m_window->screenSlide(true, MainEditorIEditorExtensions::AreaEdit);
}

TreeMultiCommon::TreeMultiCommon(QWidget* parent, MainEditorIEditorExtensions* window)
    : CTreeStandIn(parent, window, QStringLiteral("TreeMultiCommon"),
                   {QStringLiteral("General"), QStringLiteral("Effect")})
{
}

TreePart::TreePart(QWidget* parent, MainEditorIEditorExtensions* window)
    : CTreeStandIn(parent, window, QStringLiteral("TreePart"),
                   {QStringLiteral("Oscillator"), QStringLiteral("Filter"), QStringLiteral("Amplitude")})
{
}

TreeADzNet::TreeADzNet(QWidget* parent, MainEditorIEditorExtensions* window)
    : CTreeStandIn(parent, window, QStringLiteral("TreeADzNet"), {QStringLiteral("Effect")})
{
}
