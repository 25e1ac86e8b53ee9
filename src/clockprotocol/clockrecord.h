#pragma once

#include <QString>

namespace chronodex::clock {

// One row of Poll_setup.db: how to reach one clock and where its data files go.
// The choice fields hold the text of the chosen option ("COM1", "9600", "None" ...).
struct ClockRecord {
    int Num_succ = 0;
    QString Model;
    QString Desc;
    QString Conn_type;
    QString Port;
    QString Baud;
    QString Parity;
    QString Stop_bit;
    QString Word_len;
    QString Flow;
    int Wait_modem = 0;
    int Wait_xfer = 0;
    int Wait_rx = 0;
    QString Filename;
    QString Modem_type;
    QString Filepath;
    QString Archivepath;
    bool Active = false;
    QString Phone_number;
};

}  // namespace chronodex::clock
