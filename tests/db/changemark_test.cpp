// What a cursor reads while the store's change mark stays (counts, moves read ahead, key lookups
// answered from one read of the selection) against what other connections, other programs and
// the cursor's own connection write: a change is seen by the next count, move and lookup.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "db/storeaddress.h"
#include "db/table.h"
#include "tempdatafolder.h"
#include "testpaths.h"

using namespace chronodex::db;

namespace {

// More key lookups than a plan answers from the server before it reads the whole selection.
constexpr int kManyLookups = 200;

// How long a cursor looks again for another program's commit on the server, whose notice may
// still be on its way: far longer than a loaded machine takes, since the looking ends once seen.
constexpr int kNoticeWaitMs = 30000;

class ChangeMark : public TempDataFolder {
protected:
    void addCard(Database& on, int branch, int employee, int card) {
        Table t(on, "Card.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", branch));
        ASSERT_FALSE(t.setValue("Num_emp", employee));
        ASSERT_FALSE(t.setValue("Num_car", card));
        ASSERT_FALSE(t.post());
    }

    // Cards 1..count of branch 1, card numbers 5000 + employee.
    void addCards(int count) {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        for (int i = 1; i <= count; ++i)
            addCard(db, 1, i, 5000 + i);
        ASSERT_FALSE(tx.commit());
    }

    // A cursor in card number order that has counted, stepped and looked up so much that every
    // cache of the store is filled.
    void warmUp(Table& cards) {
        ASSERT_FALSE(cards.open());
        ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
        (void)cards.recordCount();
        for (int i = 0; i < kManyLookups; ++i)
            cards.findKey({1, 5001 + i % 50});
        ASSERT_TRUE(cards.findKey({1, 5010}));
        ASSERT_FALSE(cards.next());
        ASSERT_FALSE(cards.next());
        ASSERT_EQ(cards.value("Num_car").toInt(), 5012);
    }
};

}  // namespace

// Another connection of this process (a window and its worker thread) changes the cards: the warm
// cursor's count, next move and lookups see it at once.
TEST_P(ChangeMark, AnotherConnectionsCommitIsSeenByCountMoveAndLookup) {
    addCards(50);
    Table cards(db, "Card.DB");
    warmUp(cards);
    ASSERT_EQ(cards.recordCount(), 50);

    Database other;
    ASSERT_FALSE(other.open(dataFolder()));
    {
        Transaction tx(other);
        ASSERT_FALSE(tx.beginError());
        addCard(other, 1, 900, 5012);  // right after the cursor's record, a duplicate card number
        addCard(other, 1, 901, 7777);
        ASSERT_FALSE(tx.commit());
    }
    EXPECT_TRUE(cards.findKey({1, 7777}));
    EXPECT_EQ(cards.recordCount(), 52);
    EXPECT_TRUE(cards.findKey({1, 5012}));
    EXPECT_FALSE(cards.next());
    EXPECT_EQ(cards.value("Num_emp").toInt(), 900);

    // A single write outside a transaction, while the cursor keeps looking.
    for (int i = 0; i < kManyLookups; ++i)
        cards.findKey({1, 5001 + i % 50});
    Table otherCards(other, "Card.DB");
    ASSERT_FALSE(otherCards.open());
    ASSERT_FALSE(otherCards.setIndexName("ixCardNumCar"));
    ASSERT_TRUE(otherCards.findKey({1, 7777}));
    ASSERT_FALSE(otherCards.remove());
    EXPECT_FALSE(cards.findKey({1, 7777}));
    EXPECT_EQ(cards.recordCount(), 51);
}

TEST_P(ChangeMark, AnotherProgramsCommitIsSeenByCountMoveAndLookup) {
    addCards(50);
    Table cards(db, "Card.DB");
    warmUp(cards);
    // Stands on the last card: the next move finds what the other program appends.
    ASSERT_TRUE(cards.findKey({1, 5050}));
    QProcess writer;
    writer.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/db/db_concurrent_writer"),
                 {"cards", dataFolder(), "8000", "3"});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    // On the server, another program's commit reaches the cursor's connection as a notice that
    // the server sends at the commit: it may still be on its way when the program has ended.
    // The test looks again for a bounded time instead of assuming it has arrived.
    QElapsedTimer waited;
    waited.start();
    bool found = false;
    while (!found && waited.elapsed() < kNoticeWaitMs) {
        found = cards.findKey({1, 8002});
        if (!found)
            QThread::msleep(10);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(cards.recordCount(), 53);
    ASSERT_TRUE(cards.findKey({1, 5050}));
    ASSERT_FALSE(cards.next());
    EXPECT_EQ(cards.value("Num_car").toInt(), 8000);
}

