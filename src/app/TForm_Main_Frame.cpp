// The frame of the main window: its actions, main menu, workspace pop-up
// menu and standard tool bar.
#include "app/TForm_Main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The caption of an action without its accelerator marks.
QString PlainCaption(QString caption) { return caption.remove(QLatin1Char('&')); }

// Watches the workspace's pop-up menu: a press outside it closes it, and
// where the press is on a title of the window's menu bar, that menu opens
// at once, as the press would have opened it with no pop-up menu up. Qt
// hands such a press on only where the window system let the pop-up grab
// the mouse (and not at all where the press lands on a menu bar), so the
// first click on a title was spent on closing the pop-up.
class PopupOutsidePress : public QObject {
public:
    // Parenting the filter to the pop-up ties their lifetimes together, which is why BuildMenus
    // can create it with new and keep no pointer. The menu bar must already exist at this point.
    // It is only borrowed, and is used only while a press is being handled.
    PopupOutsidePress(QMenu* popup, QMenuBar* bar) : QObject(popup), popup_(popup), bar_(bar)
    {
        // The press is handed to the menu bar here, never a second time.
        popup->setAttribute(Qt::WA_NoMouseReplay);
        // While a pop-up menu is open, Qt delivers mouse presses to that menu even when they land
        // outside its rectangle. Filtering the pop-up's own events is therefore enough to see
        // outside presses, and no application-wide filter is needed.
        popup->installEventFilter(this);
    }

protected:
    // Only observes: every path returns false, so the pop-up still receives the press and closes
    // itself in its normal way. The filter's one addition is a deferred request to the menu bar,
    // made when the press hits a usable title.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != popup_ || event->type() != QEvent::MouseButtonPress)
            return false;
        // The cast relies on the event type test above. The position is taken in global
        // coordinates because the same point is then mapped into two widgets, the pop-up and the
        // menu bar.
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint global = press->globalPosition().toPoint();
        // A press inside the pop-up is an ordinary choice of an item and must not open another
        // menu. Buttons other than the left one are left to the pop-up alone.
        if (press->button() != Qt::LeftButton ||
            popup_->rect().contains(popup_->mapFromGlobal(global)))
            return false;
        // actionAt works in the bar's own coordinates and gives null between or beyond the titles,
        // so the null test has to come first in the condition below. A disabled or hidden title is
        // refused there too, as is a point outside the bar's rectangle.
        QAction* title = bar_->actionAt(bar_->mapFromGlobal(global));
        if (title == nullptr || !title->isEnabled() || !title->isVisible() ||
            !bar_->rect().contains(bar_->mapFromGlobal(global)))
            return false;
        // Once the pop-up has closed (the press closes it).
        QMetaObject::invokeMethod(
            bar_,
            [bar = bar_, title = QPointer<QAction>(title)] {
                // This runs from the event loop, after the filter has returned and the pop-up has
                // handled the press. Called directly, it would still find the pop-up active. The
                // QPointer turns null if the title's action is deleted in between, and the bar as
                // context object cancels the call if the bar goes. If some other pop-up is open by
                // then, nothing is activated.
                if (title != nullptr && QApplication::activePopupWidget() == nullptr)
                    bar->setActiveAction(title);
            },
            Qt::QueuedConnection);
        // Returning true here would swallow the press, the pop-up would stay open, and the queued
        // call would then find it still active and do nothing.
        return false;
    }

private:
    // Also the parent of this object, so the pointer is valid for as long as the filter exists.
    QMenu* popup_;
    // Not owned. The bar belongs to the main window, as the pop-up does.
    QMenuBar* bar_;
};

}  // namespace

// Creates one command as an action owned by the window. The name becomes the object name, and the
// caption may hold '&' marks, which menu items made from the action inherit. The strings are read
// as UTF-8. The shortcut must not be null, since its first character is read; an empty string
// means no key. The handler is called with the action as its argument, through RunCommand.
QAction* TForm_Main::MakeAction(const char* name, const char* caption, const char* hint,
                                const char* shortcut, Handler handler)
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromUtf8(name));
    // Edit_Copy and Edit_Stack pass an empty hint. QAction then answers toolTip() with a text
    // derived from the caption, so menu items copied from them still get a tool tip, while their
    // status tip stays empty.
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    // With an empty string the action keeps an empty key sequence, which MakeMenuItem tests to
    // decide whether to show a key beside the caption.
    if (shortcut[0] != '\0') {
        action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
        // The key works while this window is the active one, not while a separate dialog is. Two
        // enabled actions with the same key in one window would be ambiguous to Qt and neither
        // would trigger, so a new key must differ from those already given in BuildActions, where
        // each occurs once.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // The action lives on the window itself, so its shortcut reaches the
    // handler whatever the state of the menu items and buttons that show it.
    addAction(action);
    // Every door of the command (menu item, shortcut, tool button, panel
    // button, pop-up menu) triggers the action, and the action runs the
    // command through RunCommand, which applies the Setup page first for the
    // commands that read or write the settings.
    connect(action, &QAction::triggered, this,
            [this, action, handler] { RunCommand(action, handler); });
    return action;
}

// Adds a top-level menu at the end of the bar, so the order of the calls in BuildMenus is the
// order of the titles on screen. The bar is the menu's parent and deletes it.
QMenu* TForm_Main::MakeMenu(QMenuBar* bar, const char* name, const char* caption)
{
    auto* menu = new QMenu(QString::fromUtf8(caption), bar);
    menu->setObjectName(QString::fromUtf8(name));
    // The title in the bar is a separate QAction that stands for the menu. Giving it the same
    // object name lets a lookup by name find either object, depending on the type asked for.
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    bar->addMenu(menu);
    return menu;
}

// Works as MakeMenu does, with a menu in place of the bar as parent. The entry that addMenu
// appends answers menu() with the new submenu, and CollectSetupReaders relies on that to descend
// into it.
QMenu* TForm_Main::MakeSubMenu(QMenu* parent, const char* name, const char* caption)
{
    auto* menu = new QMenu(QString::fromUtf8(caption), parent);
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    parent->addMenu(menu);
    return menu;
}

// Makes a separate item that stands for a shared action, so that one command can appear in several
// places, each with its own caption, enabled state and visibility: Draw_Line, for example, is
// behind Line1, Line2 and Line3. Caption, key text and tips are copied once, so a later change to
// the action does not reach the item. A null ownCaption means the action's caption is used.
QAction* TForm_Main::MakeMenuItem(QMenu* menu, const char* name, QAction* action,
                                  const char* ownCaption)
{
    // The item has no shortcut of its own (the action holds it); the key is
    // only shown beside the caption.
    QString text = ownCaption ? QString::fromUtf8(ownCaption) : action->text();
    // The tab makes the menu draw what follows it in the shortcut column. File_New with the
    // caption "&New..." and the key Ctrl+N gives "&New...", a tab, then the key as the platform
    // writes it; File_SaveAs has no key, so its caption is used unchanged.
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    auto* item = new QAction(text, menu);
    // The two maps record the link in both directions. This one leads from the item to its
    // command, for CollectSetupReaders. The next leads from the command to every item or button
    // that offers it, for CommandOffered. Both hold plain pointers, so an item must not be deleted
    // while it is still entered in them.
    menuItemActions_.emplace(item, action);
    actionDoors_.emplace(action, item);
    item->setObjectName(QString::fromUtf8(name));
    item->setToolTip(action->toolTip());
    item->setStatusTip(action->statusTip());
    menu->addAction(item);
    // Choosing the item does no work of its own and only passes the choice on to the shared
    // action. Qt has already flipped a checkable item's mark by the time this signal arrives, so
    // flipping it again restores the earlier state.
    connect(item, &QAction::triggered, action, [item, action] {
        // A check mark is the program's flag, not the user's: choosing a
        // checkable item leaves it as it was.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        // Leads to RunCommand through the connection made in MakeAction. Where the action itself
        // is checkable, as Simulate_RunALL is, this trigger also flips the action's own mark,
        // which is separate from the item's.
        action->trigger();
    });
    return item;
}

// Makes an item that is itself the command, with no shared action behind it. It is entered in
// neither menuItemActions_ nor actionDoors_, so RunCommand and setupReaders_ deal with the item's
// own pointer, and CommandOffered answers false for it even while it is enabled.
QAction* TForm_Main::MakePlainItem(QMenu* menu, const char* name, const char* caption,
                                   Handler handler)
{
    auto* item = new QAction(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromUtf8(name));
    menu->addAction(item);
    // Draw3 is made with a null handler. Without this test, choosing it would make RunCommand call
    // through a null member pointer.
    if (handler)
        connect(item, &QAction::triggered, this,
                [this, item, handler] { RunCommand(item, handler); });
    return item;
}

