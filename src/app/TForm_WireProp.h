// The window that summarises the selected wire: geometry, attributes and
// materials on three tabs of read-only values, with two buttons that copy
// the wire's start or end point for pasting into the curve dialogs.
//
// One instance, Form_WireProp, is created at start and kept until the program
// ends. Wire Properties fills it for CurrentWire and shows it modally.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

class TForm_WireProp : public TFormShell<TForm_WireProp> {
    Q_OBJECT
public:
    explicit TForm_WireProp(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QPushButton* Button_OK = nullptr;

    // Geometry
    QToolButton* Button_CopyP1 = nullptr;
    QLabel* StaticText_X1 = nullptr;
    QLabel* StaticText_Y1 = nullptr;
    QLabel* StaticText_Z1 = nullptr;
    QToolButton* Button_CopyP2 = nullptr;
    QLabel* StaticText_X2 = nullptr;
    QLabel* StaticText_Y2 = nullptr;
    QLabel* StaticText_Z2 = nullptr;
    QLabel* Label_Length = nullptr;
    QLabel* StaticText_Length = nullptr;
    QLabel* Label_MaxSeg = nullptr;
    QLabel* StaticText_MaxSeg = nullptr;
    QLabel* Label_MinSeg = nullptr;
    QLabel* StaticText_MinSeg = nullptr;
    QLabel* Label_Lambda = nullptr;
    QLabel* StaticText_Lambda = nullptr;
    QLabel* StaticText_LengthLambda = nullptr;
    QLabel* StaticText_MaxSegLambda = nullptr;
    QLabel* Image_LongSeg = nullptr;
    QLabel* StaticText_MinSegLambda = nullptr;

    // Attributes
    QLabel* StaticText_Segments = nullptr;
    QLabel* StaticText_Sources = nullptr;
    QLabel* StaticText_Loads = nullptr;
    QLabel* StaticText_CrossSec = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label_r1 = nullptr;
    QLabel* StaticText_r1 = nullptr;
    QLabel* Label_r2 = nullptr;
    QLabel* StaticText_r2 = nullptr;
    QLabel* Label_EquivRadius = nullptr;
    QLabel* StaticText_EquivRadius = nullptr;
    QLabel* StaticText_RadiusWL = nullptr;
    QLabel* Image_RadiusWL = nullptr;
    QLabel* StaticText_ThinRatio = nullptr;
    QLabel* Image_ThinWire = nullptr;

    // Materials
    QLabel* StaticText_Metal = nullptr;
    QLabel* StaticText_Res = nullptr;
    QLabel* StaticText_eps = nullptr;
    QLabel* StaticText_mu = nullptr;
    QLabel* Label_CoatingThickness = nullptr;
    QLabel* StaticText_CoatingThickness = nullptr;

    // Copy the start or end point of CurrentWire into AppSettings.PickedPoint
    // and clear PointPasted; nothing without a selected wire.
    void Button_CopyP1Click(QObject* Sender = nullptr);
    void Button_CopyP2Click(QObject* Sender = nullptr);
};

extern TForm_WireProp* Form_WireProp;
