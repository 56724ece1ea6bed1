// Picture lists of the forms: numbered pictures of one size, as the tool
// bars, the check report and the cross-section pictures pick them by index.
//
// The pictures are the program's own, painted once at start. The main
// window's list holds the tool-bar and segment-bar pictures, the check marks
// and the check headings; the section list the six wire cross sections; the
// phase list the states of the progress window's steps.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <map>

class TImageList : public QObject {
public:
    // Pictures of `width` x `height` pixels.
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One past the highest index holding a picture.
    int Count() const;
    bool HasPicture(int index) const { return pictures_.count(index) != 0; }
    // The picture at `index`; a null pixmap where there is none.
    QPixmap Picture(int index) const;
    QIcon Icon(int index) const;
    void SetPicture(int index, const QPixmap& picture);

private:
    int width_;
    int height_;
    std::map<int, QPixmap> pictures_;
};

// Indexes of the main window's picture list. The segment tool bar, the check
// marks and the check headings use fixed indexes; the main tool bar's
// buttons use the others.
namespace MainPicture {
// Segment tool bar.
inline constexpr int AddSource = 0;
inline constexpr int InputList = 1;
inline constexpr int AddLoad = 2;
inline constexpr int SegmentCurrent = 3;
inline constexpr int SourceList = 10;
inline constexpr int LoadList = 11;
inline constexpr int Modify = 23;
inline constexpr int Delete = 77;
inline constexpr int HalfWay = 41;
inline constexpr int TransLines = 42;
inline constexpr int ExitBar = 43;
// Check report.
inline constexpr int CheckError = 125;
inline constexpr int CheckWarning = 126;
inline constexpr int CheckPassed = 127;
inline constexpr int CheckHeading = 135;
inline constexpr int CheckCount = 136;
// Main tool bar.
inline constexpr int New = 4;
inline constexpr int Open = 5;
inline constexpr int Save = 6;
inline constexpr int Undo = 7;
inline constexpr int SourceLoad = 8;
inline constexpr int WireColor = 9;
inline constexpr int Preferences = 12;
inline constexpr int WireProperties = 13;
inline constexpr int ProjectDetails = 14;
inline constexpr int Select = 15;
inline constexpr int SelectionBox = 16;
inline constexpr int DrawLine = 17;
inline constexpr int RotateX = 18;
inline constexpr int RotateY = 19;
inline constexpr int RotateZ = 20;
inline constexpr int Rotate3D = 21;
inline constexpr int Move = 22;
inline constexpr int Zoom = 24;
inline constexpr int XYPlane = 25;
inline constexpr int YZPlane = 26;
inline constexpr int ZXPlane = 27;
inline constexpr int Center = 28;
inline constexpr int Home = 29;
inline constexpr int RunAll = 30;
inline constexpr int RunCurrentsFarField = 31;
inline constexpr int RunCurrentsNearField = 32;
inline constexpr int InputImpedance = 33;
inline constexpr int CurrentDistribution = 34;
inline constexpr int FarField3D = 35;
inline constexpr int FarFieldPolar = 36;
inline constexpr int FarFieldPolar2 = 37;
inline constexpr int FarFieldRect = 38;
inline constexpr int ExportResults = 39;
inline constexpr int Help = 40;
}  // namespace MainPicture

// The main window's list: 16 x 16 pictures at every index above.
void PaintMainPictures(TImageList& list);

// Indexes of the viewers' picture list: the pictures of their menus and
// tool bars. The file, view and mouse-tool pictures are the main window's
// own, so a command looks alike in every program of the suite.
namespace ViewerPicture {
// File and Edit commands.
inline constexpr int Open = 0;
inline constexpr int Save = 1;
inline constexpr int Export = 2;
inline constexpr int Print = 3;
inline constexpr int Exit = 4;
inline constexpr int Copy = 5;
inline constexpr int Preferences = 6;
inline constexpr int ResetColorBar = 7;
inline constexpr int ResetTitles = 8;
inline constexpr int ResetScale = 9;
// View commands and mouse tools.
inline constexpr int ZoomIn = 10;
inline constexpr int ZoomOut = 11;
inline constexpr int XYPlane = 12;
inline constexpr int YZPlane = 13;
inline constexpr int ZXPlane = 14;
inline constexpr int Home = 15;
inline constexpr int RotateX = 16;
inline constexpr int RotateY = 17;
inline constexpr int RotateZ = 18;
inline constexpr int Rotate3D = 19;
inline constexpr int Move = 20;
inline constexpr int Zoom = 21;
inline constexpr int Count = 22;
}  // namespace ViewerPicture

// The viewers' list: pictures of `list`'s size at every index above.
void PaintViewerPictures(TImageList& list);

// The six cross sections, 89 x 65, in the order of the section lists:
// circular, square, flat, elliptical, rectangular, triangular.
void PaintSectionPictures(TImageList& list);

// The progress window's step states, 18 x 18: 0 running, 1 done, 2 not part
// of this run, 3 the frequency line, 4 pending.
void PaintPhasePictures(TImageList& list);
