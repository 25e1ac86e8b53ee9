#pragma once

#include <QDialog>

namespace chronodex::core {

// The about box: product, the program's version from the build, the comment, and a button that
// prints the box.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // "major.minor.release.build" of this program.
    static QString versionText();
};

}  // namespace chronodex::core