// Makes a tool button that triggers a shared action. The button is not bound with
// setDefaultAction, so it keeps its own short text and its own enabled state, and disabling the
// action does not grey the button, nor the other way round. Code that offers or withdraws a
// command has to set the button as well as the menu items.
QToolButton* TForm_Main::MakeActionButton(QToolBar* bar, const char* name, QAction* action,
                                          const char* text)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(QString::fromUtf8(text));
    // The fallback removes the '&' marks because a tool tip would show them as characters instead
    // of underlining a letter.
    button->setToolTip(action->toolTip().isEmpty() ? PlainCaption(action->text())
                                                   : action->toolTip());
    button->setAutoRaise(true);
    bar->addWidget(button);
    // Registering the button as a door lets CommandOffered count it. A command whose menu items
    // are all disabled still counts as offered while its button is enabled.
    actionDoors_.emplace(action, button);
    connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
    return button;
}

// Makes a button that stays down to show a mode of the mouse. It has no action behind it: it is
// not entered in actionDoors_, does not pass through RunCommand, and gets no click connection
// here. BuildToolBar puts these buttons in one group so that they exclude each other.
QToolButton* TForm_Main::MakeModeButton(QToolBar* bar, const char* name, const char* hint,
                                        const char* text)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(hint));
    // An exclusive button group can only work on checkable buttons; a plain one would spring back
    // after the click.
    button->setCheckable(true);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

// Tells whether at least one menu item or tool button of the command is enabled. The enabled state
// of the action itself plays no part, because items and buttons are switched separately from it. A
// command with no registered door, such as a plain item or one reached only by its key, gives
// false.
bool TForm_Main::CommandOffered(QAction* action) const
{
    // One action may have several entries, so the whole range has to be searched. For an unknown
    // action the range is empty and the loop does not run.
    const auto [first, last] = actionDoors_.equal_range(action);
    for (auto it = first; it != last; ++it) {
        // A door is either a menu item, which is a QAction, or a tool button, which is a QWidget.
        // The casts tell the two apart, and at most one of them succeeds for an entry.
        if (auto* item = qobject_cast<QAction*>(it->second); item && item->isEnabled())
            return true;
        if (auto* button = qobject_cast<QWidget*>(it->second); button && button->isEnabled())
            return true;
    }
    return false;
}

// The common path of the commands made by MakeAction and MakePlainItem. The whole body runs inside
// RunGuarded. A command listed in setupReaders_ first has the Setup page applied and may be
// stopped there; any other goes straight to its handler. The pointer passed in must be the one
// that CollectSetupReaders stored: the shared action, or the plain item itself.
void TForm_Main::RunCommand(QAction* action, Handler handler)
{
    RunGuarded([this, action, handler] {
        // As BuildMenus fills the set, commands that appear only under View or Help are not in it,
        // so turning the view or opening the guide does not depend on a valid Setup page.
        if (!setupReaders_.contains(action)) {
            (this->*handler)(action);
            return;
        }
        // A command starts from what the Setup page shows; a refused page
        // (its field's box shown) starts nothing, nor does a command that
        // the Apply disabled (results dropped: its menu items and tool
        // buttons were usable before and none is now).
        const bool offered = CommandOffered(action);
        // The order matters: the doors are examined before the apply and again after it, because
        // the apply may change them. If they go from enabled to disabled, the command stops. If
        // none was enabled before, as when a key is pressed while the items are grey, offered is
        // false and the second test cannot stop the command, so the handler is reached. Plain
        // items also take that path, having no doors. A refused apply stops the command in either
        // case.
        if (!ApplyForCommand(action) || (offered && !CommandOffered(action))) {
            // The trigger turned a check mark (the chained Run commands' own
            // flag) over; the command that was not run leaves it as it was.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            // Neither the handler nor the counter below has been touched at this point, so there
            // is nothing to undo apart from the check mark.
            return;
        }
        // Counts the settings commands whose handlers are in progress. A counter is used rather
        // than a flag so that a command started from within another does not clear the mark of the
        // outer one: the values go 1, 2, 1, 0. It is raised only after the apply has succeeded, so
        // it does not cover the apply itself.
        ++settingsCommandsRunning_;
        try {
            (this->*handler)(action);
        } catch (...) {
            // A handler that throws must still lower the counter, or it would stay above zero for
            // the rest of the run. The exception is then passed on unchanged to RunGuarded.
            --settingsCommandsRunning_;
            throw;
        }
        // The normal way out. Together with the catch branch, every increment is matched by
        // exactly one decrement.
        --settingsCommandsRunning_;
    });
}

