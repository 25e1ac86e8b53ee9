/*
 * Checks the text file of PayLedgerExport: a dated header with a branch number for each page, then
 * one line per employee with number, department, names and total hours. Most tests store cards and
 * punch days, run the export and compare the bytes written, while the quoting test calls
 * ledgerValue() directly. The file is single-byte Latin-1 text, so accented letters appear as \x
 * escapes in the expected bytes.
 */
#include "export/payledgerexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;

namespace {

class PayLedgerTest : public ExportFixture {
protected:
    QByteArray file() { return readFile(exported("PayLedger.TXT")); }
    // Stops before the branch number, which each test appends. It matches only while the export's
    // clock reads 14-12-26 09:05.
    static inline const QByteArray kHeader = "\"Exporter le : \",14-12-26,\" \xE0 \",09:05,Succursale,";
};

TEST_F(PayLedgerTest, HeaderThenOneLinePerEmployee) {
    addCard({.emp = 9, .prenom = "Marie Ève", .nom = "Tremblay"});
    addCard({.emp = 10, .prenom = "Luc", .nom = "Côté, fils"});
    addCard({.emp = 11, .prenom = "Julie", .nom = "Roy"});
    addCard({.emp = 12, .prenom = "Paul", .nom = "Noël"});
    addDay({.date = kMonday, .emp = 9, .hours = 8, .dep = 3});
    // 8 + 1226.5 gives 1,234.50, quoted because of its thousands comma.
    addDay({.date = kMonday.addDays(1), .emp = 9, .hours = 1226.5, .dep = 12});  // last day: department 12
    addDay({.date = kMonday, .emp = 10, .hours = 7.25, .dep = 4});
    addDay({.date = kMonday.addDays(1), .emp = 10, .hours = 0, .dep = 4});         // kept, adds nothing
    addDay({.date = kMonday, .emp = 11, .hours = 8, .dep = 4, .excluded = true});  // only excluded days
    // Unlike excluded days, a day of zero hours still earns its employee a line, with 0.00.
    // Department 123 also shows that the two-digit padding does not cut longer numbers.
    addDay({.date = kMonday, .emp = 12, .hours = 0, .dep = 123});
    const ExportResult r = PayLedgerExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{exported("PayLedger.TXT")});
    EXPECT_EQ(file(), crlf({kHeader + "1", "9,12,\"Marie \xC8ve\",Tremblay,\"1,234.50\"",
                            "10,04,Luc,\"C\xF4t\xE9, fils\",7.25", "12,123,Paul,No\xEBl,0.00"}));
}

TEST_F(PayLedgerTest, HeaderOnEveryPageAndCardOfTheLastDaysBranch) {
    // One employee more than a page holds, the extra one in branch 4, so the second page has a
    // different header from the first.
    for (int emp = 1; emp <= PayLedgerExport::kEmployeesPerPage + 1; ++emp)
        addDay({.date = kMonday,
                .emp = emp,
                .hours = 1,
                .succ = emp <= PayLedgerExport::kEmployeesPerPage ? 1 : 4});
    addCard({.succ = 4, .emp = PayLedgerExport::kEmployeesPerPage + 1, .prenom = "Ann", .nom = "Lee"});
    ASSERT_TRUE(PayLedgerExport(db, env).run(selection()).ok());
    const QList<QByteArray> lines = file().split('\n');
    // Two headers, kEmployeesPerPage + 1 employee lines and the empty piece after the final line
    // break make kEmployeesPerPage + 4. Splitting on \n leaves the \r on each line.
    ASSERT_EQ(lines.size(), PayLedgerExport::kEmployeesPerPage + 4);
    EXPECT_EQ(lines[0], kHeader + "1\r");
    // Without a card the employee is still exported, with both names empty.
    EXPECT_EQ(lines[1], "1,01,,,1.00\r");
    EXPECT_EQ(lines[PayLedgerExport::kEmployeesPerPage + 1], kHeader + "4\r");
    // The literal 51 ties this line to a page size of 50; changing the constant means changing it
    // too.
    EXPECT_EQ(lines[PayLedgerExport::kEmployeesPerPage + 2], "51,01,Ann,Lee,1.00\r");
}

TEST_F(PayLedgerTest, FileNamedBySettingOrInTheExportFolder) {
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    ExportEnvironment noAlias = env;
    noAlias.exportFolder.reset();
    EXPECT_EQ(PayLedgerExport(db, noAlias).run(selection()).error,
              "Erreur de chemin pour le fichier de données");
    // A full path set here replaces the export folder, so the run succeeds although the folder is
    // still unset.
    noAlias.payLedgerFile = m_dir.filePath("ledger.txt");
    const ExportResult r = PayLedgerExport(db, noAlias).run(selection());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readFile(m_dir.filePath("ledger.txt")), crlf({kHeader + "1", "9,01,,,8.00"}));
    noAlias.payLedgerFile = m_dir.filePath("nowhere/ledger.txt");
    EXPECT_EQ(PayLedgerExport(db, noAlias).run(selection()).error,
              "Erreur de création de fichier de données");
}

TEST_F(PayLedgerTest, QuotingOfSavedValues) {
    EXPECT_EQ(PayLedgerExport::ledgerValue("Roy"), "Roy");
    // The space causes the quotes, not the accent. The value is still Unicode here; conversion to
    // bytes comes after quoting.
    EXPECT_EQ(PayLedgerExport::ledgerValue("Marie Ève"), "\"Marie Ève\"");
    EXPECT_EQ(PayLedgerExport::ledgerValue("1,234.50"), "\"1,234.50\"");
    // A quote is doubled inside quotes: left single, it let a value start fields of its own.
    EXPECT_EQ(PayLedgerExport::ledgerValue("O\"Neil"), "\"O\"\"Neil\"");
    EXPECT_EQ(PayLedgerExport::ledgerValue("O\"Neil Jr"), "\"O\"\"Neil Jr\"");
    EXPECT_EQ(PayLedgerExport::ledgerValue("Roy\",\"8.00"), "\"Roy\"\",\"\"8.00\"");
}

// Names stored before the data engine refused control characters.
TEST_F(PayLedgerTest, NameWithALineBreakStopsTheExportNamingTheEmployee) {
    addCard({.emp = 9, .prenom = "Marie", .nom = "Roy"});
    addCard({.emp = 10, .prenom = "Luc", .nom = "Côté"});
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    addDay({.date = kMonday, .emp = 10, .hours = 8});
    ASSERT_TRUE(PayLedgerExport(db, env).run(selection()).ok());
    // The good export is the baseline: each failing run below must leave these bytes alone, even
    // though employee 9 could be written without trouble.
    const QByteArray before = file();
    // Written as it stands, the first name would end its line early and add a forged one giving
    // employee 1 99 hours.
    for (const QString& nom :
         {QStringLiteral("Côté\r\n1,01,X,Y,99.00"), QStringLiteral("Côté\n"),
          QStringLiteral("C") + QChar(0) + QStringLiteral("té"), QStringLiteral("Cô\x1bté")}) {
        storeAsAnOldStoreHeld(10, "Nom", nom);
        const ExportResult r = PayLedgerExport(db, env).run(selection());
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains("l'employé 10")) << r.error.toStdString();
        EXPECT_TRUE(r.detail.contains("Nom")) << r.detail.toStdString();
        EXPECT_EQ(file(), before);
    }
}

}  // namespace
