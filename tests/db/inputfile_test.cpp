#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "db/inputfile.h"

using namespace chronodex::db;

namespace {

// What a program reads as its input is opened only when it is a regular file; anything else is
// refused at once, named with what it is, without the open waiting (a FIFO) or the reading never
// ending (a device).
TEST(InputFile, OnlyARegularFileIsOpenedAndTheRestIsNamed) {
    QTemporaryDir dir;
    const QString regular = dir.filePath("punches.dat");
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("line\n");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(regular, dir.filePath("link.dat")));

    const struct {
        QString path;
        const char* refusal;  // null: opened
    } cases[] = {
        {regular, nullptr},
        {dir.filePath("link.dat"), nullptr},
        {dir.filePath("fifo"), "n'est pas un fichier ordinaire mais un tube nommé (FIFO)"},
        {"/dev/zero", "n'est pas un fichier ordinaire mais un périphérique"},
        {dir.path(), "n'est pas un fichier ordinaire mais un dossier"},
        {dir.filePath("missing.dat"), "Impossible de lire le fichier"},
    };
    for (const auto& c : cases) {
        QFile file;
        const DbError e = openInputFile(c.path, &file);
        if (!c.refusal) {
            ASSERT_FALSE(e) << e.message.toStdString();
            EXPECT_EQ(file.readAll(), "line\n");
            continue;
        }
        ASSERT_TRUE(e) << c.path.toStdString();
        EXPECT_TRUE(e.message.contains(c.path)) << e.message.toStdString();
        EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.refusal))) << e.message.toStdString();
        EXPECT_FALSE(file.isOpen());
    }
    QString why;
    EXPECT_TRUE(isMissingOrRegularFile(regular, &why));
    EXPECT_TRUE(isMissingOrRegularFile(dir.filePath("missing.dat"), &why));
    EXPECT_FALSE(isMissingOrRegularFile(dir.filePath("fifo"), &why));
    EXPECT_TRUE(why.contains("tube nommé")) << why.toStdString();
}

}  // namespace