TEST_P(ChangeMark, OwnWritesAreSeenAtOnceAndNothingIsCachedInAWriteTransaction) {
    addCards(50);
    Table cards(db, "Card.DB");
    warmUp(cards);

    addCard(db, 1, 800, 6000);
    EXPECT_TRUE(cards.findKey({1, 6000}));
    EXPECT_EQ(cards.recordCount(), 51);

    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        for (int i = 0; i < kManyLookups; ++i)
            cards.findKey({1, 5001 + i % 50});
        ASSERT_TRUE(cards.findKey({1, 5020}));
        addCard(db, 1, 801, 5020);
        EXPECT_FALSE(cards.findKey({1, 6001}));
        addCard(db, 1, 802, 6001);
        EXPECT_TRUE(cards.findKey({1, 6001}));
        EXPECT_EQ(cards.recordCount(), 53);
        ASSERT_TRUE(cards.findKey({1, 5020}));
        ASSERT_FALSE(cards.next());
        EXPECT_EQ(cards.value("Num_emp").toInt(), 801);
        // No commit: rolled back.
    }
    EXPECT_FALSE(cards.findKey({1, 6001}));
    EXPECT_EQ(cards.recordCount(), 51);
    ASSERT_TRUE(cards.findKey({1, 5020}));
    ASSERT_FALSE(cards.next());
    EXPECT_EQ(cards.value("Num_car").toInt(), 5021);
}

// Each table's count is kept across the writes to other tables and moves with the writes to its
// own: of this connection, of another one, and of a transaction rolled back.
TEST_P(ChangeMark, CountsFollowTheWritesToTheirOwnTableOnly) {
    addCards(5);
    Table cards(db, "Card.DB");
    Table codes(db, "Code.db");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(codes.open());
    ASSERT_EQ(cards.recordCount(), 5);
    ASSERT_EQ(codes.recordCount(), 0);

    ASSERT_FALSE(codes.append());
    ASSERT_FALSE(codes.setValue("Code", 999));
    ASSERT_FALSE(codes.post());
    EXPECT_EQ(codes.recordCount(), 1);
    EXPECT_EQ(cards.recordCount(), 5);

    Database other;
    ASSERT_FALSE(other.open(dataFolder()));
    addCard(other, 1, 900, 7777);
    EXPECT_EQ(cards.recordCount(), 6);
    EXPECT_EQ(codes.recordCount(), 1);
    Table otherCodes(other, "Code.db");
    ASSERT_FALSE(otherCodes.open());
    ASSERT_FALSE(otherCodes.remove());
    EXPECT_EQ(codes.recordCount(), 0);
    EXPECT_EQ(cards.recordCount(), 6);

    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        addCard(db, 1, 901, 7778);
        EXPECT_EQ(cards.recordCount(), 7);
    }
    EXPECT_EQ(cards.recordCount(), 6);
    EXPECT_EQ(codes.recordCount(), 0);
}

