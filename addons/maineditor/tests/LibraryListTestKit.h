#pragma once
// The rig of the library list tests: fake timers and modifier keys installed before the list is made (its
// timers come from the timer source at construction), a list of the panels' size shown offscreen, a record of
// its signals, and the input the tests send (mouse, keys, drags as the toolkit delivers them; an offscreen
// drag starts nothing, so a drag is driven by its events and the list's hooks). GUI thread only.

#include <QApplication>
#include <QColor>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "WidgetBench.h"
#include "library/LibraryList.h"

namespace LibraryListKit
{

struct Options
{
    bool multiSelect = false;
    int sortColumn = -1;
    bool showCommitted = true;
    bool immediateCommit = true;
};

// Every signal of one list, in order of arrival for the ones with values.
struct Signals
{
    int moved = 0;
    int scrollChanged = 0;
    int selectChanged = 0;
    int requestClose = 0;
    std::vector<int> committed;
    std::vector<int> nameSelected;
    std::vector<std::pair<int, bool>> toggled;

    void clear() { *this = Signals(); }
};

class Rig
{
public:
    explicit Rig(Options options = {}, QSize size = QSize(476, 461))
    {
        list = std::make_unique<CLibraryList>(
            nullptr, QStringLiteral("Bank/Name"), 135, Qt::AlignLeft | Qt::AlignVCenter, options.multiSelect,
            options.sortColumn, options.showCommitted, options.immediateCommit);
        list->resize(size);
        list->show();
        widget_bench::drainEvents();
        CLibraryList* l = list.get();
        QObject::connect(l, &CLibraryList::moved, l, [this] { ++got.moved; });
        QObject::connect(l, &CLibraryList::scrollChanged, l, [this] { ++got.scrollChanged; });
        QObject::connect(l, &CLibraryList::selectChanged, l, [this] { ++got.selectChanged; });
        QObject::connect(l, &CLibraryList::requestClose, l, [this] { ++got.requestClose; });
        QObject::connect(l, &CLibraryList::committed, l, [this](int i) { got.committed.push_back(i); });
        QObject::connect(l, &CLibraryList::nameSelected, l, [this](int i) { got.nameSelected.push_back(i); });
        QObject::connect(l, &CLibraryList::toggled, l,
                         [this](int i, bool on) { got.toggled.emplace_back(i, on); });
    }

    // Items named "<folder> <n>" (n from 1), group 0, no sub-texts, added in folder order; the batch ended
    // with restoreCondition.
    void fill(const std::vector<std::pair<QString, int>>& folders)
    {
        for (const auto& [name, count] : folders)
            for (int n = 1; n <= count; ++n)
                list->addItem(name, QStringLiteral("%1 %2").arg(name).arg(n), {}, 0, true, false, false);
        list->restoreCondition();
        got.clear();
    }

    // A point inside row r (line scrollOffset + r), x inside the row by default past the name's left edge.
    static QPoint row(int r, int x = 100) { return QPoint(x, 27 + 13 * r + 6); }

    // The list drawn over a transparent picture (nothing else draws: the parent's background shows through).
    QImage picture() const
    {
        QImage image(list->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    void keyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool* accepted = nullptr)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        event.setAccepted(false);
        QApplication::sendEvent(list.get(), &event);
        if (accepted)
            *accepted = event.isAccepted();
    }

    ~Rig()
    {
        // The toolkit keeps the list a drag entered as the target of the next drag events.
        if (entered)
            dragLeave();
    }

    // One drag step over the list, the action the list answered. Qt sends drag moves and drops only to the
    // widget that accepted the drag's enter, so the first step is the enter.
    Qt::DropAction dragOver(QPoint pos)
    {
        list->setAcceptDrops(true);
        std::unique_ptr<QDragMoveEvent> event;
        if (!entered)
            event = std::make_unique<QDragEnterEvent>(pos, kActions, &mime, Qt::LeftButton, Qt::NoModifier);
        else
            event = std::make_unique<QDragMoveEvent>(pos, kActions, &mime, Qt::LeftButton, Qt::NoModifier);
        event->setAccepted(false);
        QApplication::sendEvent(list.get(), event.get());
        entered = entered || event->isAccepted();
        return event->isAccepted() ? event->dropAction() : Qt::IgnoreAction;
    }
    void dragLeave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(list.get(), &event);
        entered = false;
    }
    // A drop (entering first when the drag is not over the list yet); true when the list accepted it.
    bool drop(QPoint pos)
    {
        if (!entered)
            dragOver(pos);
        QDropEvent event(pos, kActions, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QApplication::sendEvent(list.get(), &event);
        entered = false;
        return event.isAccepted();
    }

    static constexpr Qt::DropActions kActions = Qt::CopyAction | Qt::MoveAction;

    widget_bench::FakeSeams seams; // first: the list takes its timers from it
    std::unique_ptr<CLibraryList> list;
    Signals got;
    QMimeData mime;
    bool entered = false;
};

// Colour comparison with room for the rounding of alpha blending.
inline bool near(const QColor& got, const QColor& want, int slack = 2)
{
    return got.isValid() && std::abs(got.red() - want.red()) <= slack &&
           std::abs(got.green() - want.green()) <= slack && std::abs(got.blue() - want.blue()) <= slack &&
           std::abs(got.alpha() - want.alpha()) <= slack;
}

} // namespace LibraryListKit
