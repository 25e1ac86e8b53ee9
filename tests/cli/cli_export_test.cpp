/*
 * Tests the export command from the stored punch days to the bytes of the payroll file. SetUp()
 * creates an installation on the store under test, then loads two cards and five days of hours
 * chosen so that one employee passes the weekly overtime threshold and the other just reaches it.
 * The tests then compare the printed summary, the file, its SHA-256 sum and the journal entry with
 * one another. The rest covers the warning about changed hours, the stored selection, and the
 * statuses of refused and failed exports.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "clirunner.h"
#include "teststore.h"

namespace {

using chronodex::testing::CliRun;

// An installation with two cards and a week of punch days, loaded through the command line.
// Runs on both kinds of store.
class CliExport : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store = std::make_unique<TestStore>(GetParam(), dir.path());
        // A store that cannot be used here skips the test instead of failing it. GTEST_SKIP()
        // returns from SetUp(), so nothing below runs and the test body is not entered.
        if (!store->skipReason().isEmpty())
            GTEST_SKIP() << store->skipReason().toStdString();
        const CliRun init =
            cli(QStringList{"init"} << store->initArguments() << "--export" << dir.filePath("export"));
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // The weekly thresholds of 40 and 50 hours decide how the totals below are split into
        // regular and overtime hours.
        ASSERT_EQ(cli({"load", "Card.DB",
                       write("cards.csv",
                             "Num_succ,Num_emp,Num_car,Succ_rsp,Model,Num_dep,Prenom,Nom,"
                             "Wkly_OT1_Hrs,Wkly_OT2_Hrs\n"
                             "1,10,1010,1,JOUR,3,Marie,Tremblay,40,50\n"
                             "1,11,1011,1,JOUR,4,Luc,Roy,40,50\n")})
                      .status,
                  0);
        QByteArray days = "Num_succ,Date_trav,Succ_rsp,Num_emp,Num_dep,Modele,CExclure,Hrs_trav,Hrs_prime\n";
        // Employee 10 works 5 x 9 = 45 hours, which is 40 regular and 5 of first overtime.
        // Employee 11 works 5 x 8 = 40, exactly the threshold, and so has no overtime.
        for (int d = 7; d <= 11; ++d) {
            // The day is padded to two digits, so that 7 becomes 2026-12-07.
            days += QByteArray("1,2026-12-") + QByteArray::number(d).rightJustified(2, '0') +
                    ",1,10,3,JOUR,false,9,0\n";
            days += QByteArray("1,2026-12-") + QByteArray::number(d).rightJustified(2, '0') +
                    ",1,11,4,JOUR,false,8,0\n";
        }
        const CliRun load = cli({"load", "punch.DB", write("days.csv", days)});
        ASSERT_EQ(load.status, 0) << load.err.toStdString();
    }

    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(args,
                                          {.configFile = dir.filePath("chronodex.ini"), .cLocale = true});
    }
    QString write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // The file is opened without text mode, so line ends are compared as they were written.
    QByteArray exported(const QString& name) {
        QFile f(dir.filePath("export/" + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    // Hashes the file as it is at the time of the call. Exports of one format reuse the file name,
    // so compare a sum before the next export replaces the file.
    QString sha256(const QString& name) {
        return QString::fromLatin1(
            QCryptographicHash::hash(exported(name), QCryptographicHash::Sha256).toHex());
    }
    // Returns the journal entries of one operation, named in French as the journal stores it.
    QJsonArray journal(const QString& operation) {
        const CliRun r = cli({"journal", "--operation", operation, "--json"});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    // Declared before the store because members are destroyed in reverse order: the store goes
    // first, while the folder it was given still exists.
    QTemporaryDir dir;
    std::unique_ptr<TestStore> store;
};

TEST_P(CliExport, WritesTheFileAndPrintsItsPathAndSummary) {
    const CliRun r =
        cli({"export", "paie-52", "--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Regular hours are 40 + 40 = 80 for two employees. Only employee 10 has first overtime, 45 -
    // 40 = 5, and nobody reaches the second threshold of 50.
    EXPECT_EQ(r.out,
              "Sélection de la ligne de commande : succursale 1, du 2026-12-07 au 2026-12-13, employés tous, "
              "départements tous\nfichier : " +
                  dir.filePath("export/000001PG.int") + " (SHA-256 " + sha256("000001PG.int") + ")" +
                  "\n# employés en heures régulières traités = 2 pour un total de 80.00 heures"
                  "\n# employés en heures supplémentaires 1 traités = 1 pour un total de 5.00 heures"
                  "\n# employés en heures supplémentaires 2 traités = 0 pour un total de 0.00 heures\n");
    // Employee 10 takes two lines, with the 5 overtime hours ahead of the 40 regular ones;
    // employee 11 takes one.
    EXPECT_EQ(exported("000001PG.int"),
              "00000100000001082"
              "02   0000005.00\r\n"
              "00000100000001082"
              "01   0000040.00\r\n"
              "00000100000001182"
              "01   0000040.00\r\n");

    // The employee range leaves only employee 11, whose 40 regular hours make a single row.
    const CliRun narrow = cli({"export", "payatwork", "--branch", "1", "--from", "2026-12-07", "--to",
                               "2026-12-13", "--emp-from", "11", "--emp-to", "11", "--json"});
    ASSERT_EQ(narrow.status, 0) << narrow.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(narrow.out.toUtf8()).object();
    EXPECT_EQ(json["format"].toString(), "payatwork");
    EXPECT_TRUE(json["ok"].toBool());
    EXPECT_EQ(json["rows"].toInt(), 1);
    EXPECT_EQ(json["files"].toArray().first().toString(), dir.filePath("export/000001hr.csv"));
    EXPECT_EQ(exported("000001hr.csv"), "000000011,01,00040.00\r\n");
}

// Each export is journaled with its files and their sums; hours changed after the last export of
// their dates are named before the next one, and only until that one.
TEST_P(CliExport, AnExportIsJournaledAndHoursChangedSinceAreNamedBeforeTheNext) {
    // The same week is exported several times below, since the warning depends on the dates shared
    // with an earlier export.
    const QStringList week = {"--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"};
    const CliRun first = cli(QStringList{"export", "paie-52"} << week);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();  // never exported before
    const QJsonArray exports = journal("Exportation");
    ASSERT_EQ(exports.size(), 1);
    const QJsonObject entry = exports.first().toObject();
    EXPECT_EQ(entry["from"].toString(), "2026-12-07");
    EXPECT_EQ(entry["to"].toString(), "2026-12-13");
    // The count is that of the lines in the file: two for employee 10 and one for employee 11.
    EXPECT_EQ(entry["count"].toInt(), 3);
    EXPECT_TRUE(entry["reason"].toString().startsWith("paie-52 vers "))
        << entry["reason"].toString().toStdString();
    // An export has no old and new values, so its entry uses "before" for the file name and
    // "after" for the sum.
    const QJsonArray files = entry["changes"].toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0]["before"].toString(), "000001PG.int");
    // The field is narrower than the hex form: the journal keeps the same sum in base64.
    EXPECT_EQ(QByteArray::fromBase64(files[0]["after"].toString().toLatin1()).toHex(),
              sha256("000001PG.int").toLatin1());

    // Nothing changed between the two exports, so the JSON leaves the key out altogether.
    const CliRun unchanged = cli(QStringList{"export", "paie-52", "--json"} << week);
    ASSERT_EQ(unchanged.status, 0) << unchanged.err.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(unchanged.out.toUtf8()).object().contains("changedSinceExport"));

    // A deletion of one date after the export: the next export over that date says so.
    ASSERT_EQ(cli({"delete", "--branch", "1", "--from", "2026-12-09", "--to", "2026-12-09"}).status, 0);
    // This range starts the day after the deleted one. It must stay silent, and must not use up
    // the warning still due for the whole week.
    EXPECT_TRUE(cli({"export", "paie-52", "--branch", "1", "--from", "2026-12-10", "--to", "2026-12-13"})
                    .err.isEmpty())
        << "the deleted date is not in this export";
    const CliRun changed = cli(QStringList{"export", "paie-52", "--json"} << week);
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    // With --json the warning still goes to stderr, and the same facts are in the JSON on standard
    // output.
    EXPECT_TRUE(changed.err.contains("Des heures ont changé depuis l'exportation du "))
        << changed.err.toStdString();
    EXPECT_TRUE(
        changed.err.contains("1 traitement (conversion, autorisation ou suppression) a porté sur ces dates"))
        << changed.err.toStdString();
    const QJsonObject warned =
        QJsonDocument::fromJson(changed.out.toUtf8()).object()["changedSinceExport"].toObject();
    // The deletion counts as one batch. No employee was changed singly, so that count stays at 0.
    EXPECT_EQ(warned["batches"].toInt(), 1);
    EXPECT_EQ(warned["employees"].toInt(), 0);
    EXPECT_EQ(QJsonDocument::fromJson(changed.out.toUtf8()).object()["sha256"].toArray().first().toString(),
              sha256("000001PG.int"));
    // That export is now the last one of the week.
    EXPECT_TRUE(cli(QStringList{"export", "paie-52"} << week).err.isEmpty());
    // Five exports ran in this test: the first, the unchanged one, the short range, the one that
    // warned and the last. Each is journaled, whether it warned or not.
    EXPECT_EQ(journal("Exportation").size(), 5);
}

TEST_P(CliExport, StoredSelectionIsThePeriodSelectionOfTheSystemRecord) {
    // SetUp() loads cards and punch days but no System.db record, so there is no selection to
    // read. The command itself is well formed, hence status 1 and not 2.
    EXPECT_EQ(cli({"export", "sage", "--stored-selection"}).status, 1);  // no system record yet
    ASSERT_EQ(cli({"load", "System.db",
                   write("system.csv",
                         "Lang_id,Date_format,Date1,Date2,Num_succ,Num_emp1,Num_emp2,Num_dep1,Num_dep2\n"
                         "FR,j-m-a,2026-12-07,2026-12-08,1,10,10,0,99\n")})
                  .status,
              0);
    // The record selects two dates and employee 10 alone, so two punch days give the two exported
    // records. Without the stored selection being applied, employee 11 and the other days would
    // raise that number.
    const CliRun r = cli({"export", "sage", "--stored-selection"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.startsWith("Sélection enregistrée (System.db) : succursale 1, du 2026-12-07 au 2026-12-08, "
                         "employés 10-10, départements 0-99\n"))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.endsWith("poin01.dbf (SHA-256 " + sha256("poin01.dbf") + ")\n2 enregistrements exportés\n"))
        << r.out.toStdString();
}

TEST_P(CliExport, BadArgumentsAndFailuresAreNamed) {
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    // These are usage errors with status 2: an unknown format, a missing value, a branch that is
    // not a number, a range that ends before it starts, and a date not written year first.
    const QList<Case> cases = {
        {{"export", "adp"}, 2, "format inconnu « adp »"},
        {{"export", "sage", "--branch"}, 2, "--branch demande une valeur"},
        {{"export", "sage", "--branch", "x", "--from", "2026-12-07", "--to", "2026-12-13"},
         2,
         "--branch « x » n'est pas un nombre entier"},
        {{"export", "sage", "--branch", "1", "--from", "2026-12-14", "--to", "2026-12-13"},
         2,
         "vient après --to"},
        {{"export", "sage", "--branch", "1", "--from", "07-12-26", "--to", "2026-12-13"}, 2, "AAAA-MM-JJ"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // Points the export alias at a folder that was not created, so a correct command fails only
    // when it writes its file. This comes last because the alias stays changed for later calls.
    ASSERT_EQ(cli({"alias", "set", "QTA Export", dir.filePath("nowhere")}).status, 0);
    const CliRun r = cli({"export", "acomba", "--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Erreur de création de fichier de données")) << r.err.toStdString();
    // The message gives the full path, which shows that the new alias was followed.
    EXPECT_TRUE(r.err.contains("nowhere/PIMPORT.001")) << r.err.toStdString();
}

// Runs every test above once for each kind of store, with the same expected output for both.
INSTANTIATE_TEST_SUITE_P(Stores, CliExport, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             // The store's name becomes part of the test name, so a failure shows
                             // which kind it came from.
                             return storeKindName(info.param);
                         });

}  // namespace
