#pragma once

#include <QList>
#include <QString>
#include <functional>

class Program;
class QWidget;

/// One window of the gallery: its name (the PNG file's) and how it is made, ready to show, for
/// a program logged in to the demonstration database as Pat Sample. The caller owns the window.
struct GalleryWindow
{
    const char *name;
    std::function<QWidget *(Program &)> make;
};

/// Every window of the program, and several pages or states of the larger ones.
const QList<GalleryWindow> &galleryWindows();

/// The program's folder in the build: Demo/, help/ and Reporting/ are there.
QString galleryProgramFolder();
