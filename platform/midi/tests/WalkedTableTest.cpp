// The table the ALSA reader walks without a lock: a replaced table lives only while the reader may still walk
// it, so publishing again and again keeps no more than two.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "WalkedTable.h"

namespace walked_table_test
{

using Platform::Midi::WalkedTable;

// A table that counts how many of its kind are alive, and whose entries all hold its generation.
struct Table
{
    static std::atomic<int> alive;
    explicit Table(int generation = 0) : entries(64, generation) { ++alive; }
    Table(const Table& other) : entries(other.entries) { ++alive; }
    Table(Table&& other) noexcept : entries(std::move(other.entries)) { ++alive; }
    ~Table() { --alive; }
    std::vector<int> entries;
};
std::atomic<int> Table::alive{0};

TEST(WalkedTable, ATableNobodyWalksIsFreedByTheNextPublish)
{
    {
        WalkedTable<Table> table(Table(0));
        for (int generation = 1; generation <= 100; ++generation)
        {
            table.publish(Table(generation));
            EXPECT_EQ(table.kept(), 1u) << generation;
        }
        EXPECT_EQ(table.current().entries.front(), 100);
        EXPECT_EQ(Table::alive.load(), 1);
    }
    EXPECT_EQ(Table::alive.load(), 0);
}

TEST(WalkedTable, TheTableTheReaderWalksStaysUntilItsWalkEnds)
{
    WalkedTable<Table> table(Table(0));
    const Table& walked = table.beginWalk();
    for (int generation = 1; generation <= 3; ++generation)
        table.publish(Table(generation));
    EXPECT_EQ(table.kept(), 2u) << "the current table and the walked one";
    EXPECT_EQ(walked.entries, std::vector<int>(64, 0));
    table.endWalk();
    table.publish(Table(4));
    EXPECT_EQ(table.kept(), 1u);
    const Table& next = table.beginWalk();
    EXPECT_EQ(next.entries.front(), 4);
    table.endWalk();
}

// A reader walking while a writer publishes on another thread always finds a whole table, and the writer
// never keeps more than two.
TEST(WalkedTable, AReaderOnAnotherThreadAlwaysFindsAWholeTable)
{
    WalkedTable<Table> table(Table(0));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const Table& walked = table.beginWalk();
                const int first = walked.entries.front();
                for (int entry : walked.entries)
                    if (entry != first)
                        ++torn;
                table.endWalk();
            }
        });
    std::size_t mostKept = 0;
    for (int generation = 1; generation <= 20000; ++generation)
    {
        table.publish(Table(generation));
        mostKept = std::max(mostKept, table.kept());
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_LE(mostKept, 2u);
}

} // namespace walked_table_test
