/*
 * Builds the program's windows and takes them down again. CreateForms fills one global pointer per
 * form, main window first because it is the parent of the others, and AllForms lists the same
 * globals in the same order. DestroyForms walks that list backwards, both to end the program's
 * forms and to undo a creation that failed halfway. A form that is added needs its place in both
 * lists.
 */
#include "app/Forms.h"

#include "app/TForm_About.h"
#include "app/TForm_Axes.h"
#include "app/TForm_Main.h"
#include "app/TForm_ProjectDetails.h"
#include "app/TForm_WireProp.h"
#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "dialogs/shapes/TForm_Check.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_IncWave.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "dialogs/shapes/TForm_NearFieldCut.h"
#include "dialogs/shapes/TForm_NearFieldPoint.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "dialogs/shapes/TForm_TabularInput.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "platform/MemoryReserve.h"
#include "results/TForm_DataList.h"
#include "results/TForm_FarFieldPoint.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "setup/TForm_Preferences.h"
#include "solver/TForm_Processing.h"

#include <new>

namespace {

// Creates one form. Each form's global refers to it while its constructor
// runs; when the constructor throws, the global is cleared again. A memory
// reserve spent by a failed request (of Qt's code as well) ends the
// creation here, between two forms, where an exception is safe: Qt does not
// survive one thrown through its own code.
template <typename Form>
void Create(Form*& global, QWidget* parent)
{
    // Tested before the try block, so a spent reserve leaves this form's global untouched and no
    // constructor is started.
    if (platform::MemoryReserveSpent())
        throw std::bad_alloc();
    try {
        // When the constructor throws, the language destroys the bases already built and frees the
        // storage, so no delete is needed here.
        global = new Form(parent);
    } catch (...) {
        // The constructor may already have stored its address in the global. Left there, the
        // pointer would refer to freed storage, and DestroyForms would delete it a second time.
        global = nullptr;
        // Passed on so that CreateForms stops at this form and clears away the earlier ones.
        throw;
    }
}

}  // namespace

void CreateForms()
{
    try {
        // Must be first: the calls below read Form_Main as their parent argument, and a null there
        // would make them top-level windows without an owner.
        Create(Form_Main, nullptr);
        Create(Form_About, Form_Main);
        Create(Form_Rotate, Form_Main);
        Create(Form_Source, Form_Main);
        Create(Form_Load, Form_Main);
        Create(Form_Line, Form_Main);
        Create(Form_Arc, Form_Main);
        Create(Form_Circle, Form_Main);
        Create(Form_Helix, Form_Main);
        Create(Form_Quadratic, Form_Main);
        Create(Form_Processing, Form_Main);
        Create(Form_SelectFreq, Form_Main);
        Create(Form_FieldCut, Form_Main);
        Create(Form_WireProp, Form_Main);
        Create(Form_Axes, Form_Main);
        Create(Form_List, Form_Main);
        Create(Form_ProjectDetails, Form_Main);
        Create(Form_Paraboloid, Form_Main);
        Create(Form_NearFieldCut, Form_Main);
        Create(Form_FarFieldPoint, Form_Main);
        Create(Form_DataList, Form_Main);
        Create(Form_FlatRing, Form_Main);
        Create(Form_Disc, Form_Main);
        Create(Form_Cone, Form_Main);
        Create(Form_Cylinder, Form_Main);
        Create(Form_TruncCone, Form_Main);
        Create(Form_Sphere, Form_Main);
        Create(Form_Plate, Form_Main);
        Create(Form_Archspiral, Form_Main);
        Create(Form_Logspiral, Form_Main);
        Create(Form_NearFieldPoint, Form_Main);
        Create(Form_Preferences, Form_Main);
        Create(Form_TaperLine, Form_Main);
        Create(Form_TaperArc, Form_Main);
        Create(Form_TaperCircle, Form_Main);
        Create(Form_TaperHelix, Form_Main);
        Create(Form_TaperQuadratic, Form_Main);
        Create(Form_TaperArchSpiral, Form_Main);
        Create(Form_TaperLogSpiral, Form_Main);
        Create(Form_NearField3D, Form_Main);
        Create(Form_Move, Form_Main);
        Create(Form_IncWave, Form_Main);
        Create(Form_Scale, Form_Main);
        Create(Form_Modify, Form_Main);
        Create(Form_Copy, Form_Main);
        Create(Form_Stack, Form_Main);
        Create(Form_Check, Form_Main);
        Create(Form_Patch, Form_Main);
        Create(Form_FieldCut2, Form_Main);
        Create(Form_TabularInput, Form_Main);
        Create(Form_TransLines, Form_Main);
        // Create looks at the reserve only before it builds a form. Without this last test, a
        // reserve spent while Form_TransLines was being built would go unnoticed.
        if (platform::MemoryReserveSpent())
            throw std::bad_alloc();
    } catch (...) {
        // Works on a partly filled set, since the globals not reached yet are null and deleting
        // null does nothing. If Form_Source (index 3) throws, indexes 50 down to 3 are null and
        // only 2, 1 and 0 are really deleted.
        DestroyForms();
        throw;
    }
}

// The vector has 51 entries however many forms exist, so the index runs from 50 down to 0. The
// decrement sits in the loop condition because an unsigned index could never fall below zero to
// end the loop. QWidget's virtual destructor lets each form be deleted through the base pointer.
// Children go while their parent still exists; deleting the main window first would make Qt delete
// them itself.
void DestroyForms()
{
    // The last created first, so the main window, parent of all the others,
    // goes last. Each form's destructor clears its global, so the list is
    // read afresh for every form.
    for (std::size_t i = AllForms().size(); i-- > 0;)
        delete AllForms()[i];
}

// Returns a snapshot: a vector kept by the caller doesn't see forms created or destroyed later and
// may then hold dangling pointers. Fetch it again after such a change, and test each entry for
// null.
std::vector<QWidget*> AllForms()
{
    // The order must match the calls in CreateForms, because DestroyForms relies on it for its
    // reverse order. The conversion to QWidget* needs the full class definitions, which is one
    // reason for the long include list.
    return {Form_Main,
            Form_About,
            Form_Rotate,
            Form_Source,
            Form_Load,
            Form_Line,
            Form_Arc,
            Form_Circle,
            Form_Helix,
            Form_Quadratic,
            Form_Processing,
            Form_SelectFreq,
            Form_FieldCut,
            Form_WireProp,
            Form_Axes,
            Form_List,
            Form_ProjectDetails,
            Form_Paraboloid,
            Form_NearFieldCut,
            Form_FarFieldPoint,
            Form_DataList,
            Form_FlatRing,
            Form_Disc,
            Form_Cone,
            Form_Cylinder,
            Form_TruncCone,
            Form_Sphere,
            Form_Plate,
            Form_Archspiral,
            Form_Logspiral,
            Form_NearFieldPoint,
            Form_Preferences,
            Form_TaperLine,
            Form_TaperArc,
            Form_TaperCircle,
            Form_TaperHelix,
            Form_TaperQuadratic,
            Form_TaperArchSpiral,
            Form_TaperLogSpiral,
            Form_NearField3D,
            Form_Move,
            Form_IncWave,
            Form_Scale,
            Form_Modify,
            Form_Copy,
            Form_Stack,
            Form_Check,
            Form_Patch,
            Form_FieldCut2,
            Form_TabularInput,
            Form_TransLines};
}