// Creates the shared actions and nothing visible. It has to run before BuildMenus and
// BuildToolBar, since MakeMenuItem and MakeActionButton dereference the action pointers at once to
// copy their texts. The string arguments are name, caption, hint and shortcut, in that order, and
// the compiler cannot notice if two of them are swapped.
void TForm_Main::BuildActions()
{
    File_New = MakeAction("File_New", "&New...", "New", "Ctrl+N", &TForm_Main::File_NewExecute);
    File_Open =
        MakeAction("File_Open", "&Open...", "Open", "Ctrl+O", &TForm_Main::File_OpenExecute);
    File_Save = MakeAction("File_Save", "&Save", "Save", "Ctrl+S", &TForm_Main::File_SaveExecute);
    File_SaveAs = MakeAction("File_SaveAs", "Save &As...", "Save file as", "",
                             &TForm_Main::File_SaveAsExecute);
    File_ImportWiresVELMOR =
        MakeAction("File_ImportWiresVELMOR", "VELMOR Format...", "Import VELMOR Wires", "",
                   &TForm_Main::File_ImportWiresVELMORExecute);
    File_ImportWiresNEC = MakeAction("File_ImportWiresNEC", "NEC Format...", "Import NEC Wires", "",
                                     &TForm_Main::File_ImportWiresNECExecute);
    File_ImportWiresDXF = MakeAction("File_ImportWiresDXF", "DXF Format...", "Import DXF Wires", "",
                                     &TForm_Main::File_ImportWiresDXFExecute);
    File_ImportWiresMM = MakeAction("File_ImportWiresMM", "MM Format...", "Import MM Wires", "",
                                    &TForm_Main::File_ImportWiresMMExecute);
    File_ImportWiresEZ = MakeAction("File_ImportWiresEZ", "EZ Format...", "Import EZ Wires", "",
                                    &TForm_Main::File_ImportWiresEZExecute);
    File_ExportWires = MakeAction("File_ExportWires", "Export Wires...", "Export Wires", "",
                                  &TForm_Main::File_ExportWiresExecute);
    File_CopyWorkspace = MakeAction("File_CopyWorkspace", "&Copy Workspace", "Copy Workspace", "",
                                    &TForm_Main::File_CopyWorkspaceExecute);
    File_Print =
        MakeAction("File_Print", "&Print...", "Print", "Ctrl+P", &TForm_Main::File_PrintExecute);
    File_Exit =
        MakeAction("File_Exit", "E&xit", "Exit VELMOR", "Ctrl+Q", &TForm_Main::File_ExitExecute);
    Edit_Undo = MakeAction("Edit_Undo", "Undo", "Undo", "Ctrl+Z", &TForm_Main::Edit_UndoExecute);
    // Trailing blanks in a caption, here and in Edit_Modify, are kept: MakeMenuItem copies the
    // text as it stands, so they appear in the menu items too, before the tab where there is a
    // key.
    Edit_SourceLoad = MakeAction("Edit_SourceLoad", "Source / Load / TL ", "Source / Load / TL ",
                                 "", &TForm_Main::Edit_SourceLoadExecute);
    Edit_Modify = MakeAction("Edit_Modify", "Modify          ", "Modify", "Ctrl+M",
                             &TForm_Main::Edit_ModifyExecute);
    Edit_WireColor = MakeAction("Edit_WireColor", "Wire Color", "Wire color", "",
                                &TForm_Main::Edit_WireColorExecute);
    Edit_Delete =
        MakeAction("Edit_Delete", "Delete", "Delete", "Ctrl+Del", &TForm_Main::Edit_DeleteExecute);
    Edit_CopyStart = MakeAction("Edit_CopyStart", "Copy Start Point", "Copy Start Point", "",
                                &TForm_Main::Edit_CopyStartExecute);
    Edit_CopyEnd = MakeAction("Edit_CopyEnd", "Copy End Point", "Copy End Point", "",
                              &TForm_Main::Edit_CopyEndExecute);
    Edit_StartToGND = MakeAction("Edit_StartToGND", "Start Point to GND", "Start Point to GND", "",
                                 &TForm_Main::Edit_StartToGNDExecute);
    Edit_EndToGND = MakeAction("Edit_EndToGND", "End Point to GND", "End Point to GND", "",
                               &TForm_Main::Edit_EndToGNDExecute);
    Edit_Copy = MakeAction("Edit_Copy", "Copy Wires...", "", "", &TForm_Main::Edit_CopyExecute);
    Edit_Move =
        MakeAction("Edit_Move", "Move Wires...", "Move Wires", "", &TForm_Main::Edit_MoveExecute);
    Edit_Rotate = MakeAction("Edit_Rotate", "Rotate Wires...", "Rotate Wires", "",
                             &TForm_Main::Edit_RotateExecute);
    Edit_Scale = MakeAction("Edit_Scale", "Scale Wires...", "Scale Wires", "",
                            &TForm_Main::Edit_ScaleExecute);
    Edit_Stack = MakeAction("Edit_Stack", "Stack Wires...", "", "", &TForm_Main::Edit_StackExecute);
    Draw_Line = MakeAction("Draw_Line", "Line", "Draw Line", "", &TForm_Main::Draw_LineExecute);
    Draw_Arc = MakeAction("Draw_Arc", "Arc", "Draw Arc", "", &TForm_Main::Draw_ArcExecute);
    Draw_Circle =
        MakeAction("Draw_Circle", "Circle", "Draw Circle", "", &TForm_Main::Draw_CircleExecute);
    Draw_Helix =
        MakeAction("Draw_Helix", "Helix", "Draw Helix", "", &TForm_Main::Draw_HelixExecute);
    Draw_Quadratic = MakeAction("Draw_Quadratic", "Quadratic", "Draw Quadratic", "",
                                &TForm_Main::Draw_QuadraticExecute);
    Draw_Archspiral = MakeAction("Draw_Archspiral", "Archimedean Spiral", "Draw Archimedean Spiral",
                                 "", &TForm_Main::Draw_ArchspiralExecute);
    Draw_Logspiral = MakeAction("Draw_Logspiral", "Logarithmic Spiral", "Draw Logarithmic Spiral",
                                "", &TForm_Main::Draw_LogspiralExecute);
    Draw_Patch =
        MakeAction("Draw_Patch", "Patch", "Draw Patch", "", &TForm_Main::Draw_PatchExecute);
    Draw_Plate =
        MakeAction("Draw_Plate", "Plate", "Draw Plate", "", &TForm_Main::Draw_PlateExecute);
    Draw_Disc = MakeAction("Draw_Disc", "Disc", "Draw Disc", "", &TForm_Main::Draw_DiscExecute);
    Draw_FlatRing = MakeAction("Draw_FlatRing", "Flat Ring", "Draw Flat Ring", "",
                               &TForm_Main::Draw_FlatRingExecute);
    Draw_Cone = MakeAction("Draw_Cone", "Cone", "Draw Cone", "", &TForm_Main::Draw_ConeExecute);
    Draw_TruncCone = MakeAction("Draw_TruncCone", "Truncated Cone", "Draw Truncated Cone", "",
                                &TForm_Main::Draw_TruncConeExecute);
    Draw_Cylinder = MakeAction("Draw_Cylinder", "Cylinder", "Draw Cylinder", "",
                               &TForm_Main::Draw_CylinderExecute);
    Draw_Sphere =
        MakeAction("Draw_Sphere", "Sphere", "Draw Sphere", "", &TForm_Main::Draw_SphereExecute);
    Draw_Paraboloid = MakeAction("Draw_Paraboloid", "Paraboloid", "Draw Paraboloid", "",
                                 &TForm_Main::Draw_ParaboloidExecute);
    // The tapered shapes reuse the captions of the plain ones, so "Line" names two different
    // commands. They are told apart by object name, hint and handler, and in the menus by the
    // submenu that holds them.
    Draw_TaperLine = MakeAction("Draw_TaperLine", "Line", "Draw Tapered Line", "",
                                &TForm_Main::Draw_TaperLineExecute);
    Draw_TaperArc = MakeAction("Draw_TaperArc", "Arc", "Draw Tapered Arc", "",
                               &TForm_Main::Draw_TaperArcExecute);
    Draw_TaperCircle = MakeAction("Draw_TaperCircle", "Circle", "Draw Tapered Circle", "",
                                  &TForm_Main::Draw_TaperCircleExecute);
    Draw_TaperHelix = MakeAction("Draw_TaperHelix", "Helix", "Draw Tapered Helix", "",
                                 &TForm_Main::Draw_TaperHelixExecute);
    Draw_TaperQuadratic = MakeAction("Draw_TaperQuadratic", "Quadratic", "Draw Tapered Quadratic",
                                     "", &TForm_Main::Draw_TaperQuadraticExecute);
    Draw_TaperArchSpiral =
        MakeAction("Draw_TaperArchSpiral", "Archimedean Spiral", "Draw Tapered Arch. Spiral", "",
                   &TForm_Main::Draw_TaperArchSpiralExecute);
    Draw_TaperLogSpiral =
        MakeAction("Draw_TaperLogSpiral", "Logarithmic Spiral", "Draw Tapered Log. Spiral", "",
                   &TForm_Main::Draw_TaperLogSpiralExecute);
    Draw_TabularInput = MakeAction("Draw_TabularInput", "Tabular Input", "Tabular Input of Wires",
                                   "Ctrl+T", &TForm_Main::Draw_TabularInputExecute);
    Draw_TransLines = MakeAction("Draw_TransLines", "Transmission Lines", "Transmission Lines",
                                 "Ctrl+L", &TForm_Main::Draw_TransLinesExecute);
    View_WireProperties = MakeAction("View_WireProperties", "Wire Properties...", "Wire Properties",
                                     "", &TForm_Main::View_WirePropertiesExecute);
    View_ProjectDetails = MakeAction("View_ProjectDetails", "Project Details...", "Project Details",
                                     "", &TForm_Main::View_ProjectDetailsExecute);
    View_ZoomIn =
        MakeAction("View_ZoomIn", "Zoom In", "Zoom In", "Ctrl+I", &TForm_Main::View_ZoomInExecute);
    View_ZoomOut = MakeAction("View_ZoomOut", "Zoom Out", "Zoom Out", "Ctrl+K",
                              &TForm_Main::View_ZoomOutExecute);
    View_ResetZoomScale = MakeAction("View_ResetZoomScale", "Reset Zoom Scale", "Reset Zoom Scale",
                                     "", &TForm_Main::View_ResetZoomScaleExecute);
    View_Axes = MakeAction("View_Axes", "Axes...", "Axes", "Ctrl+A", &TForm_Main::View_AxesExecute);
    View_XYPlane =
        MakeAction("View_XYPlane", "X-Y Plane", "X-Y Plane", "", &TForm_Main::View_XYPlaneExecute);
    View_YZPlane =
        MakeAction("View_YZPlane", "Y-Z Plane", "Y-Z Plane", "", &TForm_Main::View_YZPlaneExecute);
    View_ZXPlane =
        MakeAction("View_ZXPlane", "Z-X Plane", "Z-X Plane", "", &TForm_Main::View_ZXPlaneExecute);
    View_Center =
        MakeAction("View_Center", "Center", "Center", "", &TForm_Main::View_CenterExecute);
    View_Home = MakeAction("View_Home", "Initial View", "Initial View", "Home",
                           &TForm_Main::View_HomeExecute);
    View_DrawPanel = MakeAction("View_DrawPanel", "Drawing Panel", "Drawing Panel", "",
                                &TForm_Main::View_DrawPanelExecute);
    // The six rotations, Switch Axes, the two Select commands and Unselect get neither a menu item
    // nor a tool button from the functions below. Their keys work because MakeAction adds each
    // action to the window itself; an action that sits on no widget would not answer its shortcut.
    View_RotateXplus = MakeAction("View_RotateXplus", "Rotate X+", "Rotate X+", "F1",
                                  &TForm_Main::View_RotateXplusExecute);
    View_RotateXminus = MakeAction("View_RotateXminus", "Rotate X-", "Rotate X-", "F2",
                                   &TForm_Main::View_RotateXminusExecute);
    View_RotateYplus = MakeAction("View_RotateYplus", "Rotate Y+", "Rotate Y+", "F3",
                                  &TForm_Main::View_RotateYplusExecute);
    View_RotateYminus = MakeAction("View_RotateYminus", "Rotate Y-", "Rotate Y-", "F4",
                                   &TForm_Main::View_RotateYminusExecute);
    View_RotateZplus = MakeAction("View_RotateZplus", "Rotate Z+", "Rotate Z+", "F5",
                                  &TForm_Main::View_RotateZplusExecute);
    View_RotateZminus = MakeAction("View_RotateZminus", "Rotate Z-", "Rotate Z-", "F6",
                                   &TForm_Main::View_RotateZminusExecute);
    View_SwitchAxes = MakeAction("View_SwitchAxes", "Switch Axes", "Switch Axes", "F7",
                                 &TForm_Main::View_SwitchAxesExecute);
    View_SelectRight = MakeAction("View_SelectRight", "Select Right", "Select Right", "F9",
                                  &TForm_Main::View_SelectRightExecute);
    View_SelectLeft = MakeAction("View_SelectLeft", "Select Left", "Select Left", "F8",
                                 &TForm_Main::View_SelectLeftExecute);
    View_Unselect = MakeAction("View_Unselect", "Unselect", "Unselect", "Esc",
                               &TForm_Main::View_UnselectExecute);
    Tools_Chart3d =
        MakeAction("Tools_Chart3d", "&3D Chart", "3D Chart", "", &TForm_Main::Tools_Chart3dExecute);
    Tools_PolarChart = MakeAction("Tools_PolarChart", "Polar &Chart", "Polar Chart", "",
                                  &TForm_Main::Tools_PolarChartExecute);
    Tools_RectangularChart =
        MakeAction("Tools_RectangularChart", "&Rectangular Chart", "Rectangular Chart", "",
                   &TForm_Main::Tools_RectangularChartExecute);
    Tools_SmithChart = MakeAction("Tools_SmithChart", "&Smith Chart", "Smith Chart", "",
                                  &TForm_Main::Tools_SmithChartExecute);
    Tools_CheckIndividualWires =
        MakeAction("Tools_CheckIndividualWires", "Check Individual Wires", "Check Individual Wires",
                   "", &TForm_Main::Tools_CheckIndividualWiresExecute);
    Tools_CheckWireSpacing =
        MakeAction("Tools_CheckWireSpacing", "Check Wire Spacing", "Check Wire Spacing", "",
                   &TForm_Main::Tools_CheckWireSpacingExecute);
    Tools_DeleteDuplicateWires =
        MakeAction("Tools_DeleteDuplicateWires", "Delete Duplicate Wires", "Delete Duplicate Wires",
                   "", &TForm_Main::Tools_DeleteDuplicateWiresExecute);
    Tools_Calculator = MakeAction("Tools_Calculator", "Calculator", "Calculator", "",
                                  &TForm_Main::Tools_CalculatorExecute);
    Tools_Preferences = MakeAction("Tools_Preferences", "Preferences...", "Preferences", "",
                                   &TForm_Main::Tools_PreferencesExecute);
    // This command and the two that follow are made checkable at the end of BuildMenus. From then
    // on every trigger flips their mark before RunCommand is called, and RunCommand flips it back
    // when the command is not run.
    Simulate_RunALL = MakeAction("Simulate_RunALL", "Run ALL", "Run ALL", "F10",
                                 &TForm_Main::Simulate_RunALLExecute);
    Simulate_RunCurrentsFarField = MakeAction(
        "Simulate_RunCurrentsFarField", "Run Currents and Far-Field", "Run Currents and Far-Field",
        "F11", &TForm_Main::Simulate_RunCurrentsFarFieldExecute);
    Simulate_RunCurrentsNearField = MakeAction(
        "Simulate_RunCurrentsNearField", "Run Currents and Near-Field",
        "Run Currents and Near-Field", "F12", &TForm_Main::Simulate_RunCurrentsNearFieldExecute);
    Simulate_RunCurrents = MakeAction("Simulate_RunCurrents", "&Run Currents", "Run Currents",
                                      "Ctrl+R", &TForm_Main::Simulate_RunCurrentsExecute);
    Simulate_RunFarField = MakeAction("Simulate_RunFarField", "Run &Far-Field", "Run Far-Field", "",
                                      &TForm_Main::Simulate_RunFarFieldExecute);
    Simulate_RunEField = MakeAction("Simulate_RunEField", "Run Near &E-Field", "Run Near E-Field",
                                    "", &TForm_Main::Simulate_RunEFieldExecute);
    Simulate_RunHField = MakeAction("Simulate_RunHField", "Run Near &H-Field", "Run Near H-Field",
                                    "", &TForm_Main::Simulate_RunHFieldExecute);
    Simulate_RunBulk = MakeAction("Simulate_RunBulk", "Run Bulk Simulation", "Run Bulk Simulation",
                                  "", &TForm_Main::Simulate_RunBulkExecute);
    Res_CurrentDistribution =
        MakeAction("Res_CurrentDistribution", "Plot Current Distribution",
                   "Plot Current Distribution", "", &TForm_Main::Res_CurrentDistributionExecute);
    Res_PlotCurrents = MakeAction("Res_PlotCurrents", "Plot Currents", "Plot Currents", "",
                                  &TForm_Main::Res_PlotCurrentsExecute);
    Res_ListCurrents = MakeAction("Res_ListCurrents", "List Currents...", "List Currents", "",
                                  &TForm_Main::Res_ListCurrentsExecute);
    Res_ListZin = MakeAction("Res_ListZin", "List Input Impedances", "List Input Impedances", "",
                             &TForm_Main::Res_ListZinExecute);
    Res_FarField3D = MakeAction("Res_FarField3D", "3D Plot", "Far-Field 3D Plot", "",
                                &TForm_Main::Res_FarField3DExecute);
    Res_FarFieldPolar1 =
        MakeAction("Res_FarFieldPolar1", "Polar Plot 1 Slice", "Far-Field Polar 1 Slice", "",
                   &TForm_Main::Res_FarFieldPolar1Execute);
    Res_FarFieldPolar2 =
        MakeAction("Res_FarFieldPolar2", "Polar Plot 2 Slices", "Far-Field Polar 2 Slices", "",
                   &TForm_Main::Res_FarFieldPolar2Execute);
    // The caption is not the one shown in the Results menu, because FarField2DRect1 is given a
    // caption of its own.
    Res_FarFieldRect = MakeAction("Res_FarFieldRect", "Rectangular Plot   ", "Far-Field 2D Plot",
                                  "", &TForm_Main::Res_FarFieldRectExecute);
    Res_PlotFarFieldSpectrum =
        MakeAction("Res_PlotFarFieldSpectrum", "Plot Far-Field Spectrum", "Plot Far-Field Spectrum",
                   "", &TForm_Main::Res_PlotFarFieldSpectrumExecute);
    Res_ListFarFieldPattern =
        MakeAction("Res_ListFarFieldPattern", "List Far-Field Pattern...", "List Far-Field Pattern",
                   "", &TForm_Main::Res_ListFarFieldPatternExecute);
    Res_ListFarFieldSpectrum =
        MakeAction("Res_ListFarFieldSpectrum", "List Far-Field Spectrum...",
                   "List Far-Field Spectrum", "", &TForm_Main::Res_ListFarFieldSpectrumExecute);
    Res_ListPowers = MakeAction("Res_ListPowers", "Power Budget/RCS...", "Power Budget/RCS...", "",
                                &TForm_Main::Res_ListPowersExecute);
    Res_PlotE3D = MakeAction("Res_PlotE3D", "3D Plot", "Plot Near E-Field 3D", "",
                             &TForm_Main::Res_PlotE3DExecute);
    Res_PlotE2D = MakeAction("Res_PlotE2D", "2D Plot", "Plot Near E-Field 2D", "",
                             &TForm_Main::Res_PlotE2DExecute);
    Res_PlotESpectrum =
        MakeAction("Res_PlotESpectrum", "Plot Near E-Field Spectrum", "Plot Near E-Field Spectrum",
                   "", &TForm_Main::Res_PlotESpectrumExecute);
    Res_ListEPattern =
        MakeAction("Res_ListEPattern", "List Near E-Field Pattern...", "List Near E-Field Pattern",
                   "", &TForm_Main::Res_ListEPatternExecute);
    Res_ListESpectrum =
        MakeAction("Res_ListESpectrum", "List Near E-Field Spectrum...",
                   "List Near E-Field Spectrum", "", &TForm_Main::Res_ListESpectrumExecute);
    Res_PlotH3D = MakeAction("Res_PlotH3D", "3D Plot", "Plot Near H-Field 3D", "",
                             &TForm_Main::Res_PlotH3DExecute);
    Res_PlotH2D = MakeAction("Res_PlotH2D", "2D Plot", "Plot Near H-Field 2D", "",
                             &TForm_Main::Res_PlotH2DExecute);
    Res_PlotHSpectrum =
        MakeAction("Res_PlotHSpectrum", "Plot Near H-Field Spectrum", "Plot Near H-Field Spectrum",
                   "", &TForm_Main::Res_PlotHSpectrumExecute);
    Res_ListHPattern =
        MakeAction("Res_ListHPattern", "List Near H-Field Pattern...", "List Near H-Field Pattern",
                   "", &TForm_Main::Res_ListHPatternExecute);
    Res_ListHSpectrum =
        MakeAction("Res_ListHSpectrum", "List Near H-Field Spectrum...",
                   "List Near H-Field Spectrum", "", &TForm_Main::Res_ListHSpectrumExecute);
    Res_ExportResults = MakeAction("Res_ExportResults", "Export Results", "Export Results", "",
                                   &TForm_Main::Res_ExportResultsExecute);
    Res_ListResults = MakeAction("Res_ListResults", "List Results", "List Results", "",
                                 &TForm_Main::Res_ListResultsExecute);
    Help_UsersGuide = MakeAction("Help_UsersGuide", "User Guide", "User Guide", "",
                                 &TForm_Main::Help_UsersGuideExecute);
    Help_URL = MakeAction("Help_URL", "VELMOR Home Page", "VELMOR Home Page", "",
                          &TForm_Main::Help_URLExecute);
    Help_KB =
        MakeAction("Help_KB", "Knowledge Base", "Knowledge Base", "", &TForm_Main::Help_KBExecute);
    Help_Email = MakeAction("Help_Email", "Email to Tech Support", "Email to Tech Support", "",
                            &TForm_Main::Help_EmailExecute);
    Help_CheckUpdates = MakeAction("Help_CheckUpdates", "Check for Updates", "Check for Updates",
                                   "", &TForm_Main::Help_CheckUpdatesExecute);
    Help_About = MakeAction("Help_About", "About VELMOR...", "About VELMOR", "",
                            &TForm_Main::Help_AboutExecute);
    // The four Action_ commands are put in no menu, so CollectSetupReaders does not pick them up
    // and RunCommand calls their handlers directly. For Action_Apply this also keeps the page from
    // being applied once by RunCommand and again by the command.
    Action_Apply =
        MakeAction("Action_Apply", "Apply", "Apply", "", &TForm_Main::Action_ApplyExecute);
    Action_CalculateWavelength =
        MakeAction("Action_CalculateWavelength", "Calculate Wavelength", "Calculate Wavelength", "",
                   &TForm_Main::Action_CalculateWavelengthExecute);
    Action_TunerCalculate =
        MakeAction("Action_TunerCalculate", "Calculate Tuner", "Calculate Tuner", "",
                   &TForm_Main::Action_TunerCalculateExecute);
    Action_LineCalculate = MakeAction("Action_LineCalculate", "Calculate Line", "Calculate Line",
                                      "", &TForm_Main::Action_LineCalculateExecute);
}

