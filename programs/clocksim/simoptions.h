#pragma once

#include <QByteArrayList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the simulated clock serves and which faults it plays. Faults name record answers
// by number: the first answer to an ENQ in a dialogue is 1, a packet sent again counts anew.
struct SimOptions {
    QString device;  // empty: a new pseudo-terminal
    QByteArrayList records;
    QString receivedFile;
    int baud = 0;  // 0: no pacing
    bool modem = false;
    QByteArray connectText = "CONNECT 1200";
    QSet<int> wrongBcc;
    QSet<int> lowBcc;
    QSet<int> noise;
    QSet<int> silent;
    QSet<int> longPacket;
    bool resendOnNak = false;
    bool noAnswer = false;
    int sessions = 1;  // 0: serve until killed
};

// Reads the command line; false with `error` set when it is wrong.
bool parseSimOptions(const QStringList& arguments, SimOptions& options, QString& error);
