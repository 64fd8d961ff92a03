// The library list as the user meets it: 4,096 entries in 17 folders (the size of the voice library's bank
// view), three further columns, one entry in eight a favourite, in a list of the panels' size (33 rows).
//
// BM_RebuildSortedByName: a refresh of a list sorted by name: clearItem, 4,096 addItem, restoreCondition (the
// search reapplied, the open folders reopened).
// BM_SearchKeystroke: one keystroke in the search field: the search text grows or shrinks by one letter
// ("p", "pi", "pia", "pi", ...), the filter runs over every entry.
// BM_FavouritesFilter: the favourites switch turned on or off.
// BM_PageScroll: every folder open, one page further down (33 lines) and the 33 rows painted.
// BM_CursorStep: the cursor one line down within a page (both steps of a key move) and the page painted
// again.
//
// BM_VoiceRecordWriteBank, BM_VoiceRecordReadBank: the voice record of a whole normal user bank (128 voices
// of 1,676 bytes with their names, about 218 kB), written for the clipboard or a drag, and read back with
// every check of the reader. BM_DragPicture: the picture of a drag of fifteen voice names. BM_DragMove: one
// move of the pointer during a drag the editor's own widgets carry (as inside a host's window), over the rows
// of the bank view: the widget under the pointer found among the windows and its drag move handled (the drop
// line moved).
//
// Each reports ms per operation (the GUI thread's processor time) and frame_ratio, its share of a 16 ms frame
// (below 1: no visible pause).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "library/InWindowDrag.h"
#include "library/LibraryList.h"
#include "library/LibraryVoice.h"
#include "library/VoiceRecord.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_library_bench
{

constexpr double kFrameSeconds = 0.016;
constexpr int kEntries = 4096;
constexpr int kFolders = 17;

void EnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "maineditor_library_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: deleted by the exit handlers it would reach Qt's font cache after that
    // is gone, once fonts were added to it (the device fonts' strikes).
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

const char* const kWords[] = {"Piano", "Strings", "Pad", "Brass", "Organ", "Bass", "Lead", "Choir"};

// The entries of the bank view: names cycle through some words with a number, the sub-texts are a number, a
// category and a sub-category; names are not in order, so sorting has work to do.
struct Entry
{
    QString folder;
    QString name;
    QStringList subTexts;
    bool checked;
};

const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = []
    {
        std::vector<Entry> made;
        made.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i)
        {
            const int folder = i * kFolders / kEntries;
            const int scrambled = (i * 2654435761u) % 10007;
            made.push_back(
                Entry{QStringLiteral("Bank %1").arg(folder + 1),
                      QStringLiteral("%1 %2").arg(QLatin1String(kWords[scrambled % 8])).arg(scrambled),
                      {QStringLiteral("%1  (A-%2)").arg(i % 128 + 1).arg(i % 16 + 1),
                       QLatin1String(kWords[(scrambled / 8) % 8]), QStringLiteral("Sub %1").arg(i % 16)},
                      i % 8 == 0});
        }
        return made;
    }();
    return entries;
}

std::unique_ptr<CLibraryList> MakeList(int sortColumn)
{
    EnsureApplication();
    auto list =
        std::make_unique<CLibraryList>(nullptr, QStringLiteral("Bank/Name"), 135,
                                       Qt::AlignLeft | Qt::AlignVCenter, true, sortColumn, true, true);
    list->resize(476, 461);
    list->show(); // the page (33 rows) is taken from the first resize, delivered when shown
    list->addColumn(QStringLiteral("No."), 56, Qt::AlignRight | Qt::AlignVCenter);
    list->addColumn(QStringLiteral("Category"), 103, Qt::AlignCenter);
    list->addColumn(QStringLiteral("Sub"), 90, Qt::AlignCenter);
    return list;
}

void Fill(CLibraryList& list)
{
    list.clearItem();
    for (const Entry& entry : Entries())
        list.addItem(entry.folder, entry.name, entry.subTexts, 0, true, entry.checked, true);
    list.restoreCondition();
}

// Per operation: ms, and its share of a 16 ms frame.
void Report(benchmark::State& state, double seconds)
{
    if (state.iterations() == 0)
        return;
    const double each = seconds / double(state.iterations());
    state.counters["ms"] = each * 1000.0;
    state.counters["frame_ratio"] = each / kFrameSeconds;
}

// The GUI thread's processor time of one operation: on a shared machine the wall time also counts the waits
// for a core, which the user's machine does not have.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename Operation> double Timed(Operation&& operation)
{
    const double start = ThreadSeconds();
    operation();
    return ThreadSeconds() - start;
}

