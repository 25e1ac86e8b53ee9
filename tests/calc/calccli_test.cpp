/*
 * Runs the calc command of the command-line program as a child process and checks what a caller
 * sees: exit code, standard output and standard error. Each test hands its arguments and one JSON
 * text to runCalc, which feeds the text through standard input and returns a CliRun to judge. Good
 * input must exit with 0 and give either JSON or a readable table; refused input must exit with 2
 * and name the faulty key or option.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include "testpaths.h"

namespace {

struct CliRun {
    // Stays -1 when the program cannot be started, which matches neither the 0 nor the 2 that the
    // tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCalc(const QStringList& args, const QByteArray& input) {
    CliRun run;
    QProcess process;
    process.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
                  QStringList{QStringLiteral("calc")} + args);
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Closing the channel gives the child its end of input. A program that reads standard input to
    // the end would otherwise keep waiting until the 30 second limit below.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

class CalcCommand : public testing::Test {
protected:
    void SetUp() override {
        // The build makes chronodex-cli before this test; without it the test fails, not skips.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli")))
            << "chronodex-cli is not built";
    }
};

// The end lies before the start on the clock, so the shift runs over midnight: 2 hours up to 24:00
// and 6 hours after it make the 8.00 worked hours expected below.
const QByteArray kNightShift = R"({"variant":"editing","day":{"Deb_arrond":"Q","Fin_arrond":"Q",)"
                               R"("Deb_jour":"22:00","Fin_jour":"06:00"}})";

TEST_F(CalcCommand, JsonOutput) {
    const CliRun run = runCalc({"--json"}, kNightShift);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    EXPECT_DOUBLE_EQ(json["results"].toObject()["worked_hours"].toDouble(), 8.0);
    EXPECT_TRUE(json["working"].toObject()["crosses_midnight"].toBool());
    EXPECT_DOUBLE_EQ(json["results"].toObject()["premium_hours"].toDouble(-1), 0.0);  // editing stores 0
}

TEST_F(CalcCommand, ReadableTable) {
    const CliRun run = runCalc({}, kNightShift);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The run of spaces is part of the match, so a change of column width in the table breaks this
    // line.
    EXPECT_TRUE(run.out.contains("worked hours             8.00")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("rounded start")) << run.out.toStdString();
}

struct BadCase {
    const char* name;
    QStringList args;
    QByteArray input;
    const char* message;
};

TEST_F(CalcCommand, BadInputNamesTheKeyAndExitsWith2) {
    const std::vector<BadCase> cases = {
        {"bad_time", {"--json"}, R"({"variant":"editing","day":{"In3":"7:5"}})", "day.In3"},
        {"bad_date", {}, R"({"variant":"editing","day":{"Date_trav":"04-03-2024"}})", "day.Date_trav"},
        {"bad_json", {}, "{", "JSON non valide"},
        {"bad_option", {"--xml"}, "{}", "option inconnue --xml"},
    };
    for (const BadCase& c : cases) {
        const CliRun run = runCalc(c.args, c.input);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        // With --json the refusal is told on standard output too, and nothing else is.
        if (c.args.contains("--json")) {
            const QJsonObject o = QJsonDocument::fromJson(run.out).object();
            // The default of true makes a missing "ok", or one that is not a boolean, fail the
            // check.
            EXPECT_FALSE(o.value("ok").toBool(true)) << c.name << ": " << run.out.toStdString();
            EXPECT_EQ(o.value("status").toInt(), 2) << c.name;
            EXPECT_TRUE(o.value("error").toString().contains(c.message))
                << c.name << ": " << run.out.toStdString();
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << c.name;
        }
    }
}

}  // namespace
