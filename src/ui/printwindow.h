#pragma once

class QPaintDevice;
class QWidget;

namespace chronodex::ui {

// Paints an image of a window on a page, scaled to fit the page and keeping its proportions.
void paintWindowImage(QWidget* window, QPaintDevice* page);
// Asks for a printer and prints an image of the window on it.
void printWindowImage(QWidget* window);

}  // namespace chronodex::ui