void BM_RebuildSortedByName(benchmark::State& state)
{
    auto list = MakeList(0);
    Fill(*list);
    list->allOpen();
    double seconds = 0;
    for (auto _ : state)
    {
        seconds += Timed([&] { Fill(*list); });
        benchmark::DoNotOptimize(list->lineCount());
    }
    if (list->lineCount() != kEntries + kFolders)
        state.SkipWithError("the rebuild lost lines");
    Report(state, seconds);
}
BENCHMARK(BM_RebuildSortedByName)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    auto list = MakeList(-1);
    Fill(*list);
    list->allOpen();
    const QString typed[] = {QStringLiteral("p"), QStringLiteral("pi"), QStringLiteral("pia"),
                             QStringLiteral("pi")};
    int step = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        seconds += Timed([&] { list->search(typed[step++ % 4]); });
        benchmark::DoNotOptimize(list->lineCount());
    }
    Report(state, seconds);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_FavouritesFilter(benchmark::State& state)
{
    auto list = MakeList(-1);
    Fill(*list);
    list->allOpen();
    bool on = false;
    double seconds = 0;
    for (auto _ : state)
    {
        on = !on;
        seconds += Timed([&] { list->narrowChecked(on); });
        benchmark::DoNotOptimize(list->lineCount());
    }
    Report(state, seconds);
}
BENCHMARK(BM_FavouritesFilter)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& state)
{
    auto list = MakeList(-1);
    Fill(*list);
    list->allOpen();
    // The page is painted as the window paints it, into one buffer that stays (the window's backing store).
    QImage page(list->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    int offset = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        offset += 33;
        if (offset > list->lineCount() - 33)
            offset = 0;
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(page.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        seconds += Timed(
            [&]
            {
                list->setScrollOffset(offset);
                list->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            });
        benchmark::DoNotOptimize(page.constBits());
    }
    painter.end();
    if (list->pageLines() != 33)
        state.SkipWithError("the list does not show 33 rows");
    Report(state, seconds);
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

void BM_CursorStep(benchmark::State& state)
{
    auto list = MakeList(-1);
    Fill(*list);
    list->allOpen();
    QImage page(list->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    int line = 1;
    double seconds = 0;
    for (auto _ : state)
    {
        line = line % 32 + 1;
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(page.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        seconds += Timed(
            [&]
            {
                list->moveBefore(line, false, false);
                list->moveAfter(line, false, false, true);
                list->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            });
        benchmark::DoNotOptimize(page.constBits());
    }
    painter.end();
    if (list->scrollOffset() != 0)
        state.SkipWithError("the cursor left the first page");
    Report(state, seconds);
}
BENCHMARK(BM_CursorStep)->Unit(benchmark::kMillisecond);

// A whole normal user bank as the voice library copies it.
VoiceRecord::Record UserBankRecord()
{
    VoiceRecord::Record record;
    record.windowId = 0x1234567890ABCDEFull;
    record.wholeBank = true;
    for (quint32 number = 0; number < 128; ++number)
    {
        QByteArray block(1676, char(number));
        block[0] = 0;
        block[1] = 0;
        block[2] = 0;
        block[3] = char(0x7C);
        record.entries.append(
            {8, number, QStringLiteral("51:Us1 Voice %1").arg(number + 1, 3, 10, QLatin1Char('0')).toLatin1(),
             block});
    }
    return record;
}

void BM_VoiceRecordWriteBank(benchmark::State& state)
{
    const VoiceRecord::Record record = UserBankRecord();
    double seconds = 0;
    qsizetype size = 0;
    for (auto _ : state)
    {
        seconds += Timed([&] { size = VoiceRecord::write(record).size(); });
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = double(size);
    Report(state, seconds);
}
BENCHMARK(BM_VoiceRecordWriteBank)->Unit(benchmark::kMillisecond);

void BM_VoiceRecordReadBank(benchmark::State& state)
{
    const QByteArray bytes = VoiceRecord::write(UserBankRecord());
    double seconds = 0;
    bool complete = true;
    for (auto _ : state)
    {
        seconds += Timed(
            [&]
            {
                const std::optional<VoiceRecord::Record> record = VoiceRecord::read(bytes);
                complete = complete && record && record->entries.size() == 128;
            });
    }
    if (!complete)
        state.SkipWithError("the record was refused");
    Report(state, seconds);
}
BENCHMARK(BM_VoiceRecordReadBank)->Unit(benchmark::kMillisecond);

void BM_DragPicture(benchmark::State& state)
{
    EnsureApplication();
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names.append(QStringLiteral("%1 %2").arg(QLatin1String(kWords[i % 8])).arg(i + 1));
    double seconds = 0;
    for (auto _ : state)
    {
        seconds += Timed(
            [&]
            {
                const QPixmap picture = LibraryVoice::dragPixmap(names);
                benchmark::DoNotOptimize(picture.height());
            });
    }
    Report(state, seconds);
}
BENCHMARK(BM_DragPicture)->Unit(benchmark::kMillisecond);

void BM_DragMove(benchmark::State& state)
{
    auto list = MakeList(-1);
    Fill(*list);
    list->allOpen();
    list->setAcceptDrops(true);
    QCoreApplication::processEvents();
    const QPoint origin = list->mapToGlobal(QPoint(100, 40));
    auto press = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(list->mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(list.get(), &event);
    };
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-tarnlow-bench"), QByteArray(1700, 'v'));
    QPointer<InWindowDrag> drag =
        InWindowDrag::start(list.get(), mime, LibraryVoice::dragPixmap({QStringLiteral("Piano 1")}),
                            Qt::CopyAction | Qt::MoveAction, nullptr);
    int row = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        row = (row + 1) % 30;
        const QPoint at = origin + QPoint(row % 7, 13 * row);
        seconds += Timed([&] { press(QEvent::MouseMove, at, Qt::LeftButton); });
    }
    if (!drag || drag->target() != list.get())
        state.SkipWithError("the list did not take the drag");
    if (drag)
        drag->cancel();
    QCoreApplication::processEvents();
    Report(state, seconds);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

} // namespace maineditor_library_bench