// Builds the menu bar, then the set of commands that need the Setup page, then the handlers for
// opening menus, then the workspace pop-up, and last the starting state of the items. BuildActions
// must have run. It is meant to run once per window: the items are appended, so a second call
// would add every one of them again.
void TForm_Main::BuildMenus()
{
    // QMainWindow creates its menu bar at the first call of menuBar() and owns it.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MakeMenu(MainMenu1, "File1", " File ");
    New1 = MakeMenuItem(File1, "New1", File_New);
    Open1 = MakeMenuItem(File1, "Open1", File_Open);
    Save1 = MakeMenuItem(File1, "Save1", File_Save);
    SaveAs1 = MakeMenuItem(File1, "SaveAs1", File_SaveAs);
    File1->addSeparator();
    // The submenu is entered in File1 before it has any items. That does no harm, since
    // CollectSetupReaders reads the menus only after all of them are filled.
    ImportWires1 = MakeSubMenu(File1, "ImportWires1", "Import Wires");
    ImportWiresVELMOR1 = MakeMenuItem(ImportWires1, "ImportWiresVELMOR1", File_ImportWiresVELMOR);
    ImportWiresNEC1 = MakeMenuItem(ImportWires1, "ImportWiresNEC1", File_ImportWiresNEC);
    ImportWiresDXF1 = MakeMenuItem(ImportWires1, "ImportWiresDXF1", File_ImportWiresDXF);
    ImportWiresMM1 = MakeMenuItem(ImportWires1, "ImportWiresMM1", File_ImportWiresMM);
    ImportWiresEZ1 = MakeMenuItem(ImportWires1, "ImportWiresEZ1", File_ImportWiresEZ);
    ExportWires1 = MakeMenuItem(File1, "ExportWires1", File_ExportWires);
    File1->addSeparator();
    CopyWorkspace1 = MakeMenuItem(File1, "CopyWorkspace1", File_CopyWorkspace);
    Print1 = MakeMenuItem(File1, "Print1", File_Print);
    File1->addSeparator();
    // The ten recent entries start with an empty caption and are hidden at the end of this
    // function. Each has its own handler and no shared action. Being in File1, they are still
    // collected into setupReaders_, under their own pointers.
    File_Recently0 = MakePlainItem(File1, "File_Recently0", "", &TForm_Main::File_Recently0Click);
    File_Recently1 = MakePlainItem(File1, "File_Recently1", "", &TForm_Main::File_Recently1Click);
    File_Recently2 = MakePlainItem(File1, "File_Recently2", "", &TForm_Main::File_Recently2Click);
    File_Recently3 = MakePlainItem(File1, "File_Recently3", "", &TForm_Main::File_Recently3Click);
    File_Recently4 = MakePlainItem(File1, "File_Recently4", "", &TForm_Main::File_Recently4Click);
    File_Recently5 = MakePlainItem(File1, "File_Recently5", "", &TForm_Main::File_Recently5Click);
    File_Recently6 = MakePlainItem(File1, "File_Recently6", "", &TForm_Main::File_Recently6Click);
    File_Recently7 = MakePlainItem(File1, "File_Recently7", "", &TForm_Main::File_Recently7Click);
    File_Recently8 = MakePlainItem(File1, "File_Recently8", "", &TForm_Main::File_Recently8Click);
    File_Recently9 = MakePlainItem(File1, "File_Recently9", "", &TForm_Main::File_Recently9Click);
    File1->addSeparator();
    File_EmptyRecentFiles = MakePlainItem(File1, "File_EmptyRecentFiles", "Empty Recent Files List",
                                          &TForm_Main::File_EmptyRecentFilesClick);
    File1->addSeparator();
    Exit1 = MakeMenuItem(File1, "Exit1", File_Exit);
    Edit1 = MakeMenu(MainMenu1, "Edit1", " Edit ");
    Undo1 = MakeMenuItem(Edit1, "Undo1", Edit_Undo);
    Edit1->addSeparator();
    SourceLoad1 = MakeMenuItem(Edit1, "SourceLoad1", Edit_SourceLoad);
    Modify1 = MakeMenuItem(Edit1, "Modify1", Edit_Modify);
    WireColor1 = MakeMenuItem(Edit1, "WireColor1", Edit_WireColor);
    Delete1 = MakeMenuItem(Edit1, "Delete1", Edit_Delete);
    Edit1->addSeparator();
    CopyStart1 = MakeMenuItem(Edit1, "CopyStart1", Edit_CopyStart);
    CopyEnd1 = MakeMenuItem(Edit1, "CopyEnd1", Edit_CopyEnd);
    StartToGND1 = MakeMenuItem(Edit1, "StartToGND1", Edit_StartToGND);
    EndToGND1 = MakeMenuItem(Edit1, "EndToGND1", Edit_EndToGND);
    Edit1->addSeparator();
    CopyWires1 = MakeMenuItem(Edit1, "CopyWires1", Edit_Copy);
    MoveWires1 = MakeMenuItem(Edit1, "MoveWires1", Edit_Move);
    RotateWires1 = MakeMenuItem(Edit1, "RotateWires1", Edit_Rotate);
    ScaleWires1 = MakeMenuItem(Edit1, "ScaleWires1", Edit_Scale);
    StackWires1 = MakeMenuItem(Edit1, "StackWires1", Edit_Stack);
    Edit1->addSeparator();
    Draw1 = MakeMenu(MainMenu1, "Draw1", " Draw ");
    Line1 = MakeMenuItem(Draw1, "Line1", Draw_Line);
    Arc1 = MakeMenuItem(Draw1, "Arc1", Draw_Arc);
    Circle1 = MakeMenuItem(Draw1, "Circle1", Draw_Circle);
    Helix1 = MakeMenuItem(Draw1, "Helix1", Draw_Helix);
    Quadratic1 = MakeMenuItem(Draw1, "Quadratic1", Draw_Quadratic);
    Archspiral1 = MakeMenuItem(Draw1, "Archspiral1", Draw_Archspiral);
    Logspiral1 = MakeMenuItem(Draw1, "Logspiral1", Draw_Logspiral);
    Draw1->addSeparator();
    WireGridSurface1 = MakeSubMenu(Draw1, "WireGridSurface1", "Wire Grid / Solid Surface");
    Patch1 = MakeMenuItem(WireGridSurface1, "Patch1", Draw_Patch);
    Plate1 = MakeMenuItem(WireGridSurface1, "Plate1", Draw_Plate);
    Disc1 = MakeMenuItem(WireGridSurface1, "Disc1", Draw_Disc);
    FlatRing1 = MakeMenuItem(WireGridSurface1, "FlatRing1", Draw_FlatRing);
    Cone1 = MakeMenuItem(WireGridSurface1, "Cone1", Draw_Cone);
    TruncCone1 = MakeMenuItem(WireGridSurface1, "TruncCone1", Draw_TruncCone);
    Cylinder1 = MakeMenuItem(WireGridSurface1, "Cylinder1", Draw_Cylinder);
    Sphere1 = MakeMenuItem(WireGridSurface1, "Sphere1", Draw_Sphere);
    Paraboloid1 = MakeMenuItem(WireGridSurface1, "Paraboloid1", Draw_Paraboloid);
    TaperedWire1 = MakeSubMenu(Draw1, "TaperedWire1", "&Tapered Wire");
    TaperLine1 = MakeMenuItem(TaperedWire1, "TaperLine1", Draw_TaperLine);
    TaperArc1 = MakeMenuItem(TaperedWire1, "TaperArc1", Draw_TaperArc);
    TaperCircle1 = MakeMenuItem(TaperedWire1, "TaperCircle1", Draw_TaperCircle);
    TaperHelix1 = MakeMenuItem(TaperedWire1, "TaperHelix1", Draw_TaperHelix);
    TaperQuadratic1 = MakeMenuItem(TaperedWire1, "TaperQuadratic1", Draw_TaperQuadratic);
    TaperArchSpiral1 = MakeMenuItem(TaperedWire1, "TaperArchSpiral1", Draw_TaperArchSpiral);
    TaperLogSpiral1 = MakeMenuItem(TaperedWire1, "TaperLogSpiral1", Draw_TaperLogSpiral);
    TabularInput1 = MakeMenuItem(Draw1, "TabularInput1", Draw_TabularInput);
    TransLines1 = MakeMenuItem(Draw1, "TransLines1", Draw_TransLines);
    // View1 and Help1 are left out of the list given to CollectSetupReaders below. An action
    // placed only in one of them runs without applying the Setup page; placing the same action in
    // a collected menu as well would change that for all its items, buttons and keys.
    View1 = MakeMenu(MainMenu1, "View1", " View ");
    WireProperties1 = MakeMenuItem(View1, "WireProperties1", View_WireProperties);
    ProjectDetails1 = MakeMenuItem(View1, "ProjectDetails1", View_ProjectDetails);
    View1->addSeparator();
    ZoomIn1 = MakeMenuItem(View1, "ZoomIn1", View_ZoomIn);
    ZoomOut1 = MakeMenuItem(View1, "ZoomOut1", View_ZoomOut);
    ResetZoomScale1 = MakeMenuItem(View1, "ResetZoomScale1", View_ResetZoomScale);
    Axes1 = MakeMenuItem(View1, "Axes1", View_Axes);
    View1->addSeparator();
    XYPlane1 = MakeMenuItem(View1, "XYPlane1", View_XYPlane);
    YZPlane1 = MakeMenuItem(View1, "YZPlane1", View_YZPlane);
    ZXPlane1 = MakeMenuItem(View1, "ZXPlane1", View_ZXPlane);
    Center1 = MakeMenuItem(View1, "Center1", View_Center);
    InitialView1 = MakeMenuItem(View1, "InitialView1", View_Home);
    View1->addSeparator();
    DrawingPanel1 = MakeMenuItem(View1, "DrawingPanel1", View_DrawPanel);
    Tools1 = MakeMenu(MainMenu1, "Tools1", " Tools ");
    Chart3D1 = MakeMenuItem(Tools1, "Chart3D1", Tools_Chart3d);
    PolarChart1 = MakeMenuItem(Tools1, "PolarChart1", Tools_PolarChart);
    RectangularChart1 = MakeMenuItem(Tools1, "RectangularChart1", Tools_RectangularChart);
    SmithChart1 = MakeMenuItem(Tools1, "SmithChart1", Tools_SmithChart);
    Tools1->addSeparator();
    CheckIndividualWires1 =
        MakeMenuItem(Tools1, "CheckIndividualWires1", Tools_CheckIndividualWires);
    CheckWireSpacing1 = MakeMenuItem(Tools1, "CheckWireSpacing1", Tools_CheckWireSpacing);
    DeleteDuplicateWires1 =
        MakeMenuItem(Tools1, "DeleteDuplicateWires1", Tools_DeleteDuplicateWires);
    Tools1->addSeparator();
    Calculator1 = MakeMenuItem(Tools1, "Calculator1", Tools_Calculator);
    Preferences1 = MakeMenuItem(Tools1, "Preferences1", Tools_Preferences);
    Simulate1 = MakeMenu(MainMenu1, "Simulate1", " Run ");
    RunALL1 = MakeMenuItem(Simulate1, "RunALL1", Simulate_RunALL);
    RunCurrentsFarField1 =
        MakeMenuItem(Simulate1, "RunCurrentsFarField1", Simulate_RunCurrentsFarField);
    RunCurrentsNearField1 =
        MakeMenuItem(Simulate1, "RunCurrentsNearField1", Simulate_RunCurrentsNearField);
    Simulate1->addSeparator();
    RunCurrents1 = MakeMenuItem(Simulate1, "RunCurrents1", Simulate_RunCurrents);
    RunFarField1 = MakeMenuItem(Simulate1, "RunFarField1", Simulate_RunFarField);
    RunEField1 = MakeMenuItem(Simulate1, "RunEField1", Simulate_RunEField);
    RunHField1 = MakeMenuItem(Simulate1, "RunHField1", Simulate_RunHField);
    Simulate1->addSeparator();
    RunBulkSimulation1 = MakeMenuItem(Simulate1, "RunBulkSimulation1", Simulate_RunBulk);
    Results1 = MakeMenu(MainMenu1, "Results1", " Results ");
    CurrentDistribution1 = MakeMenuItem(Results1, "CurrentDistribution1", Res_CurrentDistribution);
    PlotCurrents1 = MakeMenuItem(Results1, "PlotCurrents1", Res_PlotCurrents);
    ListCurrents1 = MakeMenuItem(Results1, "ListCurrents1", Res_ListCurrents);
    ListInputImpedances1 = MakeMenuItem(Results1, "ListInputImpedances1", Res_ListZin);
    Results1->addSeparator();
    PlotFarFieldPattern1 = MakeSubMenu(Results1, "PlotFarFieldPattern1", "Plot Far-Field Pattern");
    FarField3DPlot1 = MakeMenuItem(PlotFarFieldPattern1, "FarField3DPlot1", Res_FarField3D);
    FarField2DPolar1 = MakeMenuItem(PlotFarFieldPattern1, "FarField2DPolar1", Res_FarFieldPolar1);
    DuzadUded2Slices1 = MakeMenuItem(PlotFarFieldPattern1, "DuzadUded2Slices1", Res_FarFieldPolar2);
    // The own caption replaces the action's "Rectangular Plot" text in this item only. The action
    // has no key, so nothing is appended to it.
    FarField2DRect1 = MakeMenuItem(PlotFarFieldPattern1, "FarField2DRect1", Res_FarFieldRect,
                                   "2D &Rectangular Plot");
    PlotFarFieldSpectrum1 =
        MakeMenuItem(Results1, "PlotFarFieldSpectrum1", Res_PlotFarFieldSpectrum);
    ListFarFieldPattern1 = MakeMenuItem(Results1, "ListFarFieldPattern1", Res_ListFarFieldPattern);
    ListFarFieldSpectrum1 =
        MakeMenuItem(Results1, "ListFarFieldSpectrum1", Res_ListFarFieldSpectrum);
    ListPowers1 = MakeMenuItem(Results1, "ListPowers1", Res_ListPowers);
    Results1->addSeparator();
    PlotEPattern1 = MakeSubMenu(Results1, "PlotEPattern1", "Plot Near E-Field Pattern");
    // The E-field and H-field submenus both show "3D Plot" and "2D Plot". The items ending in 1
    // belong to the E-field commands and those ending in 2 to the H-field ones.
    N3DPlot1 = MakeMenuItem(PlotEPattern1, "N3DPlot1", Res_PlotE3D);
    N2DPlot1 = MakeMenuItem(PlotEPattern1, "N2DPlot1", Res_PlotE2D);
    PlotESpectrum1 = MakeMenuItem(Results1, "PlotESpectrum1", Res_PlotESpectrum);
    ListEPattern1 = MakeMenuItem(Results1, "ListEPattern1", Res_ListEPattern);
    ListESpectrum1 = MakeMenuItem(Results1, "ListESpectrum1", Res_ListESpectrum);
    Results1->addSeparator();
    PlotHPattern1 = MakeSubMenu(Results1, "PlotHPattern1", "Plot Near H-Field Pattern");
    N3DPlot2 = MakeMenuItem(PlotHPattern1, "N3DPlot2", Res_PlotH3D);
    N2DPlot2 = MakeMenuItem(PlotHPattern1, "N2DPlot2", Res_PlotH2D);
    PlotHSpectrum1 = MakeMenuItem(Results1, "PlotHSpectrum1", Res_PlotHSpectrum);
    ListHPattern1 = MakeMenuItem(Results1, "ListHPattern1", Res_ListHPattern);
    ListHSpectrum1 = MakeMenuItem(Results1, "ListHSpectrum1", Res_ListHSpectrum);
    Help1 = MakeMenu(MainMenu1, "Help1", " Help ");
    UserGuide1 = MakeMenuItem(Help1, "UserGuide1", Help_UsersGuide);
    Help1->addSeparator();
    HomePage1 = MakeMenuItem(Help1, "HomePage1", Help_URL);
    KnowledgeBase1 = MakeMenuItem(Help1, "KnowledgeBase1", Help_KB);
    EmailToTechSupport1 = MakeMenuItem(Help1, "EmailToTechSupport1", Help_Email);
    Help1->addSeparator();
    CheckForUpdates1 = MakeMenuItem(Help1, "CheckForUpdates1", Help_CheckUpdates);
    AboutVELMOR1 = MakeMenuItem(Help1, "AboutVELMOR1", Help_About);

    for (QMenu* menu : {File1, Edit1, Draw1, Tools1, Simulate1, Results1})
        CollectSetupReaders(menu);
    // Export Results has a tool button and no menu item; it writes what the
    // settings' results hold.
    setupReaders_.insert(Res_ExportResults);

    // A menu's opening runs its own handler.
    Route(File1, &QMenu::aboutToShow, &TForm_Main::File1Click);
    // aboutToShow is sent just before a menu appears, so a handler can still change the items the
    // user is about to see. A shortcut or a tool button opens no menu and therefore does not pass
    // through these handlers.
    Route(Edit1, &QMenu::aboutToShow, &TForm_Main::Edit1Click);
    Route(Draw1, &QMenu::aboutToShow, &TForm_Main::Draw1Click);
    Route(Tools1, &QMenu::aboutToShow, &TForm_Main::Tools1Click);
    Route(Simulate1, &QMenu::aboutToShow, &TForm_Main::Simulate1Click);
    Route(Results1, &QMenu::aboutToShow, &TForm_Main::Results1Click);

    // The pop-up is filled after the sets are collected and is not walked itself. That makes no
    // difference to its Edit, Draw and Results commands, because the set holds the shared actions
    // and those were found through the menu bar. View_WireProperties stays outside the set from
    // here as well.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The pop-up owns the filter, so the pointer need not be kept. MainMenu1 must already be set,
    // since the filter looks up the titles in it.
    new PopupOutsidePress(PopupMenu1, MainMenu1);
    // A second item for an action that already has one in the Edit menu. Disabling only one of
    // them leaves the command offered in the sense of CommandOffered; all its items and its tool
    // button have to be disabled before that turns false.
    SourceLoad2 = MakeMenuItem(PopupMenu1, "SourceLoad2", Edit_SourceLoad);
    Modify2 = MakeMenuItem(PopupMenu1, "Modify2", Edit_Modify);
    WireColor2 = MakeMenuItem(PopupMenu1, "WireColor2", Edit_WireColor);
    Delete2 = MakeMenuItem(PopupMenu1, "Delete2", Edit_Delete);
    PopupMenu1->addSeparator();
    CopyStart2 = MakeMenuItem(PopupMenu1, "CopyStart2", Edit_CopyStart);
    CopyEnd2 = MakeMenuItem(PopupMenu1, "CopyEnd2", Edit_CopyEnd);
    StartToGND2 = MakeMenuItem(PopupMenu1, "StartToGND2", Edit_StartToGND);
    EndToGND2 = MakeMenuItem(PopupMenu1, "EndToGND2", Edit_EndToGND);
    PopupMenu1->addSeparator();
    PlotCurrents2 = MakeMenuItem(PopupMenu1, "PlotCurrents2", Res_PlotCurrents);
    ListCurrents2 = MakeMenuItem(PopupMenu1, "ListCurrents2", Res_ListCurrents);
    WireProperties2 = MakeMenuItem(PopupMenu1, "WireProperties2", View_WireProperties);
    // A plain item with no handler: it is connected to nothing here, and choosing it runs no
    // command. It carries the same caption as the submenu Draw2, so the two can be told apart only
    // by name.
    Draw3 = MakePlainItem(PopupMenu1, "Draw3", "Draw", nullptr);
    PopupMenu1->addSeparator();
    Draw2 = MakeSubMenu(PopupMenu1, "Draw2", "Draw");
    Line2 = MakeMenuItem(Draw2, "Line2", Draw_Line);
    Arc2 = MakeMenuItem(Draw2, "Arc2", Draw_Arc);
    Circle2 = MakeMenuItem(Draw2, "Circle2", Draw_Circle);
    Helix2 = MakeMenuItem(Draw2, "Helix2", Draw_Helix);
    Quadratic2 = MakeMenuItem(Draw2, "Quadratic2", Draw_Quadratic);
    Archspiral2 = MakeMenuItem(Draw2, "Archspiral2", Draw_Archspiral);
    Logspiral2 = MakeMenuItem(Draw2, "Logspiral2", Draw_Logspiral);
    // The same seven drawing commands as in Draw2, this time directly in the pop-up. Each of them
    // thus has three doors: one in Draw1, one in Draw2 and one here. Hiding or disabling one set
    // leaves the others as they are.
    Line3 = MakeMenuItem(PopupMenu1, "Line3", Draw_Line);
    Arc3 = MakeMenuItem(PopupMenu1, "Arc3", Draw_Arc);
    Circle3 = MakeMenuItem(PopupMenu1, "Circle3", Draw_Circle);
    Helix3 = MakeMenuItem(PopupMenu1, "Helix3", Draw_Helix);
    Quadratic3 = MakeMenuItem(PopupMenu1, "Quadratic3", Draw_Quadratic);
    Archspiral3 = MakeMenuItem(PopupMenu1, "Archspiral3", Draw_Archspiral);
    Logspiral3 = MakeMenuItem(PopupMenu1, "Logspiral3", Draw_Logspiral);

    // This disables the menu item and not Edit_Undo itself, so Ctrl+Z still reaches the handler
    // while the item is grey. BuildToolBar does the same for the tool button, and until one of the
    // two is enabled CommandOffered gives false for the command.
    Undo1->setEnabled(false);
    // The chain marks of the chained Run commands, set by the program only.
    for (QAction* chain :
         {Simulate_RunALL, Simulate_RunCurrentsFarField, Simulate_RunCurrentsNearField})
        chain->setCheckable(true);
    // The recent-project entries stay hidden until the list names a project.
    for (QAction* recent :
         {File_Recently0, File_Recently1, File_Recently2, File_Recently3, File_Recently4,
          File_Recently5, File_Recently6, File_Recently7, File_Recently8, File_Recently9})
        recent->setVisible(false);
    // This item is hidden along with the ten entries above. It is a plain item too, so its
    // visibility is held by the item alone.
    File_EmptyRecentFiles->setVisible(false);
    // The ground items show only while a ground is set.
    StartToGND1->setVisible(false);
    // These lines cover only the items in the Edit menu; StartToGND2 and EndToGND2 in the pop-up
    // are separate objects with a visibility of their own.
    EndToGND1->setVisible(false);
}

