/*
 * Runs chronodex-cli as a user would to create an installation, load a CSV file into a table and
 * dump it again. Each test starts from an empty temporary folder, and its commands share one
 * settings file there, so init must come before any command that needs the data. The tests judge
 * exit statuses, messages and dumped rows: 1 stands for work that failed, 2 for a request that
 * could not be understood.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "clirunner.h"

namespace {

using chronodex::testing::CliRun;

class CliData : public ::testing::Test {
protected:
    // The settings file stays the same between calls, so the alias that init stores is found by
    // the next command.
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(args, {.configFile = dir.filePath("chronodex.ini")});
    }
    QString write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(CliData, InitWithoutDemoThenLoadCardsAndDumpThem) {
    ASSERT_EQ(cli({"init", dir.filePath("data")}).status, 0);
    const CliRun list = cli({"alias", "list"});
    EXPECT_TRUE(list.out.contains("QTA\tPARADOX\t" + dir.filePath("data")));
    EXPECT_EQ(cli({"dump", "Card.db"}).out.count('\n'), 1);  // the header only

    const QString csv = write("cards.csv",
                              "Num_succ,Num_emp,Num_car,Nom,Prenom,CSuper,Deb_emp\n"
                              "1,10,1010,Tremblay,Marie,oui,08:00\n"
                              "1,11,1011,\"Côté, fils\",Luc,false,\n"
                              "1,10,1010,Doublon,X,false,08:00\n"
                              "1,12,abc,Gagnon,Julie,false,08:00\n"
                              "1,13,1013,Roy,Pierre,false,25:00\n"
                              "1,14,1014,Morin,Sophie,true,07:30:00\n");
    // Refused rows do not undo the good ones: three are stored, yet the status is 1 so that a
    // script notices.
    const CliRun load = cli({"load", "card.DB", csv});
    EXPECT_EQ(load.status, 1);
    EXPECT_TRUE(load.out.contains("3 lignes enregistrées, 3 refusées")) << load.out.toStdString();
    EXPECT_TRUE(load.err.contains("cards.csv:4: Violation de clé")) << load.err.toStdString();
    EXPECT_TRUE(
        load.err.contains("cards.csv:5: La valeur ne convient pas au champ Num_car de la table Card.DB : « "
                          "abc » n'est pas un nombre entier"))
        << load.err.toStdString();
    EXPECT_TRUE(load.err.contains("cards.csv:6: La valeur ne convient pas au champ Deb_emp"))
        << load.err.toStdString();

    // Both "oui" and "true" were loaded as true, so employees 10 and 14 match and employee 11 does
    // not.
    const CliRun dump = cli({"dump", "Card.DB", "--json", "--where", "CSuper=true"});
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(dump.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["Nom"].toString(), "Tremblay");
    EXPECT_EQ(rows[0]["Deb_emp"].toString(), "08:00:00");
    // Fin_emp was not a column of the CSV file, and a field left out is dumped as null.
    EXPECT_TRUE(rows[0]["Fin_emp"].isNull());
    EXPECT_EQ(rows[1]["Num_emp"].toInt(), 14);

    const CliRun csvDump = cli({"dump", "Card.DB", "--where", "Num_emp=11"});
    // The name holds a comma, so the dump must quote it again to remain readable as CSV.
    EXPECT_TRUE(csvDump.out.contains("1,11,1011,1,,0,Luc,\"Côté, fils\"") ||
                csvDump.out.contains("\"Côté, fils\""))
        << csvDump.out.toStdString();
}

TEST_F(CliData, InitWithDemoFillsTheFolder) {
    const CliRun init = cli({"init", dir.filePath("demo"), "--export", dir.filePath("out"), "--demo"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("out/poin01.dbf")));
    const CliRun system = cli({"dump", "System.db", "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(system.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["Date_format"].toString(), "j-m-a");
    // Four line ends are the header and three models.
    EXPECT_EQ(cli({"dump", "Model.DB"}).out.count('\n'), 4);
}

TEST_F(CliData, ErrorsGoToStandardErrorWithAStatus) {
    EXPECT_EQ(cli({"dump", "Card.db"}).status, 1);  // no alias yet
    ASSERT_EQ(cli({"init", dir.filePath("data")}).status, 0);
    // Table names match in any letter case, as "card.DB" does above, but a name that is not a
    // table is a usage error.
    const CliRun unknown = cli({"dump", "Cards.db"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("Cards.db"));
    const CliRun badWhere = cli({"dump", "Card.db", "--where", "Nope=1"});
    EXPECT_EQ(badWhere.status, 2);
    EXPECT_TRUE(badWhere.err.contains("Nope"));
    EXPECT_EQ(cli({"nothing"}).status, 2);
    EXPECT_EQ(cli({"init", "--help"}).status, 0);
    // Unlike table names, alias names are matched with their case.
    EXPECT_EQ(cli({"alias", "show", "qta"}).status, 1);
    EXPECT_EQ(cli({"alias", "show", "QTA"}).status, 0);
}

}  // namespace
