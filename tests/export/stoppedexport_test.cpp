// An export stopped part-way, by a stop request or a killed process, leaves the payroll files of
// the export before it exactly as they were and no half-written file under a payroll name.
#include <QProcess>

#include "db/dbasefile.h"
#include "export/acombaexport.h"
#include "export/paieevolutiveexport.h"
#include "export/payrollexport.h"
#include "exportfixture.h"
#include "testpaths.h"

using namespace chronodex::exporting;

Q_DECLARE_METATYPE(chronodex::exporting::PayrollFormat)

namespace {

// Every file of the export folder with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

struct FormatCase {
    const char* name;
    PayrollFormat format;
};

const FormatCase kFormats[] = {
    {"Sage", PayrollFormat::Sage},     {"Acomba", PayrollFormat::Acomba},
    {"PaiePC", PayrollFormat::PaiePC}, {"Paie52", PayrollFormat::Paie52},
    {"PaieT", PayrollFormat::PaieT},   {"PayAtWork", PayrollFormat::PayAtWork},
    {"Insync", PayrollFormat::Insync}, {"PayLedger", PayrollFormat::PayLedger},
};

// Two weeks of three employees, exported once for the first week: the files "from before".
class StoppedExportTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        for (int emp = 1; emp <= 3; ++emp) {
            addCard({.emp = emp, .prenom = "Prénom", .nom = "Nom"});
            for (int d = 0; d < 14; ++d)
                addDay({.date = kMonday.addDays(d), .emp = emp, .hours = 6.0 + emp + d % 3});
        }
        ASSERT_FALSE(chronodex::db::DbaseFile::append(exported("poin01.dbf"),
                                                      {{1, 9, QDate(2026, 11, 30), 2, 7.5, 0}}));
    }

    // Writes the files of an earlier export, then returns the folder as it stands.
    QMap<QString, QByteArray> exportedBefore(PayrollFormat format) {
        const ExportResult first = runPayrollExport(format, db, selection(), env);
        EXPECT_TRUE(first.ok()) << first.error.toStdString();
        return folderFiles(exportFolder());
    }
};

struct StopCase {
    FormatCase format;
    ExportProgress::Phase phase;
    int reportsBeforeStop;  // of that phase
};

class StopPartWay : public StoppedExportTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopPartWay, WritesNothingAndKeepsTheFilesFromBefore) {
    const StopCase c = GetParam();
    const QMap<QString, QByteArray> before = exportedBefore(c.format.format);
    // The new export would write other hours: a different week.
    for (int emp = 1; emp <= 3; ++emp)
        addDay({.date = kMonday.addDays(1), .emp = emp, .hours = 1.25, .dep = 2});
    int reports = 0;
    QList<QDate> read;
    const ExportResult r =
        runPayrollExport(c.format.format, db, selection(), env, [&](const ExportProgress& p) {
            if (p.phase == ExportProgress::Phase::Reading)
                read << p.date;
            return p.phase != c.phase || ++reports <= c.reportsBeforeStop;
        });
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, kStoppedText);
    EXPECT_TRUE(r.files.isEmpty());
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(folderFiles(exportFolder()), before);
    if (c.phase == ExportProgress::Phase::Reading) {
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.last(), kMonday.addDays(c.reportsBeforeStop)) << "stopped at the next date";
    }
}

