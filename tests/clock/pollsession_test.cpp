/*
 * Drives whole poll sessions, from the entry points of the two programs down to the bytes on the
 * wire, against a fake port, a fake time source and a store kept in memory. A test queues the
 * clock's side of the dialogue in port.incoming, picks the operation and runs the session. It then
 * compares the bytes written, the memo lines, the stored rows and the data files. One port serves
 * all the attempts and clocks of a test, so replies have to be queued in the order in which the
 * session reads them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "clock/mainprogrampoll.h"
#include "clock/memorypollstore.h"
#include "clock/pollprogram.h"
#include "clock/pollsession.h"
#include "clockfixture.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/packetcodec.h"
#include "clockprotocol/textsink.h"
#include "fakeserialport.h"
#include "faketimesource.h"

using namespace chronodex::clock;

namespace {

// The clock's answer to the opening "?001" packet; the session acknowledges it with 0x06 before
// the operation proper.
const QByteArray kReply = framePacket("001");
// A packet whose only data byte is 0x1A ends the records. The byte count is given explicitly
// because the data is one control character, not text.
const QByteArray kEnd = framePacket(QByteArray(1, 0x1A));

// Desc and Wait_rx show up in the results: "Quai" in the message about records not stored, 50 as
// the wait counted for each packet of a fetch.
ClockRecord clockOf(int branch, const QString& model, const QString& filename) {
    ClockRecord clock = cableClock(branch);
    clock.Model = model;
    clock.Desc = "Quai";
    clock.Wait_rx = 50;
    clock.Filename = filename;
    clock.Active = true;
    return clock;
}

// The marker keeps a file that is absent apart from one that is empty, which several tests expect
// after a fetch without records.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Member order matters: session is built last, from link and store, and its initializer calls
// options(), which already reads dir. Moving session above any of these would use a member before
// its construction.
struct SessionFixture : testing::Test {
    QTemporaryDir dir;
    FakeSerialPort port;
    FakeTimeSource time;
    MemoLines memo;
    MemoryPollStore store;
    ClockLink link{port, time, memo};
    QStringList boxes;
    ClockRecord clock = clockOf(12, "0001", "clock12.dat");
    PollSession session{link, store, options()};

    // Tests that need other settings start from this copy, change a field and build their own
    // session on the same link and store. Error boxes are collected in boxes, so nothing waits for
    // a user.
    PollSessionOptions options() {
        PollSessionOptions o;
        o.dataFolder = dir.path();
        o.SelSucc = 12;
        o.errorBox = [this](const QString& text) { boxes.append(text); };
        return o;
    }
    // An Archive folder that does not exist gives an empty list, the same as an empty folder.
    QStringList archiveFiles() const { return QDir(dir.filePath("Archive")).entryList(QDir::Files); }
};

using Fetch = SessionFixture;

// Each record travels as type, card, space, date, time and one more digit: "@1001 03030509070" is
// card 1001 on 030305 at 0907. The end packet goes through the same receive loop as the records,
// hence eight plus signs and eight waits for seven punches.
TEST_F(Fetch, SevenRecordsThenEndStoresEachAndShowsTotals) {
    port.incoming = kReply;
    for (int i = 1; i <= 7; ++i)
        port.incoming += framePacket("@100" + QByteArray::number(i) + " 03030509070");
    port.incoming += kEnd;
    session.setOperation(PollOperation::FetchPunches);
    EXPECT_TRUE(session.Poll_specific_clock(clock));

    EXPECT_EQ(store.imports.size(), 7);
    EXPECT_EQ(memo.lines().mid(2), (QStringList{"++++++++", "Total de poincons = 7 temps = 1", ""}));
    EXPECT_EQ(contents(dir.filePath("clock12.dat")).count("\r\n"), 7);
    EXPECT_EQ(contents(session.dataFiles().archivePath()), contents(dir.filePath("clock12.dat")));
    // The dialogue opens with the question and the acknowledgement of its reply. At the end, 0x05
    // asks for the next packet, 0x06 acknowledges the end packet and 0x04 closes the dialogue.
    EXPECT_TRUE(port.written.startsWith(framePacket("?001") + "\x06"));
    EXPECT_TRUE(port.written.endsWith(QByteArray("\x05\x06\x04")));
    EXPECT_EQ(time.waits, QList<int>(8, 50));
    EXPECT_EQ(port.closes, 1);
}

// The first record is dated 030431, a 31 April, and the second has the unknown type B. Both are
// acknowledged and written to the files, so three lines stand against one row, and the fetch still
// succeeds.
TEST_F(Fetch, RefusedRecordsStayInTheDataFilesOnlyAndAreShown) {
    port.incoming = kReply + framePacket("@1001 03043109070") + framePacket("B77 03030509070") +
                    framePacket("@1002 03030509070") + kEnd;
    EXPECT_TRUE(session.Poll_specific_clock(clock));
    ASSERT_EQ(store.imports.size(), 1);
    EXPECT_EQ(store.imports.at(0).Card_id, 1002);
    EXPECT_EQ(contents(dir.filePath("clock12.dat")).count("\r\n"), 3);
    EXPECT_TRUE(
        memo.text().contains("Enregistrement refusé (date inexistante) : \"@\",\"001\",\"12\",\"030431\""));
    EXPECT_TRUE(memo.text().contains("Enregistrement refusé (type d'enregistrement inconnu)"));
}

// A store failure differs from a line failure: the records have already left the clock, so another
// attempt could not bring them back. The session keeps them in recordsNotStored(), names the files
// that still hold them and returns false.
TEST_F(Fetch, RecordsTheStoreRefusesAreNamedAndTheClockFails) {
    port.incoming = kReply + framePacket("@1001 03030509070") + framePacket("@1002 03030509070") + kEnd;
    store.failWith = "base verrouillée";
    EXPECT_FALSE(session.Poll_specific_clock(clock));
    EXPECT_EQ(session.recordsNotStored().size(), 2);
    EXPECT_EQ(memo.text().count("Essai #"), 1);  // the clock handed them over: no second attempt
    EXPECT_TRUE(memo.text().contains(
        R"(Poinçon non enregistré (base verrouillée) : "@","001","12","030305","0907","0","0","1002")"));
    EXPECT_TRUE(
        memo.lines().contains("2 poinçons reçus du poinçon Quai ne sont pas dans Import.DB : ils "
                              "restent dans les fichiers de données " +
                              dir.filePath("clock12.dat") + " et " + session.dataFiles().archivePath()))
        << qPrintable(memo.text());
    EXPECT_EQ(contents(dir.filePath("clock12.dat")).count("\r\n"), 2);
}

// Only the rows are free of duplicates. Each fetch writes its own archive with both lines, so the
// two runs leave two rows but two archives of two lines.
TEST_F(Fetch, SecondFetchOfTheSameRecordsAddsNoRow) {
    const QByteArray records = framePacket("@1001 03030509070") + framePacket("@1002 03030509070") + kEnd;
    port.incoming = kReply + records;
    EXPECT_TRUE(session.Poll_specific_clock(clock));
    time.wait(60000);
    port.incoming = kReply + records;
    EXPECT_TRUE(session.Poll_specific_clock(clock));
    EXPECT_EQ(store.imports.size(), 2);
    EXPECT_EQ(archiveFiles().size(), 2);
    for (const QString& name : archiveFiles())
        EXPECT_EQ(contents(dir.filePath("Archive/" + name)).count("\r\n"), 2) << qPrintable(name);
}

TEST_F(Fetch, ThirdFailedReceiveEndsWithBoxAndNoRetry) {
    // The check byte 0x31 does not match the data. It is not below 0x30, so the receiver refuses
    // the packet with an answer instead of staying silent.
    const QByteArray bad = "\x02@1002 03030509070\x03\x31";
    port.incoming =
        kReply + framePacket("@1001 03030509070") + bad + bad + bad + framePacket("@1003 03030509070");
    // Three refusals in a row end the fetch, and card 1003 behind them is not read. The result is
    // still true, with the one good record stored, so no second attempt follows; the closing 0x04
    // is not sent either.
    EXPECT_TRUE(session.Poll_specific_clock(clock));
    EXPECT_EQ(store.imports.size(), 1);
    EXPECT_EQ(boxes, QStringList{"Erreur de communication"});
    EXPECT_TRUE(memo.text().contains("Total de poincons = 1 temps = "));
    EXPECT_EQ(memo.text().count("Essai #"), 1);
    EXPECT_FALSE(port.written.endsWith('\x04'));
}

// The 12-second wait follows the last attempt too, which makes three waits for three attempts. The
// data files are created once, before the attempts, and stay empty.
TEST_F(Fetch, NoAnswerIsTriedThreeTimesTwelveSecondsApart) {
    EXPECT_FALSE(session.Poll_specific_clock(clock));
    EXPECT_EQ(memo.text().count("Essai #"), 3);
    EXPECT_EQ(memo.text().count("Erreur inconnue -100."), 3);
    EXPECT_EQ(time.waits.count(12000), 3);
    EXPECT_EQ(archiveFiles().size(), 1);
    EXPECT_EQ(contents(dir.filePath("clock12.dat")), QByteArray());
}

TEST_F(Fetch, SecondOperationCannotStartWhileOneRuns) {
    // The box shown in the middle of a fetch tries to start another operation.
    bool nested = true;
    // The options, with their callback, have to exist before the session they are passed to. The
    // callback therefore goes through a pointer that is filled in once the session is built.
    PollSession* running = nullptr;
    PollSessionOptions o = options();
    o.errorBox = [&](const QString&) { nested = running->Poll_all_clocks(); };
    PollSession guarded(link, store, o);
    running = &guarded;
    // Three refused packets are what brings up the error box. As nested starts out true, the test
    // also fails if the box is not shown.
    port.incoming = kReply + "\x02x\x03\x31" + "\x02x\x03\x31" + "\x02x\x03\x31";
    EXPECT_TRUE(guarded.Poll_specific_clock(clock));
    EXPECT_FALSE(nested);
    EXPECT_TRUE(memo.text().contains("Une opération est déjà en cours sur ce port"));
}

// The data files come before any dialogue: with a name that leaves the data folder, the clock is
// skipped before the port is touched.
TEST_F(Fetch, DataFileThatCannotBeCreatedSkipsTheClock) {
    clock.Filename = "../outside.dat";
    EXPECT_FALSE(session.Poll_specific_clock(clock));
    EXPECT_EQ(boxes, QStringList{"Erreur de création de fichier de données"});
    EXPECT_TRUE(port.calls.isEmpty());
}

// Each attempt resets the port but sends nothing, and with no dialogue to succeed the session
// returns false after the third.
TEST_F(Fetch, OtherOperationOpensTheLinkThreeTimesAndFetchesNothing) {
    session.setOperation(PollOperation::NoDialogue);
    EXPECT_FALSE(session.Poll_specific_clock(clock));
    EXPECT_EQ(port.calls.count("reset"), 3);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(time.waits, (QList<int>{12000, 12000, 12000}));
}

TEST_F(Fetch, AllClocksServesActiveOnesTwelveSecondsApart) {
    store.clocks = {clockOf(1, "0001", "a.dat"), clockOf(2, "0001", "b.dat"), clockOf(3, "0001", "c.dat")};
    store.clocks[1].Active = false;
    // Only the first clock gets replies. The third is tried and its data file created, yet
    // Poll_all_clocks() returns true; a clock that failed is counted in clocksNotDone() instead.
    port.incoming = kReply + framePacket("@1001 03030509070") + kEnd;
    session.setOperation(PollOperation::FetchPunches);
    EXPECT_TRUE(session.Poll_all_clocks());
    EXPECT_TRUE(QFile::exists(dir.filePath("a.dat")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.dat")));
    EXPECT_TRUE(QFile::exists(dir.filePath("c.dat")));
    EXPECT_EQ(store.imports.size(), 1);
    EXPECT_EQ(store.imports.at(0).Num_succ, 1);
    EXPECT_GE(time.waits.count(12000), 1);
}

// The packets are listed in sending order, with the closing one last, so there is one more packet
// than there are cards.
struct SupervisorCase {
    QList<int> cards;
    QList<QByteArray> packets;
};

class UploadSuper : public SessionFixture, public testing::WithParamInterface<SupervisorCase> {};

TEST_P(UploadSuper, SendsEachCardThenTheClosingPacket) {
    for (int card : GetParam().cards)
        store.cards.append({12, card, true});
    // Neither extra card may be sent: 99 belongs to branch 12 but has its flag off, and 98 has the
    // flag on but belongs to branch 13.
    store.cards.append({12, 99, false});
    store.cards.append({13, 98, true});
    port.incoming = kReply;
    session.setOperation(PollOperation::LoadSupervisors);
    EXPECT_TRUE(session.Poll_specific_clock(clock));

    QByteArray expected = framePacket("?001") + "\x06";
    for (const QByteArray& packet : GetParam().packets)
        expected += framePacket(packet);
    expected += "\x04";
    EXPECT_EQ(port.written, expected);
    EXPECT_TRUE(
        memo.text().contains(QStringLiteral("%1 Cartes envoyes au poincon").arg(GetParam().cards.size())));
    for (int card : GetParam().cards)
        EXPECT_TRUE(memo.text().contains(QStringLiteral("Numéro de carte : %1").arg(card)));
}

// In these cases the card packets count up from 08: cards 11, 22 and 33 go out as 08, 09 and 10.
// The closing packet carries 9 plus the number of cards, so 12 after three cards and 09 after
// none; it is sent even with an empty list.
INSTANTIATE_TEST_SUITE_P(Cards, UploadSuper,
                         testing::Values(SupervisorCase{{11, 22, 33},
                                                        {">060811", ">060922", ">061033", ">0612 "}},
                                         SupervisorCase{{}, {">0609 "}}));

using SetClockTime = SessionFixture;

// In "=3030305090700" the first 3 is the weekday, 030305 is year, month and day, and 090700 is the
// time with seconds.
TEST_F(SetClockTime, SendsWeekdayDateAndTimeOfTheComputer) {
    port.incoming = kReply;
    session.setOperation(PollOperation::SetClockTime);
    EXPECT_TRUE(session.Poll_specific_clock(clock));
    // Wednesday 5 March 2003, 09:07:00 on the fake clock.
    EXPECT_EQ(port.written, framePacket("?001") + "\x06" + framePacket("=3030305090700") + "\x04");
    EXPECT_TRUE(memo.text().contains("La nouvelle date et heure sont : 05-03-03 09:07:00"));
}

struct DateTextCase {
    QString dateFormat;
    QString shown;
};

// The format changes only the memo line; the clock has to receive the same packet whatever the
// installation shows.
class SetClockTimeFormats : public SessionFixture, public testing::WithParamInterface<DateTextCase> {};

TEST_P(SetClockTimeFormats, ShowsTheNewDateAndTimeInTheInstallationFormat) {
    PollSessionOptions o = options();
    o.dateFormat = chronodex::db::DateFormat::fromSetting(GetParam().dateFormat);
    PollSession formatted(link, store, o);
    port.incoming = kReply;
    formatted.setOperation(PollOperation::SetClockTime);
    EXPECT_TRUE(formatted.Poll_specific_clock(clock));
    EXPECT_TRUE(memo.lines().contains("La nouvelle date et heure sont : " + GetParam().shown))
        << qPrintable(memo.text());
    // The packet does not depend on the format.
    EXPECT_TRUE(port.written.contains(framePacket("=3030305090700")));
}

// The letters j, m and a stand for day, month and year. On 5 March 2003, "j-m-a" gives 05-03-03
// while "a/m/j" gives 03/03/05.
INSTANTIATE_TEST_SUITE_P(Formats, SetClockTimeFormats,
                         testing::Values(DateTextCase{"j-m-a", "05-03-03 09:07:00"},
                                         DateTextCase{"a/m/j", "03/03/05 09:07:00"},
                                         DateTextCase{"m.j.a", "03.05.03 09:07:00"}));

using PollProgramEntry = SessionFixture;

// The branch exists, but only with model 0001, so both have to match. The message shows the model
// asked for, and the 3-second pause leaves it readable before the program ends.
TEST_F(PollProgramEntry, UnknownBranchAndModelIsShownAfterThePause) {
    store.clocks = {clock};
    PollCommandLine commandLine;
    commandLine.mode = PollCommandLine::Mode::OneClock;
    commandLine.branch = 12;
    commandLine.model = "0002";
    EXPECT_FALSE(runPollOneClock(session, store, commandLine));
    EXPECT_EQ(memo.lines().first(), "Numéro de succursale invalid 0002");
    EXPECT_EQ(time.waits, QList<int>{3000});
    EXPECT_TRUE(port.calls.isEmpty());
}

// Sys_counter is set to a value other than the one that selects the time setting in the main
// program, so the packet sent can only come from the command line.
TEST_F(PollProgramEntry, RunsTheOperationOfTheCommandLine) {
    store.clocks = {clock};
    store.Sys_counter = 1;  // not read by the poll program
    port.incoming = kReply;
    PollCommandLine commandLine;
    commandLine.mode = PollCommandLine::Mode::OneClock;
    commandLine.operation = PollOperation::SetClockTime;
    commandLine.branch = 12;
    commandLine.model = "0001";
    EXPECT_TRUE(runPollOneClock(session, store, commandLine));
    EXPECT_TRUE(port.written.contains(framePacket("=3030305090700")));
    EXPECT_EQ(time.waits.last(), 3000);
}

// The first clock ends at once with a total of 0, which is a success. The second times out and
// prints no total, hence a single total line and a false result.
TEST_F(PollProgramEntry, AllClocksReportsAClockThatWasNotDone) {
    store.clocks = {clock, clockOf(13, "0001", "clock13.dat")};
    port.incoming = kReply + kEnd;  // the second clock never answers
    EXPECT_FALSE(runPollAllClocks(session));
    EXPECT_EQ(session.clocksNotDone(), 1);
    EXPECT_EQ(memo.text().count("Total de poincons = 0"), 1);
    EXPECT_EQ(time.waits.last(), 3000);
}

// Having nothing to do counts as success, unlike a clock that could not be served.
TEST_F(PollProgramEntry, AllClocksWithNoActiveClockEndsAfterThePause) {
    clock.Active = false;
    store.clocks = {clock};
    EXPECT_TRUE(runPollAllClocks(session));
    EXPECT_EQ(memo.text(), QString());
    EXPECT_EQ(time.waits, QList<int>{3000});
}

using MainProgramEntry = SessionFixture;

TEST_F(MainProgramEntry, UnknownBranchAndModelIsShown) {
    store.clocks = {clock};
    EXPECT_FALSE(runMainProgramPoll(session, store, 12, "0002"));
    EXPECT_EQ(memo.lines().first(), "Numéro de succursale invalid 0002");
    EXPECT_EQ(time.waits, QList<int>{3000});
    EXPECT_TRUE(port.calls.isEmpty());
}

// Here the operation comes from the store instead of a command line: a Sys_counter of 3 selects
// the time setting.
TEST_F(MainProgramEntry, RunsTheOperationOfSysCounter) {
    store.clocks = {clock};
    store.Sys_counter = 3;
    port.incoming = kReply;
    EXPECT_TRUE(runMainProgramPoll(session, store, 12, "0001"));
    EXPECT_TRUE(port.written.contains(framePacket("=3030305090700")));
    EXPECT_EQ(time.waits.last(), 3000);
}

}  // namespace