// Adds every command found in a menu and its submenus to setupReaders_, which RunCommand consults.
// It reads the menu as it is at the time of the call, so items added later are not included. A
// command met twice does no harm, as it is stored under the same pointer.
void TForm_Main::CollectSetupReaders(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        // There are three kinds of entry. A submenu is walked in turn and its own entry is not
        // stored: File1 leads into ImportWires1 and so to the five import commands. An item made
        // by MakeMenuItem is replaced by its shared action, so Save1 stores File_Save, the pointer
        // RunCommand will receive from the key and the tool button as well. A remaining item
        // stands for itself, unless it is a separator, which runs nothing.
        if (item->menu() != nullptr)
            CollectSetupReaders(item->menu());
        else if (const auto action = menuItemActions_.find(item); action != menuItemActions_.end())
            setupReaders_.insert(action->second);
        else if (!item->isSeparator())
            setupReaders_.insert(item);  // a plain item: a recent project ...
    }
}

// Fills the standard tool bar from left to right in the order of the calls. It needs the actions
// from BuildActions but none of the menus. The buttons made by MakeActionButton join the menu
// items as doors of their commands, and the mode buttons stay outside that scheme.
void TForm_Main::BuildToolBar()
{
    ToolBar_Standard = addToolBar(QStringLiteral("Standard"));
    // QMainWindow identifies a tool bar by its object name when it saves or restores the window's
    // layout, so the name has to be unique and should stay the same.
    ToolBar_Standard->setObjectName(QStringLiteral("ToolBar_Standard"));
    ToolBar_Standard->setMovable(false);
    ToolButton_New = MakeActionButton(ToolBar_Standard, "ToolButton_New", File_New, "New");
    ToolButton_Open = MakeActionButton(ToolBar_Standard, "ToolButton_Open", File_Open, "Open");
    ToolButton_Save = MakeActionButton(ToolBar_Standard, "ToolButton_Save", File_Save, "Save");
    ToolBar_Standard->addSeparator();
    ToolButton_Undo = MakeActionButton(ToolBar_Standard, "ToolButton_Undo", Edit_Undo, "Undo");
    ToolButton_SourceLoad =
        MakeActionButton(ToolBar_Standard, "ToolButton_SourceLoad", Edit_SourceLoad, "Source/Load");
    ToolButton_Modify =
        MakeActionButton(ToolBar_Standard, "ToolButton_Modify", Edit_Modify, "Modify");
    ToolButton_WireColor =
        MakeActionButton(ToolBar_Standard, "ToolButton_WireColor", Edit_WireColor, "Color");
    ToolButton_Delete =
        MakeActionButton(ToolBar_Standard, "ToolButton_Delete", Edit_Delete, "Delete");
    ToolBar_Standard->addSeparator();
    ToolButton_Preferences = MakeActionButton(ToolBar_Standard, "ToolButton_Preferences",
                                              Tools_Preferences, "Preferences");
    ToolButton_WireProperties = MakeActionButton(ToolBar_Standard, "ToolButton_WireProperties",
                                                 View_WireProperties, "Wire");
    ToolButton_ProjectDetails = MakeActionButton(ToolBar_Standard, "ToolButton_ProjectDetails",
                                                 View_ProjectDetails, "Project");
    ToolBar_Standard->addSeparator();
    ToolButton_Select =
        MakeModeButton(ToolBar_Standard, "ToolButton_Select", "Select Wire", "Select");
    ToolButton_SelectionBox =
        MakeModeButton(ToolBar_Standard, "ToolButton_SelectionBox", "Selection Box", "Box");
    // Not a door of Draw_Line, although the hint is the same. Pressing it only changes which mode
    // button is down and does not trigger the action, so enabling or disabling it has no effect on
    // CommandOffered for Draw_Line.
    ToolButton_DrawLine =
        MakeModeButton(ToolBar_Standard, "ToolButton_DrawLine", "Draw Line", "Line");
    ToolButton_RotateX =
        MakeModeButton(ToolBar_Standard, "ToolButton_RotateX", "Rotate around X", "Rot X");
    ToolButton_RotateY =
        MakeModeButton(ToolBar_Standard, "ToolButton_RotateY", "Rotate around Y", "Rot Y");
    ToolButton_RotateZ =
        MakeModeButton(ToolBar_Standard, "ToolButton_RotateZ", "Rotate around Z", "Rot Z");
    ToolButton_Rotate3D =
        MakeModeButton(ToolBar_Standard, "ToolButton_Rotate3D", "3D Rotation", "Rot 3D");
    ToolButton_Move = MakeModeButton(ToolBar_Standard, "ToolButton_Move", "Move", "Move");
    ToolButton_Zoom = MakeModeButton(ToolBar_Standard, "ToolButton_Zoom", "Zoom", "Zoom");
    ToolBar_Standard->addSeparator();
    ToolButton_XYPlane =
        MakeActionButton(ToolBar_Standard, "ToolButton_XYPlane", View_XYPlane, "X-Y");
    ToolButton_YZPlane =
        MakeActionButton(ToolBar_Standard, "ToolButton_YZPlane", View_YZPlane, "Y-Z");
    ToolButton_ZXPlane =
        MakeActionButton(ToolBar_Standard, "ToolButton_ZXPlane", View_ZXPlane, "Z-X");
    ToolButton_Center =
        MakeActionButton(ToolBar_Standard, "ToolButton_Center", View_Center, "Center");
    ToolButton_Home = MakeActionButton(ToolBar_Standard, "ToolButton_Home", View_Home, "Home");
    ToolBar_Standard->addSeparator();
    // The check mark of the chained Run commands stays on the action. MakeActionButton copies no
    // checkable state, so the button itself does not stay down.
    ToolButton_RunALL =
        MakeActionButton(ToolBar_Standard, "ToolButton_RunALL", Simulate_RunALL, "Run ALL");
    ToolButton_RunCurrentsFarField =
        MakeActionButton(ToolBar_Standard, "ToolButton_RunCurrentsFarField",
                         Simulate_RunCurrentsFarField, "Run I+FF");
    ToolButton_RunCurrentsNearField =
        MakeActionButton(ToolBar_Standard, "ToolButton_RunCurrentsNearField",
                         Simulate_RunCurrentsNearField, "Run I+NF");
    ToolBar_Standard->addSeparator();
    ToolButton_Zin = MakeActionButton(ToolBar_Standard, "ToolButton_Zin", Res_ListZin, "Zin");
    ToolButton_CurrentDist = MakeActionButton(ToolBar_Standard, "ToolButton_CurrentDist",
                                              Res_CurrentDistribution, "I Dist");
    ToolButton_FarField3D =
        MakeActionButton(ToolBar_Standard, "ToolButton_FarField3D", Res_FarField3D, "FF 3D");
    ToolButton_FarFieldPolar = MakeActionButton(ToolBar_Standard, "ToolButton_FarFieldPolar",
                                                Res_FarFieldPolar1, "Polar 1");
    ToolButton_FarFieldPolar2 = MakeActionButton(ToolBar_Standard, "ToolButton_FarFieldPolar2",
                                                 Res_FarFieldPolar2, "Polar 2");
    ToolButton_FarFieldRect =
        MakeActionButton(ToolBar_Standard, "ToolButton_FarFieldRect", Res_FarFieldRect, "Rect");
    // The only door of Res_ExportResults. CommandOffered for this command therefore depends on
    // this button alone: if applying the Setup page turns it from enabled to disabled, RunCommand
    // stops before the export.
    ToolButton6 = MakeActionButton(ToolBar_Standard, "ToolButton6", Res_ExportResults, "Export");
    ToolBar_Standard->addSeparator();
    // Help_UsersGuide sits only under Help and here, so it is not among the setup readers and the
    // guide opens even while the Setup page holds a value that would be refused.
    ToolButton_Help =
        MakeActionButton(ToolBar_Standard, "ToolButton_Help", Help_UsersGuide, "Help");

    // Matches the starting state that BuildMenus gives to Undo1. The two are switched separately,
    // so later changes have to be made to both.
    ToolButton_Undo->setEnabled(false);

    // The nine workspace tool buttons (hints and checkable state from
    // MakeModeButton) switch the mode of the mouse: one is down, Move at start.
    auto* modes = new QButtonGroup(this);
    // In an exclusive group, pressing one button releases the one that was down, and pressing the
    // button that is already down leaves it down. The user can therefore change the mode but
    // cannot switch all modes off.
    modes->setExclusive(true);
    // The buttons are added without explicit ids, so Qt assigns negative ones. Code that asks for
    // the current mode should compare button pointers rather than rely on ids. The group does not
    // own the buttons; the tool bar does.
    for (QToolButton* b : {ToolButton_Select, ToolButton_SelectionBox, ToolButton_DrawLine,
                           ToolButton_RotateX, ToolButton_RotateY, ToolButton_RotateZ,
                           ToolButton_Rotate3D, ToolButton_Move, ToolButton_Zoom})
        modes->addButton(b);
    // An exclusive group does not check a button by itself, so without this line no mode would be
    // down until the first click. A check set by the program sends toggled but not clicked, so a
    // handler attached to clicked does not hear of this first choice.
    ToolButton_Move->setChecked(true);
}
