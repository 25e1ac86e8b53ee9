#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace chronodex::clock {

// Where the link layer and the polling session write their progress: a multi-line text
// whose last line grows. The polling window shows one; the unattended poll prints one.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Appends printable text to the last line.
    virtual void appendText(const QString& run) = 0;
    // Ends the last line; a new, empty last line begins.
    virtual void newLine() = 0;
    virtual void clear() = 0;
};

// Keeps the lines in memory, the way a memo control holds them.
class MemoLines : public TextSink {
public:
    void appendText(const QString& run) override;
    void newLine() override;
    void clear() override;

    // Every line, the last (possibly empty) one included.
    const QStringList& lines() const { return m_lines; }
    // The lines joined with "\n".
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines{QString()};
};

// Writes the text to a stream as it comes, one "\n" per new line.
class StreamTextSink : public TextSink {
public:
    explicit StreamTextSink(QTextStream& stream) : m_stream(stream) {}
    void appendText(const QString& run) override;
    void newLine() override;
    void clear() override {}

private:
    QTextStream& m_stream;
};

// Sends the same text to two sinks (the window's memo and standard output).
class TeeTextSink : public TextSink {
public:
    TeeTextSink(TextSink& first, TextSink& second) : m_first(first), m_second(second) {}
    void appendText(const QString& run) override;
    void newLine() override;
    void clear() override;

private:
    TextSink& m_first;
    TextSink& m_second;
};

}  // namespace chronodex::clock
