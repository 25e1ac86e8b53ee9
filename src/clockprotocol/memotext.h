#pragma once

#include <QByteArray>
#include <QString>

namespace chronodex::clock {

class SerialPort;
class TextSink;

// The status display of the polling window. LF starts a new line, CR is dropped, a
// printable byte (32..126) goes to the last line and any other byte shows as a space.
void ShowChar(TextSink& memo, char c);
// Bytes as they came from a clock, by the rule of ShowChar.
void ShowText(TextSink& memo, const QByteArray& bytes);
// The system's own texts: the same rule, except that accented letters are kept.
void ShowText(TextSink& memo, const QString& text);
void ShowLine(TextSink& memo, const QString& text);
// For code < 0 shows the code's line and returns true; for code >= 0 shows nothing and
// returns false. `port` answers the system error text of code -103.
bool ShowLinkError(TextSink& memo, int code, SerialPort& port);
// The line that ShowLinkError shows for a negative code other than -103.
QString linkErrorText(int code);

}  // namespace chronodex::clock