// Walking the whole selection both ways, step by step, gives every record once in order, also
// after a record changed place in the middle of the walk.
TEST_P(ChangeMark, StepByStepWalksMatchTheWholeSelection) {
    addCards(300);
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    QList<qint64> forward, back;
    for (bool ok = !cards.first(); ok && !cards.eof(); ok = !cards.next())
        forward.append(cards.value("Num_car").toInt());
    for (bool ok = !cards.last(); ok && !cards.bof(); ok = !cards.prior())
        back.prepend(cards.value("Num_car").toInt());
    ASSERT_EQ(forward.size(), 300);
    EXPECT_EQ(forward, back);
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));

    // A walk that has read ahead past record 150 meets the card that moved there meanwhile.
    ASSERT_FALSE(cards.first());
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(cards.next());
    ASSERT_EQ(cards.value("Num_car").toInt(), 5101);
    Database other;
    ASSERT_FALSE(other.open(dataFolder()));
    Table moved(other, "Card.DB");
    ASSERT_FALSE(moved.open());
    ASSERT_FALSE(moved.setIndexName("ixCardNumCar"));
    ASSERT_TRUE(moved.findKey({1, 5250}));
    ASSERT_FALSE(moved.edit());
    ASSERT_FALSE(moved.setValue("Num_car", 5101));
    ASSERT_FALSE(moved.post());
    ASSERT_FALSE(cards.next());
    EXPECT_EQ(cards.value("Num_emp").toInt(), 250);
    EXPECT_EQ(cards.value("Num_car").toInt(), 5101);
}

namespace {

struct Lookup {
    const char* what;
    QList<Value> key;
    bool found;
    qint64 employee;  // of the card found
};

const QList<Lookup>& lookups() {
    static const QList<Lookup> cases = {
        {"a whole key", {1, 9001}, true, 101},
        {"a card number several cards share, first in order", {1, 9002}, true, 102},
        {"a branch alone, its first card", {2}, true, 100},
        {"a card number of the other branch", {2, 9001}, false, 0},
        {"a card number nobody holds", {1, 9999}, false, 0},
        {"a branch without cards", {3}, false, 0},
    };
    return cases;
}

}  // namespace

// Answers from the whole selection read once are the server's answers: hits, misses and keys of
// the first fields only, the first record in order for a key that several records share.
TEST_P(ChangeMark, LookupsAnswerHitsMissesAndShortKeysAsTheStoreDoes) {
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    const int rows[][3] = {{1, 103, 9002}, {1, 101, 9001}, {2, 100, 9002}, {1, 102, 9002}, {1, 104, 9003}};
    for (auto [branch, employee, card] : rows)
        addCard(db, branch, employee, card);
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kManyLookups / 2; ++i)
            for (const Lookup& l : lookups()) {
                SCOPED_TRACE(l.what);
                ASSERT_EQ(cards.findKey(l.key), l.found);
                if (l.found) {
                    ASSERT_EQ(cards.value("Num_emp").toInt(), l.employee);
                }
            }
        // A change drops what was read: the next answers come from the changed selection.
        if (round == 1) {
            ASSERT_TRUE(cards.findKey({1, 9003}));
            ASSERT_FALSE(cards.edit());
            ASSERT_FALSE(cards.setValue("Num_car", 9004));
            ASSERT_FALSE(cards.post());
            EXPECT_FALSE(cards.findKey({1, 9003}));
            EXPECT_TRUE(cards.findKey({1, 9004}));
            ASSERT_FALSE(cards.edit());
            ASSERT_FALSE(cards.setValue("Num_car", 9003));
            ASSERT_FALSE(cards.post());
        }
    }
}

// Texts are equal when their bytes are (case and accents count), dates and times by value:
// a time of -0 is the stored 0, a blank date is only a blank date.
TEST_P(ChangeMark, LookupsCompareTextsDatesAndTimesAsTheStoreDoes) {
    Table models(db, "Model.DB");
    ASSERT_FALSE(models.open());
    for (const QString& name :
         {QStringLiteral("JOUR"), QStringLiteral("jour"), QStringLiteral("NUIT"), QStringLiteral("Été")}) {
        ASSERT_FALSE(models.append());
        ASSERT_FALSE(models.setValue("Num_succ", 1));
        ASSERT_FALSE(models.setValue("Model", name));
        ASSERT_FALSE(models.post());
    }
    Table punches(db, "Import.DB");
    ASSERT_FALSE(punches.open());
    const QDate day(2026, 3, 2);
    for (const auto& [date, time] : {std::pair{Value(day), 0.0}, {Value(day), 0.5}, {Value(), 0.25}}) {
        ASSERT_FALSE(punches.append());
        ASSERT_FALSE(punches.setValue("Num_succ", 1));
        ASSERT_FALSE(punches.setValue("Card_id", 7));
        ASSERT_FALSE(punches.setValue("Date_trav", date));
        ASSERT_FALSE(punches.setValue("Punch_time", time));
        ASSERT_FALSE(punches.post());
    }
    for (int i = 0; i < kManyLookups; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(models.findKey({1, "JOUR"}));
        ASSERT_EQ(models.value("Model").toText(), "JOUR");
        ASSERT_TRUE(models.findKey({1, "jour"}));
        ASSERT_EQ(models.value("Model").toText(), "jour");
        ASSERT_FALSE(models.findKey({1, "Jour"}));
        ASSERT_FALSE(models.findKey({1, "ete"}));
        ASSERT_TRUE(models.findKey({1, "Été"}));
        ASSERT_TRUE(punches.findKey({1, 7, day, -0.0}));
        ASSERT_EQ(punches.value("Punch_time").toDouble(), 0.0);
        ASSERT_TRUE(punches.findKey({1, 7, day, 0.5}));
        ASSERT_FALSE(punches.findKey({1, 7, day, 0.25}));
        ASSERT_TRUE(punches.findKey({1, 7, Value()}));
        ASSERT_EQ(punches.value("Punch_time").toDouble(), 0.25);
        ASSERT_FALSE(punches.findKey({1, 7, day.addDays(1)}));
    }
}

STORE_KINDS(ChangeMark);

namespace {

// A store with every table on the test server.
class ServerStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = std::make_unique<TestStore>(StoreKind::Server, m_dir.path());
        if (!m_store->skipReason().isEmpty())
            GTEST_SKIP() << m_store->skipReason().toStdString();
        ASSERT_FALSE(Database::createDataFolder(m_store->location(), m_dir.filePath("export")));
    }

    // Another program appends cards; true once `cards` finds the last of them. The server sends
    // the notice of the program's commit at the commit: it may still be on its way when the
    // program has ended, so the cursor looks again for a bounded time.
    bool otherProgramAddsCards(Table& cards, int firstCard, int count) {
        QProcess writer;
        writer.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/db/db_concurrent_writer"),
                     {"cards", m_store->location(), QString::number(firstCard), QString::number(count)});
        EXPECT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kNoticeWaitMs) {
            if (cards.findKey({1, firstCard + count - 1}))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store;
};

// A store on the test server made by an older version: no layout version, and its tables lack
// the change trigger.
class OlderServerStore : public ServerStore {
protected:
    void SetUp() override {
        ServerStore::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(
            m_store->runOnServerDatabase(
                "DO $$DECLARE t regclass; BEGIN FOR t IN SELECT tgrelid::regclass FROM pg_trigger WHERE "
                "tgname = 'chronodex_changed' LOOP EXECUTE format('DROP TRIGGER chronodex_changed ON %s', "
                "t); END LOOP; END$$; DROP FUNCTION chronodex_changed(); DROP TABLE chronodex_schema"),
            QString());
    }
    void TearDown() override {
        if (!m_store)
            return;
        m_store.reset();
        if (!m_clerk.isEmpty())
            (void)TestStore::runOnTestServer("DROP ROLE IF EXISTS " + m_clerk.toUtf8());
    }

    // The address of the store for a new user who may read and write the rows of every table,
    // but not change the tables.
    QString clerkAddress() {
        m_clerk = QStringLiteral("chronodex_clerk_%1").arg(QCoreApplication::applicationPid());
        const QByteArray clerk = m_clerk.toUtf8();
        (void)TestStore::runOnTestServer("DROP ROLE IF EXISTS " + clerk);
        EXPECT_EQ(TestStore::runOnTestServer("CREATE ROLE " + clerk + " LOGIN"), QString());
        EXPECT_EQ(m_store->runOnServerDatabase(
                      "GRANT USAGE ON SCHEMA public TO " + clerk +
                      "; GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA public TO " +
                      clerk + "; GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO " + clerk),
                  QString());
        StoreAddress address;
        EXPECT_FALSE(StoreAddress::parse(m_store->location(), &address));
        address.setOption(QStringLiteral("user"), m_clerk);
        return address.text();
    }

    QString m_clerk;
};

}  // namespace

