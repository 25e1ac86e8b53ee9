#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testpaths.h"

namespace {

struct CliRun {
    int status;
    QString out;
    QString err;
};

// An installation with three cards and punch days of two dates, loaded through the command line.
class CliReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cli({"init", dir.filePath("data"), "--export", dir.filePath("export")}).status, 0);
        ASSERT_EQ(cli({"load", "Card.DB",
                       write("cards.csv",
                             "Num_succ,Num_emp,Num_car,Succ_rsp,Model,Num_dep,Prenom,Nom\n"
                             "1,10,1010,1,JOUR,3,Hélène,Lévesque\n"
                             "1,11,1011,1,JOUR,4,Luc,Roy\n"
                             "1,42,7,1,JOUR,4,Zoé,Côté\n")})
                      .status,
                  0);
        QByteArray days =
            "Num_succ,Date_trav,Succ_rsp,Num_emp,Num_dep,Modele,CExclure,Deb_arrond,Pcn_manque,Deb_jour,"
            "Fin_jour,Hrs_trav,Hrs_prime\n";
        days += "1,2026-12-07,1,10,3,JOUR,false,N,2,08:00:00,16:00:00,7.5,0\n";
        days += "1,2026-12-07,1,11,4,JOUR,false,O,0,08:00:00,17:00:00,8.5,0\n";
        days += "1,2026-12-08,1,10,3,JOUR,false,O,0,08:00:00,16:00:00,8,0.5\n";
        const CliRun load = cli({"load", "punch.DB", write("days.csv", days)});
        ASSERT_EQ(load.status, 0) << load.err.toStdString();
    }

    CliRun cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CHRONODEX_CONFIG", dir.filePath("chronodex.ini"));
        env.insert("LC_ALL", "C");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    static const QStringList kPeriod;
    QTemporaryDir dir;
};

const QStringList CliReport::kPeriod = {"--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"};

TEST_F(CliReport, TextPrintsEachPageInReadingOrder) {
    const CliRun r = cli(QStringList{"report", "daily", "--text", "--title", "Heures rectifiées"} + kPeriod);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    EXPECT_EQ(lines.first(), "page 1");
    EXPECT_EQ(lines.filter(QRegularExpression("^page \\d+$")), QStringList({"page 1", "page 2"}));
    EXPECT_EQ(lines.filter("Heures rectifiées").size(), 2);
    const QStringList helene = lines.filter("Lévesque");
    ASSERT_EQ(helene.size(), 2);
    EXPECT_TRUE(helene[0].contains("[ ]\t*\t08:00\t")) << helene[0].toStdString();
    EXPECT_TRUE(helene[0].contains("\t7.50\tE\t")) << helene[0].toStdString();
    EXPECT_FALSE(helene[1].contains('*'));
    EXPECT_TRUE(lines.contains("Nombre d'employés\t2\t16.00"));
    EXPECT_TRUE(lines.contains("Nombre d'employés\t1\t8.00"));
}

TEST_F(CliReport, EmployeeListSortsAsAsked) {
    const CliRun r = cli({"report", "employees", "--text", "--branch", "1", "--sort", "card"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList rows = r.out.split('\n').filter(QRegularExpression("^0000"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith("000042\t000007\t001\tZoé\tCôté")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("000010\t001010"));
}

TEST_F(CliReport, PdfReadsBackWithTheSameTexts) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = dir.filePath("weekly.pdf");
    const CliRun r = cli(QStringList{"report", "weekly", "--pdf", pdf} + kPeriod);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "wrote " + pdf + " (1 page, 3 rows)\n");
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected :
         {"Rapport hebdomadaire", "Hélène", "Lévesque", "Jours travaillés", "Heures moyennes", "TOTAL",
          "PRIME", "15.50", "07-12-26 - 13-12-26", "Succursale"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(expected))) << expected << "\n" << body.toStdString();
}

TEST_F(CliReport, AnEmptySelectionSaysSo) {
    const CliRun r =
        cli({"report", "punchcard", "--text", "--branch", "2", "--from", "2026-12-07", "--to", "2026-12-13"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("page "), 1);
    EXPECT_TRUE(r.out.contains("Aucune donnée ne correspond à la sélection"));
}

TEST_F(CliReport, RefusesWhatItCannotDo) {
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    const QString blocked = dir.filePath("no-such-folder/out.pdf");
    for (const Case& c :
         {Case{{"report", "payroll", "--text"}, 2, "unknown report \"payroll\""},
          Case{{"report", "daily", "--text", "--from", "2026-13-01"}, 2, "--from needs a date"},
          Case{{"report", "daily", "--text", "--branch", "x"}, 2, "--branch needs a whole number"},
          Case{{"report", "daily"}, 2, "give either --pdf FILE or --text"},
          Case{{"report", "employees", "--text", "--sort", "name"}, 2, "--sort needs emp, card or dept"},
          Case{QStringList{"report", "daily", "--pdf", blocked} + kPeriod, 1, "cannot write"}}) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(blocked));
}

}  // namespace
