/*
 * Runs whole punch data files through the importer against a real database in a temporary folder,
 * and checks the counts, the messages, the stored rows and the reject file. A test writes its
 * file, calls ImportData and then reads the importer's counters and last error, which describe
 * that latest run. The tests tell apart three fates of a line that gives no row: a key already
 * held is refused and goes to the reject file, a bad field outside the key is skipped, and an
 * unreadable key or a malformed line stops the import but keeps the rows before it. Rows are
 * counted in the table itself, so a wrong counter cannot hide a wrong store.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "import/importdatafile.h"

using namespace chronodex;

namespace {

class ImportDataFileTest : public ::testing::Test {
protected:
    // The data folder must exist before the database opens, and the importer needs the open
    // database. The database calls give a true value on failure, hence ASSERT_FALSE. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(db::Database::createDataFolder(dir.filePath("data")));
        ASSERT_FALSE(db.open(dir.filePath("data")));
        importer = std::make_unique<import::ImportDataFile>(db);
        importer->setRejectFilePath(dir.filePath("Reject.dat"));
    }

    // Opening for writing empties an existing file, so a name can be used again within a test. The
    // file is closed, and so complete on disk, when the function returns. The returned path is the
    // one the importer's messages begin with.
    QString write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }

    // Builds a well-formed line with its CR LF. The fields without a parameter are fixed, such as
    // "001" for the second one, which tests replace to spoil the line.
    static QByteArray line(int branch, int card, const char* date, const char* time, const char* kind = "@",
                           const char* superCode = "0", const char* codeVal = "0") {
        // Each arg call fills the lowest numbered markers still left, so the calls must stay in
        // the order of the numbers: kind, branch, date and time, card, supervisor code, code
        // value.
        return QStringLiteral(
                   "\"%1\",\"001\",\"%2\",\"%3\",\"%4\",\"0\",\"0\",\"%5\",\"%6\",\"\",\"%7\",\"\",\"\","
                   "\"\"\r\n")
            .arg(QLatin1String(kind))
            .arg(branch)
            .arg(QLatin1String(date), QLatin1String(time))
            .arg(card)
            .arg(QLatin1String(superCode), QLatin1String(codeVal))
            .toLatin1();
    }

    QByteArray rejectFile() {
        QFile f(dir.filePath("Reject.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Opens the table anew for each count, so the result comes from what the import stored and not
    // from its counters.
    std::int64_t importRows() {
        db::Table t(db, "Import.DB");
        EXPECT_FALSE(t.open());
        return t.recordCount();
    }

    // Members are destroyed in reverse order: the importer goes before the database it was built
    // on, and the folder is removed last. Keep this order.
    QTemporaryDir dir;
    db::Database db;
    std::unique_ptr<import::ImportDataFile> importer;
};

// The two lines of card 5001 differ in time alone and both get in, so the time is part of the key.
// The last column of the reject lines is the code value, 1630 for the third line and not its time.
TEST_F(ImportDataFileTest, ImportingAnArchiveTwiceRefusesEveryLineTheSecondTime) {
    const QString file = write("a.dat", line(1, 5001, "261201", "0755") + line(1, 5001, "261201", "1630") +
                                            line(1, 5002, "261201", "0801", "A", "12", "1630"));
    ASSERT_TRUE(importer->ImportData(file)) << importer->lastError().toStdString();
    EXPECT_EQ(importer->imported(), 3);
    EXPECT_EQ(importer->refused(), 0);
    EXPECT_EQ(importer->importedText(), "3 poinçons importés");
    EXPECT_EQ(rejectFile(), "<none>");

    // The same importer is used again: the counts start from zero with each file, so imported is 0
    // here and not 3.
    ASSERT_TRUE(importer->ImportData(file));
    EXPECT_EQ(importer->imported(), 0);
    EXPECT_EQ(importer->refused(), 3);
    EXPECT_EQ(importer->refusedText(), "3 poinçons rejetés");
    EXPECT_EQ(rejectFile(),
              "1  5001  01-12-26  07:55:00  0\r\n"
              "1  5001  01-12-26  16:30:00  0\r\n"
              "1  5002  01-12-26  08:01:00  1630\r\n");
    EXPECT_EQ(importRows(), 3);
}

// A date format stored before control characters were refused must not break the reject lines.
TEST_F(ImportDataFileTest, DateSeparatorThatWouldBreakTheRejectLinesIsReplaced) {
    // 0x20AC is the euro sign, which Latin-1 does not have. Like the line ends and the null
    // character it gives way to a hyphen.
    for (const QChar separator : {QChar('\n'), QChar('\r'), QChar(0), QChar(0x20AC)}) {
        importer->setDateSeparator(separator);
        EXPECT_EQ(importer->dateSeparator(), QLatin1Char('-'));
    }
    for (const QChar separator : {QChar('/'), QChar('.'), QChar(' ')}) {
        importer->setDateSeparator(separator);
        EXPECT_EQ(importer->dateSeparator(), separator);
    }
}

// A file without refusals leaves the reject file as it was, and the next one with refusals
// replaces its content instead of adding to it. Each pair of equal lines yields one row and one
// refusal.
TEST_F(ImportDataFileTest, RejectFileHoldsTheRefusedLinesOfTheLastFileThatHadAny) {
    const QString first = write("first.dat", line(1, 1, "261201", "0800") + line(1, 1, "261201", "0800"));
    const QString clean = write("clean.dat", line(1, 2, "261201", "0800"));
    const QString third = write("third.dat", line(1, 3, "261201", "0900") + line(1, 3, "261201", "0900"));
    ASSERT_TRUE(importer->ImportData(first));
    EXPECT_EQ(rejectFile(), "1  1  01-12-26  08:00:00  0\r\n");
    ASSERT_TRUE(importer->ImportData(clean));
    EXPECT_EQ(rejectFile(), "1  1  01-12-26  08:00:00  0\r\n");
    ASSERT_TRUE(importer->ImportData(third));
    EXPECT_EQ(rejectFile(), "1  3  01-12-26  09:00:00  0\r\n");
}

TEST_F(ImportDataFileTest, BadKeyStopsAtItsLineAndKeepsTheRowsBefore) {
    importer->setBatchSize(1);
    const QString file = write("bad.dat", line(1, 1, "261201", "0800") + line(1, 2, "261201", "0800") +
                                              line(1, 3, "261301", "0800") + line(1, 4, "261201", "0800"));
    EXPECT_FALSE(importer->ImportData(file));
    EXPECT_EQ(importer->imported(), 2);
    EXPECT_TRUE(importer->lastError().contains("ligne 3")) << importer->lastError().toStdString();
    EXPECT_TRUE(importer->lastError().contains("« 261301 »")) << importer->lastError().toStdString();
    EXPECT_EQ(importRows(), 2);
}

TEST_F(ImportDataFileTest, LineWithABadFieldOutsideTheKeyIsSkippedWithoutARow) {
    QByteArray bad = line(1, 2, "261201", "0800");
    bad.replace("\"001\"", "\"\"");
    // The spoiled line already ends with CR LF, so the extra one makes a blank line. It must
    // neither stop the import nor count as skipped, which is why skipped stays at 1.
    const QString file =
        write("skip.dat", line(1, 1, "261201", "0800") + bad + "\r\n" + line(1, 3, "261201", "0800"));
    ASSERT_TRUE(importer->ImportData(file));
    EXPECT_EQ(importer->imported(), 2);
    EXPECT_EQ(importer->skipped(), 1);
    EXPECT_EQ(importRows(), 2);
}

TEST_F(ImportDataFileTest, StoredRowHoldsEveryField) {
    const QString file = write("one.dat", line(7, 1234, "030305", "0907", "A", "15", "30"));
    ASSERT_TRUE(importer->ImportData(file));
    db::Table t(db, "Import.DB");
    ASSERT_FALSE(t.open());
    EXPECT_EQ(t.value("Num_succ").toInt(), 7);
    EXPECT_EQ(t.value("Card_id").toInt(), 1234);
    EXPECT_EQ(t.value("Date_trav").toDate(), QDate(2003, 3, 5));
    // The table holds a time as a fraction of a day: 09:07 is 547 minutes, and 547 / 1440 is about
    // 0.38.
    EXPECT_DOUBLE_EQ(t.value("Punch_time").toDouble(), (9 * 60 + 7) / 1440.0);
    EXPECT_EQ(t.value("Id").toText(), "A");
    EXPECT_EQ(t.value("Security").toInt(), 1);
    EXPECT_EQ(t.value("Super_code").toInt(), 15);
    EXPECT_EQ(t.value("Code_val").toInt(), 30);
    EXPECT_TRUE(t.value("Field14").isBlank());
}

TEST_F(ImportDataFileTest, UnreadableFileIsAnErrorNamingIt) {
    EXPECT_FALSE(importer->ImportData(dir.filePath("missing.dat")));
    EXPECT_TRUE(importer->lastError().contains("missing.dat"));
}

// The branches 3 and 12345 shift what follows by four characters, so reading at fixed columns
// would give a wrong date on one of the lines. An empty file gives empty texts and no lines, not
// an error.
TEST_F(ImportDataFileTest, PreviewTakesTheDateAndTimeFieldsWhereverTheyStand) {
    const QString file = write("p.dat", line(3, 1, "261201", "0755") + line(12345, 2, "261202", "1630"));
    const import::DataFilePreview p = import::ImportDataFile::preview(file);
    EXPECT_EQ(p.first, "01/12/26 @ 07:55");
    EXPECT_EQ(p.last, "02/12/26 @ 16:30");
    EXPECT_EQ(p.lines, 2);
    const import::DataFilePreview empty = import::ImportDataFile::preview(write("e.dat", ""));
    EXPECT_TRUE(empty.first.isEmpty());
    EXPECT_TRUE(empty.last.isEmpty());
    EXPECT_EQ(empty.lines, 0);
}

// A line that is no complete punch data line must not be converted with what the line before
// left behind: that stored punches nobody punched, or counted a real punch as a duplicate.
struct BrokenLineCase {
    const char* name;
    // Given without a line end, which the test adds.
    QByteArray line;
    const char* errorPart;
};

// The fixture is already a test class, so the parameter comes through WithParamInterface.
// TestWithParam would bring in a second Test base.
class BrokenLineTest : public ImportDataFileTest, public testing::WithParamInterface<BrokenLineCase> {};

// The broken line stands between two good ones. The one before it must stay, the one after it must
// not be imported, and the broken line itself must not count as refused.
TEST_P(BrokenLineTest, StopsAtTheLineNamingFileAndLineAndKeepsTheRowsBefore) {
    importer->setBatchSize(1);
    const QString file = write(
        "broken.dat", line(1, 1, "261201", "0800") + GetParam().line + "\r\n" + line(1, 3, "261201", "0900"));
    EXPECT_FALSE(importer->ImportData(file));
    const std::string error = importer->lastError().toStdString();
    EXPECT_NE(error.find("broken.dat, ligne 2 : ligne de poinçons incomplète"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(importer->imported(), 1);
    EXPECT_EQ(importer->refused(), 0);
    EXPECT_EQ(importRows(), 1);
    EXPECT_EQ(rejectFile(), "<none>");
}

// Apart from the cases about the number of fields, each line has 14 fields and a single fault, so
// the message can name the exact field. Raw strings keep the quotes as they stand in a file.
INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenLineTest,
    testing::Values(
        // Cut short: the first fields are the line's, the rest the line before's.
        BrokenLineCase{"TooFewFields", R"("@","001","1","261201","0815","0","0","2")",
                       "elle a 8 champs au lieu des 14 d'une ligne de poinçons"},
        BrokenLineCase{"TooManyFields", R"("@","001","1","261201","0815","0","0","2","0","","0","","","","")",
                       "elle a plus de 14 champs"},
        BrokenLineCase{"QuoteInsideAField",
                       R"("@","001","1","261201","0815","0","0","2"7","0","","0","","","")",
                       "le champ 8 contient un guillemet"},
        BrokenLineCase{"CommaInsideAField",
                       R"("@","001","1","261201","0815","0","0","2,7","0","","0","","","")",
                       "le champ 8 contient une virgule"},
        BrokenLineCase{"UnquotedField", R"("@","001",1,"261201","0815","0","0","2","0","","0","","","")",
                       "le champ 3 ne commence pas par un guillemet"},
        BrokenLineCase{"UnclosedLastField",
                       R"("@","001","1","261201","0815","0","0","2","0","","0","","","E)",
                       "le champ 14 n'a pas de guillemet fermant"},
        // The same key as the line before: it was counted as a duplicate and lost.
        BrokenLineCase{"SameKeyAsTheLineBefore", R"("@","001","1","261201")",
                       "elle a 4 champs au lieu des 14 d'une ligne de poinçons"}),
    [](const testing::TestParamInfo<BrokenLineCase>& info) { return std::string(info.param.name); });

TEST_F(ImportDataFileTest, FileThatIsNoPunchDataFileSaysSo) {
    // The second text holds null bytes and needs its length of 11, or it would end at the first of
    // them. The third starts with blank lines, so the first line with any text decides.
    for (const QByteArray& text : {QByteArray("Employee,Card,Hours\r\n1,1234,8\r\n"),
                                   QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), QByteArray("\n\n just text")}) {
        EXPECT_FALSE(importer->ImportData(write("notes.dat", text)));
        const std::string error = importer->lastError().toStdString();
        EXPECT_NE(error.find("notes.dat n'est pas un fichier de poinçons"), std::string::npos) << error;
        // A field name in the message would mean that the text had been taken for a punch line and
        // converted.
        EXPECT_EQ(error.find("Num_succ"), std::string::npos) << error;
        EXPECT_EQ(importRows(), 0);
    }
}

// The whole refusal a clerk reads, for each way the reader stops: the file, the line, the field
// and the value, in French.
struct RefusalTextCase {
    const char* name;
    QByteArray text;    // the file's content after one good line
    bool stopFirst;     // the stop is asked for before the import starts
    const char* after;  // the message after the file's path
};

class RefusalTextTest : public ImportDataFileTest, public testing::WithParamInterface<RefusalTextCase> {};

// Compares the whole message, so a change of wording or punctuation in the importer must be made
// here too.
TEST_P(RefusalTextTest, NamesFileLineAndFieldInFrench) {
    const QString file = write("refus.dat", line(1, 1, "261201", "0800") + GetParam().text);
    if (GetParam().stopFirst)
        importer->requestStop();
    EXPECT_FALSE(importer->ImportData(file));
    EXPECT_EQ(importer->lastError(), file + QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTextTest,
    testing::Values(
        RefusalTextCase{"BadBranch",
                        R"("@","001","1x","261201","0800","0","0","2","0","","0","","","")"
                        "\r\n",
                        false, ", ligne 2 : champ 3 (Num_succ) : « 1x » n'est pas un nombre entier valide"},
        RefusalTextCase{"BadDate",
                        R"("@","001","1","261301","0800","0","0","2","0","","0","","","")"
                        "\r\n",
                        false,
                        ", ligne 2 : champ 4 (Date_trav) : « 261301 » n'est pas une date aammjj valide"},
        RefusalTextCase{"BadTime",
                        R"("@","001","1","261201","0860","0","0","2","0","","0","","","")"
                        "\r\n",
                        false, ", ligne 2 : champ 5 (Punch_time) : « 0860 » n'est pas une heure hhmm valide"},
        RefusalTextCase{"IncompleteLine",
                        R"("@","001","1")"
                        "\r\n",
                        false,
                        ", ligne 2 : ligne de poinçons incomplète (elle a 3 champs au lieu des 14 d'une "
                        "ligne de poinçons)"},
        RefusalTextCase{"StopAsked", {}, true, " : import arrêté à la demande avant la ligne 1"}),
    [](const testing::TestParamInfo<RefusalTextCase>& info) { return std::string(info.param.name); });

// A malformed first line condemns the whole file. The same fault on a later line gives the message
// about an incomplete line instead, as BrokenLineTest checks.
TEST_F(ImportDataFileTest, FirstLineThatIsNoPunchLineNamesTheFileAsNoPunchDataFile) {
    const QString file = write("notes.dat", "Employee,Card,Hours\r\n");
    EXPECT_FALSE(importer->ImportData(file));
    EXPECT_EQ(importer->lastError(),
              file + QString::fromUtf8(
                         " n'est pas un fichier de poinçons : la ligne 1 n'est pas faite de 14 champs "
                         "entre guillemets séparés par des virgules (le champ 1 ne commence pas par "
                         "un guillemet)"));
}

// Each line end a file may carry: CR LF as the polling session writes, LF, and CR alone.
TEST_F(ImportDataFileTest, EveryLineEndIsRead) {
    int branch = 0;
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        QByteArray text;
        // A branch of its own gives each round new keys. Otherwise the second and third rounds
        // would be refused as duplicates of the first. Three rounds of three cards make the 9 rows
        // at the end.
        ++branch;
        for (int card = 1; card <= 3; ++card)
            text += line(branch, card, "261201", "0800").replace("\r\n", end);
        ASSERT_TRUE(importer->ImportData(write("ends.dat", text))) << importer->lastError().toStdString();
        EXPECT_EQ(importer->imported(), 3) << "line end " << end.toHex().constData();
        // Three lines and not six: CR LF must count as one line end.
        EXPECT_EQ(importer->linesRead(), 3);
    }
    EXPECT_EQ(importRows(), 9);
}

TEST_F(ImportDataFileTest, LineWithAControlCharacterInATextFieldIsSkipped) {
    QByteArray bad = line(1, 2, "261201", "0800", "A", "1", "5");
    // The pattern matches fields 10 and 11, an empty text followed by the code value 5, and puts
    // the control character into field 10. That field is outside the key, so the line is skipped
    // and the import goes on.
    bad.replace(",\"\",\"5\"", ",\"a\x01\",\"5\"");
    ASSERT_TRUE(importer->ImportData(write("ctl.dat", line(1, 1, "261201", "0800") + bad)));
    EXPECT_EQ(importer->imported(), 1);
    EXPECT_EQ(importer->skipped(), 1);
}

// The reject lines would overwrite the punches of the file being imported.
TEST_F(ImportDataFileTest, RejectFileThatIsTheInputIsRefused) {
    // The second line repeats the first, so the import would have a refusal to write, and without
    // the check it would land in this very file.
    const QByteArray punches = line(1, 1, "261201", "0800") + line(1, 1, "261201", "0800");
    const QString file = write("punches.dat", punches);
    const QString symlink = dir.filePath("link.dat");
    const QString hardlink = dir.filePath("hard.dat");
    ASSERT_TRUE(QFile::link(file, symlink));
    // A hard link is a second name for the same file, which comparing or resolving paths cannot
    // reveal.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardlink).constData()), 0);
    // The folder must exist for the path through "sub/.." to resolve.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    for (const QString& reject : {file, dir.filePath("./sub/../punches.dat"), symlink, hardlink}) {
        importer->setRejectFilePath(reject);
        EXPECT_FALSE(importer->ImportData(file)) << reject.toStdString();
        EXPECT_TRUE(importer->lastError().contains("fichier des rejets"))
            << importer->lastError().toStdString();
        // Reads the input back after each attempt, since the error message alone does not show
        // that its bytes were left alone.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), punches);
    }
    EXPECT_EQ(importRows(), 0);
    EXPECT_TRUE(import::ImportDataFile::sameFile(file, hardlink));
    // Reject.dat was never written in this test: a path without a file is not the same file.
    EXPECT_FALSE(import::ImportDataFile::sameFile(file, dir.filePath("Reject.dat")));
}

}  // namespace