// A user who may not add the trigger works on without a mark (each read asks the server); the
// owner's next open adds the triggers, and from then on every user's connection keeps a mark.
TEST_F(OlderServerStore, OpeningAddsTheTriggersWhenItMayAndWorksWithoutThemOtherwise) {
    const QString clerkStore = clerkAddress();
    Database clerk;
    ASSERT_FALSE(clerk.open(clerkStore));
    EXPECT_FALSE(clerk.backend().changeMark());
    Table cards(clerk, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    ASSERT_FALSE(cards.append());
    ASSERT_FALSE(cards.setValue("Num_succ", 1));
    ASSERT_FALSE(cards.setValue("Num_car", 4000));
    ASSERT_FALSE(cards.post());
    for (int i = 0; i < kManyLookups; ++i)
        ASSERT_TRUE(cards.findKey({1, 4000}));
    EXPECT_EQ(cards.recordCount(), 1);

    Database owner;
    ASSERT_FALSE(owner.open(m_store->location()));
    EXPECT_TRUE(owner.backend().changeMark());
    Table ownerCards(owner, "Card.DB");
    ASSERT_FALSE(ownerCards.open());
    ASSERT_FALSE(ownerCards.remove());
    EXPECT_EQ(cards.recordCount(), 0);
    EXPECT_FALSE(cards.findKey({1, 4000}));

    Database laterClerk;
    ASSERT_FALSE(laterClerk.open(clerkStore));
    EXPECT_TRUE(laterClerk.backend().changeMark());
    Table laterCards(laterClerk, "Card.DB");
    ASSERT_FALSE(laterCards.open());
    ASSERT_FALSE(laterCards.setIndexName("ixCardNumCar"));
    for (int i = 0; i < kManyLookups; ++i)
        ASSERT_FALSE(laterCards.findKey({1, 4001}));
    ASSERT_FALSE(ownerCards.append());
    ASSERT_FALSE(ownerCards.setValue("Num_succ", 1));
    ASSERT_FALSE(ownerCards.setValue("Num_car", 4001));
    ASSERT_FALSE(ownerCards.post());
    EXPECT_TRUE(laterCards.findKey({1, 4001}));
}

// A store whose notices name no table (its trigger function made by an earlier version): another
// program's write still reaches every kept count.
TEST_F(ServerStore, ANoticeThatNamesNoTableMovesTheCounts) {
    Database db;
    ASSERT_FALSE(db.open(m_store->location()));
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.append());
    ASSERT_FALSE(cards.setValue("Num_succ", 1));
    ASSERT_FALSE(cards.setValue("Num_car", 4000));
    ASSERT_FALSE(cards.post());
    ASSERT_EQ(cards.recordCount(), 1);
    ASSERT_EQ(m_store->runOnServerDatabase(
                  "CREATE OR REPLACE FUNCTION chronodex_changed() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN PERFORM pg_notify('chronodex_changed', ''); RETURN NULL; END$$; "
                  "DELETE FROM \"Card\""),
              QString());
    QElapsedTimer waited;
    waited.start();
    while (cards.recordCount() != 0 && waited.elapsed() < kNoticeWaitMs)
        QThread::msleep(10);
    EXPECT_EQ(cards.recordCount(), 0);
}

// The server drops the cursor's connection: the connection made again listens again, so that a
// change that another program makes later still reaches the lookups answered from memory.
TEST_F(ServerStore, AConnectionMadeAgainAfterACutHearsOfLaterChanges) {
    Database db;
    ASSERT_FALSE(db.open(m_store->location()));
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    ASSERT_FALSE(cards.setIndexName("ixCardNumCar"));
    for (int i = 0; i < kManyLookups; ++i)
        ASSERT_FALSE(cards.findKey({1, 4000}));
    ASSERT_EQ(
        m_store->runOnServerDatabase("DO $$BEGIN PERFORM pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> pg_backend_pid(); END$$"),
        QString());
    EXPECT_TRUE(otherProgramAddsCards(cards, 4000, 1));
    for (int i = 0; i < kManyLookups; ++i)
        ASSERT_FALSE(cards.findKey({1, 4001}));
    EXPECT_TRUE(otherProgramAddsCards(cards, 4001, 1));
}
