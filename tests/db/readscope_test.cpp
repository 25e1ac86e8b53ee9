// What reads see of other connections' commits outside and inside a read scope, and that writes
// and transactions inside a scope are committed and seen as they are outside one.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "db/readscope.h"
#include "db/table.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

class ReadScopeTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(other.open(dataFolder()));
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        for (int i = 1; i <= 50; ++i)
            addCard(db, 5000 + i);
        ASSERT_FALSE(tx.commit());
    }
    void TearDown() override {
        other.close();
        TempDataFolder::TearDown();
    }

    // A card of branch 1 whose employee number is its card number.
    static void addCard(Database& on, int card) {
        Table t(on, "Card.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", 1));
        ASSERT_FALSE(t.setValue("Num_emp", card));
        ASSERT_FALSE(t.setValue("Num_car", card));
        ASSERT_FALSE(t.post());
    }

    static bool holds(Database& on, int card) {
        Table t(on, "Card.DB");
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.setIndexName("ixCardNumCar"));
        return t.findKey({1, card});
    }

    Database other;  // another connection of this program: a worker thread's, say
};

// What a cursor of its own connection reports of the cards, count first (a status bar asks for
// it after every move, and the count is kept while the store seems unchanged).
struct Seen {
    std::int64_t count = -1;
    bool found = false;
    std::int64_t lastCard = -1;
};

Seen look(Table& cards, int card) {
    Seen seen;
    seen.count = cards.recordCount();
    seen.found = cards.findKey({1, card});
    if (!cards.last())
        seen.lastCard = cards.value("Num_car").toInt();
    return seen;
}

class EmbeddedReadScope : public ReadScopeTest {};

}  // namespace

// Outside any scope a read sees another connection's commit at once, with no event loop to turn
// and nothing let go by hand: on this thread, and on a thread that has no event loop at all.
TEST_P(ReadScopeTest, AReadOutsideAScopeSeesAnotherConnectionsCommitAtOnce) {
    for (const bool onOwnThread : {false, true}) {
        SCOPED_TRACE(onOwnThread ? "a thread without event loop" : "this thread");
        const int card = onOwnThread ? 7002 : 7001;
        Seen before, after;
        const auto read = [&](const std::function<void()>& commit) {
            Database reader;
            ASSERT_FALSE(reader.open(dataFolder()));
            Table cards(reader, "Card.DB");
            ASSERT_FALSE(cards.open());
            ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
            for (int i = 0; i < 3; ++i)
                before = look(cards, card);
            commit();
            after = look(cards, card);
        };
        const auto commit = [&] {
            Transaction tx(other);
            ASSERT_FALSE(tx.beginError());
            addCard(other, card);
            ASSERT_FALSE(tx.commit());
        };
        if (onOwnThread) {
            std::promise<void> readDone, committed;
            std::future<void> readDoneSeen = readDone.get_future();
            std::shared_future<void> committedSeen = committed.get_future().share();
            std::thread reader([&] {
                read([&] {
                    readDone.set_value();
                    committedSeen.wait();
                });
            });
            readDoneSeen.wait();
            commit();
            committed.set_value();
            reader.join();
        } else {
            read(commit);
        }
        EXPECT_EQ(before.count, 50 + (onOwnThread ? 1 : 0));
        EXPECT_FALSE(before.found);
        EXPECT_EQ(after.count, before.count + 1);
        EXPECT_TRUE(after.found);
        EXPECT_EQ(after.lastCard, card);
    }
}

// Inside a scope the reads keep the state of the store of their first read, however long the
// scope lasts and whatever nested scopes open and end inside it; the end of the outermost scope
// lets the next read see the commit.
TEST_P(EmbeddedReadScope, ReadsInsideAScopeStayStableUntilTheOutermostScopeEnds) {
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    {
        ReadScope scope(db);
        const Seen first = look(cards, 7001);
        EXPECT_EQ(first.count, 50);
        addCard(other, 7001);
        ASSERT_TRUE(holds(other, 7001));
        {
            ReadScope inner(db);
            const Seen nested = look(cards, 7001);
            EXPECT_EQ(nested.count, 50);
            EXPECT_FALSE(nested.found);
        }
        const Seen afterInner = look(cards, 7001);
        EXPECT_EQ(afterInner.count, 50);
        EXPECT_FALSE(afterInner.found);
        EXPECT_EQ(afterInner.lastCard, 5050);
        // A scope of another connection holds nothing of this one's.
        ReadScope otherScope(other);
        EXPECT_TRUE(holds(other, 7001));
    }
    const Seen after = look(cards, 7001);
    EXPECT_EQ(after.count, 51);
    EXPECT_TRUE(after.found);
    EXPECT_EQ(after.lastCard, 7001);
}

// A write inside a scope, after another connection committed since the scope's first read: it
// succeeds, is committed at once (the other connection sees it before the scope ends), and the
// reads after it see both. The same for a transaction, nested ones and one rolled back.
TEST_P(ReadScopeTest, WritesInsideAScopeAreCommittedAndSeenAsOutsideOne) {
    enum class Write { Single, Transaction, NestedTransactions, RolledBack };
    const struct {
        const char* what;
        Write write;
        int card;
        bool kept;
    } cases[] = {
        {"a single post", Write::Single, 8001, true},
        {"a transaction", Write::Transaction, 8002, true},
        {"nested transactions", Write::NestedTransactions, 8003, true},
        {"a transaction rolled back", Write::RolledBack, 8004, false},
    };
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    std::int64_t count = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScope scope(db);
        EXPECT_EQ(look(cards, c.card).count, count);
        addCard(other, c.card + 100);
        ++count;
        switch (c.write) {
            case Write::Single:
                addCard(db, c.card);
                break;
            case Write::Transaction: {
                Transaction tx(db);
                ASSERT_FALSE(tx.beginError());
                addCard(db, c.card);
                ASSERT_FALSE(tx.commit());
                break;
            }
            case Write::NestedTransactions: {
                Transaction outer(db);
                ASSERT_FALSE(outer.beginError());
                {
                    ReadScope nestedScope(db);
                    Transaction inner(db);
                    ASSERT_FALSE(inner.beginError());
                    addCard(db, c.card);
                    ASSERT_FALSE(inner.commit());
                }
                ASSERT_FALSE(outer.commit());
                break;
            }
            case Write::RolledBack: {
                Transaction tx(db);
                ASSERT_FALSE(tx.beginError());
                addCard(db, c.card);
                break;
            }
        }
        if (c.kept)
            ++count;
        EXPECT_EQ(holds(other, c.card), c.kept);
        const Seen after = look(cards, c.card);
        EXPECT_EQ(after.count, count);
        EXPECT_EQ(after.found, c.kept);
        EXPECT_TRUE(holds(db, c.card + 100));
    }
}

STORE_KINDS(ReadScopeTest);

// The server's statements each see the latest commit: a scope there holds no state to test.
INSTANTIATE_TEST_SUITE_P(Stores, EmbeddedReadScope, ::testing::Values(StoreKind::Embedded),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });
