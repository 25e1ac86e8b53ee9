#include "punch/deletepunch.h"

#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kFirst(2026, 3, 9), kLast(2026, 3, 13);

class DeletePunchTest : public PunchFixture {
protected:
    void addDay(int branch, QDate date, int employee) {
        append("punch.DB", {{"Num_succ", branch},
                            {"Date_trav", date},
                            {"Succ_rsp", branch},
                            {"Num_emp", employee},
                            {"Num_dep", 10}});
    }
    int run(int branch) {
        punch::DeletePunch deletion(db);
        deletion.setPeriod({.branch = branch, .firstDate = kFirst, .lastDate = kLast, .firstEmployee = 0, .lastEmployee = 0});
        EXPECT_TRUE(deletion.run()) << deletion.lastError().toStdString();
        m_text = deletion.resultText();
        m_imports = deletion.importsDeleted();
        return deletion.punchDaysDeleted();
    }
    QString m_text;
    int m_imports = 0;
};

TEST_F(DeletePunchTest, DeletesThePeriodOfTheBranchOnly) {
    for (QDate d : {kFirst.addDays(-1), kFirst, kLast, kLast.addDays(1)}) {
        addDay(1, d, 101);
        addDay(2, d, 201);
        addPunch(1, 5001, d, at(8, 0));
        addPunch(1, 5001, d, at(2, 0), "A", 12, 1630);
        addPunch(2, 5002, d, at(8, 0));
    }
    append("Retard.DB", {{"Num_succ", 1}, {"Num_emp", 101}, {"Date_ret", kFirst}});
    append("Hrsdept.DB", {{"Num_succ", 1}, {"Date_per", kFirst}, {"Num_emp", 101}});
    EXPECT_EQ(run(1), 2);
    EXPECT_EQ(m_text, "2 poinçons supprimés");
    EXPECT_EQ(m_imports, 4);
    // The records of the day after the period stay, even those that belong to its last date by
    // the new-day hour.
    EXPECT_EQ(rows("Import.DB", Condition::eq("Num_succ", 1)).size(), 4);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 1)).size(), 2);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 2)).size(), 4);
    EXPECT_EQ(rows("Import.DB", Condition::eq("Num_succ", 2)).size(), 4);
    EXPECT_EQ(rows("Retard.DB").size(), 1);
    EXPECT_EQ(rows("Hrsdept.DB").size(), 1);
}

TEST_F(DeletePunchTest, PeriodWithoutPunchDaysStillDeletesItsImportedRecords) {
    addPunch(1, 5001, kFirst, at(8, 0));
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(m_text, "0 poinçons supprimés");
    EXPECT_EQ(m_imports, 1);
    EXPECT_TRUE(rows("Import.DB").isEmpty());
}

}  // namespace
