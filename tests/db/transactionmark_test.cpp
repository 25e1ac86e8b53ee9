// The transaction mark carries what one write transaction read into the next: the mark just after
// a commit equals the one just after the next begin only when nobody wrote in between, neither
// this connection nor another one, inside a transaction or outside. A mark that moves when
// nothing was written only costs a second read; one that stays after a write would be wrong.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "db/table.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

class TransactionMark : public TempDataFolder {
protected:
    void addCard(Database& on, int card) {
        Table t(on, "Card.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", 1));
        ASSERT_FALSE(t.setValue("Num_emp", card));
        ASSERT_FALSE(t.setValue("Num_car", card));
        ASSERT_FALSE(t.post());
    }

    // A write transaction that asks for its mark after begin, as the conversion does, and writes
    // a card: the mark just after its commit.
    std::optional<std::uint64_t> writeAndCommit(int card) {
        Transaction tx(db);
        EXPECT_FALSE(tx.beginError());
        (void)db.transactionMark();
        addCard(db, card);
        EXPECT_FALSE(tx.commit());
        return db.transactionMark();
    }

    // The mark just after the next begin; the transaction writes nothing.
    std::optional<std::uint64_t> markOfNextBegin() {
        Transaction tx(db);
        EXPECT_FALSE(tx.beginError());
        const std::optional<std::uint64_t> mark = db.transactionMark();
        EXPECT_FALSE(tx.commit());
        return mark;
    }
};

TEST_P(TransactionMark, StaysOnlyWhenNobodyWroteBetweenCommitAndBegin) {
    Database other;
    ASSERT_FALSE(other.open(dataFolder()));
    const struct {
        const char* name;
        std::function<void()> between;
        bool stays;
    } cases[] = {
        {"nothing in between", [] {}, true},
        {"a read of this connection", [&] { (void)Table(db, "Card.DB").open(); }, true},
        {"a write of this connection outside a transaction", [&] { addCard(db, 501); }, false},
        {"a write of another connection outside a transaction", [&] { addCard(other, 502); }, false},
        {"a transaction of another connection",
         [&] {
             Transaction tx(other);
             ASSERT_FALSE(tx.beginError());
             addCard(other, 503);
             ASSERT_FALSE(tx.commit());
         },
         false},
    };
    int card = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::uint64_t> committed = writeAndCommit(card++);
        c.between();
        const std::optional<std::uint64_t> begun = markOfNextBegin();
        // The server's marks count the transactions of its every database, which other programs
        // (other tests) may be writing to: there a mark that stays cannot be asserted.
        if (c.stays && GetParam() == StoreKind::Embedded) {
            ASSERT_TRUE(committed);
            EXPECT_EQ(begun, committed);
        } else if (!c.stays) {
            EXPECT_TRUE(!committed || !begun || *begun != *committed);
        }
    }
}

STORE_KINDS(TransactionMark);

}  // namespace
