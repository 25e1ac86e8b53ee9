/*
 * Runs the chronodex-cli program as a child process on a temporary installation and checks its
 * exit status, its two output streams and the PDF files it writes. SetUp creates the installation
 * and loads cards and punch days before each test; a test then loads further tables where its
 * report needs them. Every command is a new process, so what one command leaves for the next
 * passes through the temporary folder. PDF reports are turned back into text with pdftotext, and
 * the tests that need this tool are skipped where it is absent.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testpaths.h"

namespace {

// cli() fills this by position, so the field order matters: out and err have the same type and
// would swap without a compile error.
struct CliRun {
    int status;
    QString out;
    QString err;
};

// An installation with three cards and punch days of two dates, loaded through the command line.
class CliReport : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT ends SetUp, and GoogleTest then skips the test body, so no report is
        // judged on a half-loaded installation.
        ASSERT_EQ(cli({"init", dir.filePath("data"), "--export", dir.filePath("export")}).status, 0);
        ASSERT_EQ(cli({"load", "Card.DB",
                       write("cards.csv",
                             "Num_succ,Num_emp,Num_car,Succ_rsp,Model,Num_dep,Prenom,Nom\n"
                             "1,10,1010,1,JOUR,3,Hélène,Lévesque\n"
                             "1,11,1011,1,JOUR,4,Luc,Roy\n"
                             "1,42,7,1,JOUR,4,Zoé,Côté\n")})
                      .status,
                  0);
        // The expected totals further down come from these hours: 7.5 + 8.5 = 16 on the 7th, 8 on
        // the 8th, 24 over the period. Employee 42 has a card but no punch day.
        QByteArray days =
            "Num_succ,Date_trav,Succ_rsp,Num_emp,Num_dep,Modele,CExclure,Deb_arrond,Pcn_manque,Deb_jour,"
            "Fin_jour,Hrs_trav,Hrs_prime\n";
        // This day has Deb_arrond N and Pcn_manque 2, while the same employee's next day has O and
        // 0. The daily report test needs that difference to tell a starred row from a plain one.
        days += "1,2026-12-07,1,10,3,JOUR,false,N,2,08:00:00,16:00:00,7.5,0\n";
        days += "1,2026-12-07,1,11,4,JOUR,false,O,0,08:00:00,17:00:00,8.5,0\n";
        days += "1,2026-12-08,1,10,3,JOUR,false,O,0,08:00:00,16:00:00,8,0.5\n";
        const CliRun load = cli({"load", "punch.DB", write("days.csv", days)});
        ASSERT_EQ(load.status, 0) << load.err.toStdString();
    }

    CliRun cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The settings file sits in the temporary folder, so the commands of one test share it and
        // different tests do not. The rest of the environment is inherited.
        env.insert("CHRONODEX_CONFIG", dir.filePath("chronodex.ini"));
        env.insert("LC_ALL", "C");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"), args);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a CliRun. After 60 seconds without an end the failure
        // is recorded and the lines below still run.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString write(const QString& name, const QByteArray& text) {
        // The file is closed, and its text flushed, when f goes out of scope on return. That is
        // before the command that reads it starts, since the path is an argument of that command.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    static const QStringList kPeriod;
    // GoogleTest builds a new fixture object for each test, so each one has its own folder,
    // removed together with the object.
    QTemporaryDir dir;
};

// A Monday to Sunday week that holds both punch dates. The tests append it to their own arguments;
// rows dated 14 or 15 December fall after its end.
const QStringList CliReport::kPeriod = {"--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"};

TEST_F(CliReport, TextPrintsEachPageInReadingOrder) {
    const CliRun r = cli(QStringList{"report", "daily", "--text", "--title", "Heures rectifiées"} + kPeriod);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    // The selection it used comes first: the options' branch and dates, every employee.
    EXPECT_EQ(lines.first(),
              "Sélection de la ligne de commande : succursale 1, du 2026-12-07 au 2026-12-13, "
              "employés tous, départements tous");
    EXPECT_EQ(lines.at(1), "page 1");
    // One page for each of the two punch dates, and the given title must appear on both.
    EXPECT_EQ(lines.filter(QRegularExpression("^page \\d+$")), QStringList({"page 1", "page 2"}));
    EXPECT_EQ(lines.filter("Heures rectifiées").size(), 2);
    const QStringList helene = lines.filter("Lévesque");
    // One row per punch day in date order: index 0 is the 7th with 7.5 hours, index 1 the 8th.
    ASSERT_EQ(helene.size(), 2);
    EXPECT_TRUE(helene[0].contains("[ ]\t*\t08:00\t")) << helene[0].toStdString();
    EXPECT_TRUE(helene[0].contains("\t7.50\tE\t")) << helene[0].toStdString();
    EXPECT_FALSE(helene[1].contains('*'));
    // Page totals: two employees with 7.5 + 8.5 = 16 hours on the 7th, then one employee with 8
    // hours on the 8th.
    EXPECT_TRUE(lines.contains("Nombre d'employés\t2\t16.00"));
    EXPECT_TRUE(lines.contains("Nombre d'employés\t1\t8.00"));
}

TEST_F(CliReport, EmployeeListSortsAsAsked) {
    const CliRun r = cli({"report", "employees", "--text", "--branch", "1", "--sort", "card"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Employee numbers are padded to six digits, so this pattern keeps the rows of employees below
    // 100. An employee numbered 100 or more in the fixture would be dropped here.
    const QStringList rows = r.out.split('\n').filter(QRegularExpression("^0000"));
    ASSERT_EQ(rows.size(), 3);
    // Card 7 comes before 1010 although its holder has the highest employee number, 42. Sorting by
    // employee would put this row last, so the check really tells the two orders apart.
    EXPECT_TRUE(rows[0].startsWith("000042\t000007\t001\tZoé\tCôté")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("000010\t001010"));
}

TEST_F(CliReport, PdfReadsBackWithTheSameTexts) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = dir.filePath("weekly.pdf");
    const CliRun r = cli(QStringList{"report", "weekly", "--pdf", pdf} + kPeriod);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The whole output is compared, so one more line on standard output fails the test.
    EXPECT_EQ(r.out,
              "Sélection de la ligne de commande : succursale 1, du 2026-12-07 au 2026-12-13, employés "
              "tous, départements tous\n" +
                  pdf + " écrit (1 page, 3 lignes)\n");
    QProcess text;
    // The final dash makes pdftotext write to standard output instead of a file beside the PDF.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    // 15.50 is the week of employee 10: 7.5 hours on the 7th plus 8 on the 8th.
    for (const char* expected :
         {"Rapport hebdomadaire", "Hélène", "Lévesque", "Jours travaillés", "Heures moyennes", "TOTAL",
          "PRIME", "15.50", "07-12-26 - 13-12-26", "Succursale"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(expected))) << expected << "\n" << body.toStdString();
}

// Nothing is loaded for branch 2. An empty selection still counts as success and gives a single
// page that carries the message.
TEST_F(CliReport, AnEmptySelectionSaysSo) {
    const CliRun r =
        cli({"report", "punchcard", "--text", "--branch", "2", "--from", "2026-12-07", "--to", "2026-12-13"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("page "), 1);
    EXPECT_TRUE(r.out.contains("Aucune donnée ne correspond à la sélection"));
}

// The authorisation, tardiness, hours by department, label and pay ledger reports, each written
// as PDF and read back.
TEST_F(CliReport, EveryNewReportReadsBackFromItsPdf) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto load = [this](const char* table, const char* name, const QByteArray& csv) {
        const CliRun r = cli({"load", table, write(name, csv)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
    };
    // CAuthorisation must be true for the authorisation report to print; Hrs_nou sets 06:00 as the
    // hour at which a new working day begins.
    load("Model.DB", "models.csv", "Num_succ,Model,Hrs_nou,CAuthorisation\n1,JOUR,06:00:00,true\n");
    load("Departement.db", "depts.csv", "Num_dep,Nom_dep\n3,Cuisine\n4,Service\n");
    load("Code.db", "codes.csv", "Code,Desc\n12,Fin de journée\n");
    // 05:30 is before 06:00, so the first row counts for 13 December, the last day of the period,
    // and the second for 6 December, outside it. Super_id 7 is Zoé's card and Super_code 12 the
    // description loaded above.
    load("Import.DB", "import.csv",
         "Num_succ,Card_id,Date_trav,Punch_time,Code_val,Id,Super_id,Super_code\n"
         "1,1011,2026-12-14,05:30:00,1630,A,7,12\n"
         "1,1011,2026-12-07,05:30:00,999,A,7,12\n");
    // The detailed report's average of 3.33 comes from Min_retard: (4 + 6 + 0) / 3. The day with
    // zero minutes counts in the divisor.
    load("Retard.DB", "late.csv",
         "Num_succ,Num_emp,Date_ret,Min_retard,Num_retard,Ent_retard,Pcn_manque,Succ_rsp,Num_dep,Prenom,Nom\n"
         "1,10,2026-12-07,4,1,10,0,1,3,Hélène,Lévesque\n"
         "1,10,2026-12-08,6,2,0,1,1,3,Hélène,Lévesque\n"
         "1,10,2026-12-09,0,0,5,0,1,3,Hélène,Lévesque\n");
    // With two weekly periods from 7 December, the 8th falls in the first and the 15th in the
    // second, 14 to 20 December, beyond the --to date.
    load("Hrsdept.DB", "hours.csv",
         "Num_succ,Date_per,Num_dept,Num_emp,Type,Num_hrs\n1,2026-12-08,3,10,R,7.5\n1,2026-12-15,4,11,R,8\n");
    struct Case {
        QStringList args;
        QStringList texts;
    };
    // The first argument also names the PDF file, so it has to differ between cases. The ledger's
    // 24.00 is 7.5 + 8.5 + 8, without the 0.5 of Hrs_prime.
    const QList<Case> cases = {
        {QStringList{"authorisations", "--model", "JOUR"} + kPeriod,
         {"Autorisations", "Date autorisée :", "13-12-26", "Luc", "Roy", "Fin de journée", "1630", "Zoé"}},
        {QStringList{"tardiness-summary"} + kPeriod,
         {"Rapport des retards - Sommaire", "Hélène", "Total de la succursale", "Pçns manqués"}},
        {QStringList{"tardiness-detail"} + kPeriod,
         {"Rapport des retards - Détaillé", "Somme", "Moyenne", "3.33"}},
        {QStringList{"hours-by-department", "--periods", "2", "--kind", "weekly"} + kPeriod,
         {"Rapport heures par département", "Période", "14-12-26", "20-12-26", "Cuisine", "Service", "7.50",
          "8.00"}},
        {QStringList{"labels-front", "--branch", "1", "--function", "bottom", "--department", "top",
                     "--first-label", "12"},
         {"Hélène Lévesque", "Cuisine", "Service"}},
        {QStringList{"labels-back", "--branch", "1"}, {"Hélène Lévesque - 1010", "Zoé Côté - 7"}},
        {QStringList{"pay-ledger"} + kPeriod,
         {"Exporter le :", "Pay Ledger", "Hrs travaillées", "Total cumulé", "24.00"}},
    };
    for (const Case& c : cases) {
        const QString pdf = dir.filePath(c.args[0] + ".pdf");
        const CliRun r = cli(QStringList{"report"} + c.args + QStringList{"--pdf", pdf});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString body = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& expected : c.texts)
            EXPECT_TRUE(body.contains(expected))
                << c.args[0].toStdString() << ": " << expected.toStdString() << "\n"
                << body.toStdString();
    }
    // The transaction keyed at 05:30 on the first date belongs to the day before the period.
    const CliRun auth = cli(QStringList{"report", "authorisations", "--model", "JOUR", "--text"} + kPeriod);
    EXPECT_FALSE(auth.out.contains("999"));
    EXPECT_TRUE(auth.out.contains("1630"));
}

TEST_F(CliReport, AuthorisationsSayWhyNothingIsPrinted) {
    // The model is the same as in the previous test except that CAuthorisation is false. The
    // command then ends with status 0, gives the reason on standard output and creates no file.
    const CliRun load =
        cli({"load", "Model.DB",
             write("models.csv", "Num_succ,Model,Hrs_nou,CAuthorisation\n1,JOUR,06:00:00,false\n")});
    ASSERT_EQ(load.status, 0) << load.err.toStdString();
    const QString pdf = dir.filePath("auth.pdf");
    const CliRun r = cli(QStringList{"report", "authorisations", "--model", "JOUR", "--pdf", pdf} + kPeriod);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ne demande pas d'autorisation")) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CliReport, RefusesWhatItCannotDo) {
    // Status 2 goes with arguments that are refused, status 1 with a valid request that fails
    // while being carried out.
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    // The parent folder does not exist, so the arguments are accepted and creating the file is
    // what fails.
    const QString blocked = dir.filePath("no-such-folder/out.pdf");
    for (const Case& c :
         {Case{{"report", "payroll", "--text"}, 2, "rapport inconnu « payroll »"},
          Case{{"report", "daily", "--text", "--from", "2026-13-01"},
               2,
               "--from « 2026-13-01 » n'est pas une date AAAA-MM-JJ"},
          Case{
              {"report", "daily", "--text", "--branch", "x"}, 2, "--branch « x » n'est pas un nombre entier"},
          Case{{"report", "daily"}, 2, "donnez soit --pdf FICHIER, soit --text"},
          Case{{"report", "employees", "--text", "--sort", "name"}, 2, "--sort demande emp, card ou dept"},
          Case{{"report", "labels-front", "--text", "--first-label", "31"},
               2,
               "--first-label demande une étiquette de 1 à 30"},
          Case{{"report", "labels-front", "--text", "--function", "middle"},
               2,
               "--function demande none, top ou bottom"},
          Case{QStringList{"report", "hours-by-department", "--text", "--periods", "0"} + kPeriod, 2,
               "--periods demande un nombre de 1 à 520"},
          Case{QStringList{"report", "hours-by-department", "--text", "--kind", "yearly"} + kPeriod, 2,
               "--kind demande weekly, biweekly ou monthly"},
          Case{QStringList{"report", "daily", "--pdf", blocked} + kPeriod, 1,
               "Impossible de créer le fichier"}}) {
        const CliRun r = cli(c.args);
        // EXPECT lets the remaining cases run after a mismatch, and the joined arguments show
        // which case failed.
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(blocked));
}

}  // namespace