std::vector<StopCase> stopCases() {
    std::vector<StopCase> out;
    for (const FormatCase& f : kFormats) {
        out.push_back({f, ExportProgress::Phase::Reading, 0});
        out.push_back({f, ExportProgress::Phase::Reading, 3});
        out.push_back({f, ExportProgress::Phase::Writing, 0});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Formats, StopPartWay, ::testing::ValuesIn(stopCases()), [](const auto& info) {
    const StopCase& c = info.param;
    return std::string(c.format.name) + (c.phase == ExportProgress::Phase::Writing
                                             ? "BeforeTheFileIsPlaced"
                                             : "AfterDate" + std::to_string(c.reportsBeforeStop + 1));
});

TEST_F(StoppedExportTest, StopRequestedOnTheClassStopsAtTheNextDate) {
    const QMap<QString, QByteArray> before = folderFiles(exportFolder());
    AcombaExport acomba(db, env);
    int dates = 0;
    acomba.setProgress([&](const ExportProgress&) {
        if (++dates == 2)
            acomba.requestStop();
        return true;
    });
    const ExportResult r = acomba.run(selection());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(dates, 2);
    EXPECT_EQ(folderFiles(exportFolder()), before);
}

TEST_F(StoppedExportTest, ExportNotStoppedReportsEveryDateThenTheWriting) {
    QList<ExportProgress> reports;
    const ExportResult r =
        runPayrollExport(PayrollFormat::Acomba, db, selection(), env, [&](const ExportProgress& p) {
            reports << p;
            return true;
        });
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(reports.size(), 15);
    for (int d = 0; d < 14; ++d) {
        EXPECT_EQ(reports[d].date, kMonday.addDays(d));
        EXPECT_EQ(reports[d].punchDaysRead, 3 * (d + 1));
    }
    EXPECT_EQ(reports.last().phase, ExportProgress::Phase::Writing);
}

class KilledExport : public StoppedExportTest, public ::testing::WithParamInterface<FormatCase> {};

// Killed once every line is written under the temporary name, the moment before the new file
// would replace the old one: the payroll package still finds the old file, whole.
TEST_P(KilledExport, LeavesTheOldFileWhole) {
    const FormatCase c = GetParam();
    const QMap<QString, QByteArray> before = exportedBefore(c.format);
    for (int emp = 1; emp <= 3; ++emp)
        addDay({.date = kMonday.addDays(1), .emp = emp, .hours = 1.25, .dep = 2});
    db.close();
    QProcess child;
    child.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/export/export_kill_child"),
                {m_dir.filePath("data"), exportFolder() + "/", payrollFormatName(c.format),
                 kMonday.toString(Qt::ISODate), kMonday.addDays(13).toString(Qt::ISODate)});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    const QMap<QString, QByteArray> after = folderFiles(exportFolder());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    ASSERT_FALSE(db.open(m_dir.filePath("data")));
    // The next export puts the new file in place and leaves no temporary file of its own.
    const ExportResult again = runPayrollExport(c.format, db, selection(), env);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    const QString hours = QFileInfo(again.files.first()).fileName();
    EXPECT_NE(folderFiles(exportFolder()).value(hours), before.value(hours));
    EXPECT_EQ(folderFiles(exportFolder()).keys(), before.keys())
        << "the killed export's temporary file is gone";
}

INSTANTIATE_TEST_SUITE_P(Formats, KilledExport, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The formats that write a pair of files with rows in both (hours and employees) for two weeks.
const FormatCase kPairFormats[] = {
    {"PaieT", PayrollFormat::PaieT},
    {"PaieF", PayrollFormat::PaieF},
};

class KilledBetweenThePairsRenames : public StoppedExportTest,
                                     public ::testing::WithParamInterface<FormatCase> {};

// Killed once the hours file has taken its place and before the employee file does: the journal
// beside them names what is left to do, and the next export finishes it before writing its own
// pair, so that no new hours file stays beside an old employee file and nothing is left over.
TEST_P(KilledBetweenThePairsRenames, TheNextExportMendsThePair) {
    const FormatCase c = GetParam();
    const QMap<QString, QByteArray> before = exportedBefore(c.format);
    // A fourth employee: both files of the new pair differ from the old ones.
    addCard({.emp = 4, .prenom = "Quatre", .nom = "Nouveau"});
    for (int d = 0; d < 14; ++d)
        addDay({.date = kMonday.addDays(d), .emp = 4, .hours = 8.0});
    db.close();
    QProcess child;
    child.start(
        QStringLiteral(CHRONODEX_BINARY_DIR "/tests/export/export_kill_child"),
        {m_dir.filePath("data"), exportFolder() + "/", payrollFormatName(c.format),
         kMonday.toString(Qt::ISODate), kMonday.addDays(13).toString(Qt::ISODate), "between-renames"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    const QMap<QString, QByteArray> killed = folderFiles(exportFolder());
    const QString hours = PaieEvolutiveExport::hoursFileName(1);
    const QString employees = PaieEvolutiveExport::employeeFileName(1);
    ASSERT_TRUE(before.contains(hours) && before.contains(employees));
    EXPECT_NE(killed.value(hours), before.value(hours)) << "the hours file was placed";
    EXPECT_EQ(killed.value(employees), before.value(employees)) << "the employee file was not";
    EXPECT_TRUE(killed.contains(hours + ".journal"));

    ASSERT_FALSE(db.open(m_dir.filePath("data")));
    const ExportResult again = runPayrollExport(c.format, db, selection(), env);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    const QMap<QString, QByteArray> mended = folderFiles(exportFolder());
    EXPECT_EQ(mended.keys(), before.keys()) << "no journal, kept or temporary file is left";
    EXPECT_EQ(mended.value(hours), killed.value(hours));
    EXPECT_NE(mended.value(employees), before.value(employees));
    EXPECT_TRUE(mended.value(employees).contains("000004")) << mended.value(employees).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, KilledBetweenThePairsRenames, ::testing::ValuesIn(kPairFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
