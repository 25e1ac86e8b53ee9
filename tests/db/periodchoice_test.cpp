/*
 * Tests that a PeriodChoice can be written to System.db and read back, that a second write
 * replaces the first, and that the default ranges take in the numbers tried. The tests are
 * parameterised by the kind of store, and the fixture supplies the open database as db.
 */
#include <gtest/gtest.h>
#include <limits>

#include "db/periodchoice.h"
#include "db/table.h"
#include "tempdatafolder.h"

using chronodex::db::DbError;
using chronodex::db::PeriodChoice;

using PeriodChoiceTest = TempDataFolder;

TEST_P(PeriodChoiceTest, AnEmptySystemTableIsNoChoice) {
    PeriodChoice choice;
    // NoRecord lets a caller tell a store without a saved choice from one that failed, and the
    // choice passed in keeps its defaults.
    EXPECT_EQ(PeriodChoice::read(db, &choice).code, DbError::Code::NoRecord);
    EXPECT_EQ(choice, PeriodChoice());
}

TEST_P(PeriodChoiceTest, WhatIsWrittenIsReadBackExceptTheTitle) {
    const PeriodChoice written{.branch = 3,
                               .model = "NUIT",
                               .firstDate = QDate(2026, 12, 7),
                               .lastDate = QDate(2026, 12, 20),
                               .firstEmployee = 100,
                               .lastEmployee = 250,
                               .firstDepartment = 10,
                               .lastDepartment = 40,
                               .preview = true,
                               .title = "Heures originales"};
    ASSERT_FALSE(written.write(db));
    PeriodChoice read;
    ASSERT_FALSE(PeriodChoice::read(db, &read));
    PeriodChoice expected = written;
    // The title is not stored and comes back empty, so it is cleared here to let the other fields
    // be compared as a whole.
    expected.title.clear();
    EXPECT_EQ(read, expected);

    // A second write replaces the one system record.
    PeriodChoice again = written;
    again.branch = 4;
    ASSERT_FALSE(again.write(db));
    chronodex::db::Table system(db, "System.db");
    ASSERT_FALSE(system.open());
    EXPECT_EQ(system.recordCount(), 1);
    // fromSystemRecord reads the record the cursor stands on; branch 4 shows that the one row left
    // is from the second write.
    EXPECT_EQ(PeriodChoice::fromSystemRecord(system).branch, 4);
}

TEST_P(PeriodChoiceTest, AnUnsetRangeTakesEveryone) {
    const PeriodChoice everyone;
    // Both limits are inclusive, so the defaults must span at least 0 to the largest int.
    for (int number : {0, 1, 999999, std::numeric_limits<int>::max()}) {
        EXPECT_TRUE(number >= everyone.firstEmployee && number <= everyone.lastEmployee);
        EXPECT_TRUE(number >= everyone.firstDepartment && number <= everyone.lastDepartment);
    }
}

STORE_KINDS(PeriodChoiceTest);
